// Following references in the main window: the open document's references
// as links of the text view, the lookup of another RFC's file, and the Go
// menu's Back and Forward over the places left (also the mouse's back and
// forward buttons).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "references/NavigationHistory.h"
#include "references/References.h"
#include "references/SeriesReferences.h"

class QAction;
class QMenu;
class QWidget;
class TContentTreeView;
class TCustomXRichEdit;
class TDocumentLines;
class TSettings;
class TTextLinks;

// What navigation asks of the window it serves, and no more: opening a
// document, the status line, the synchronisation of tree and text, and
// showing an error.
class INavigationHost {
public:
    // Opens File as the window's document; throws what opening throws.
    virtual void LoadDocument(const std::string& File) = 0;
    virtual QString StatusMessage() const = 0;
    virtual void ShowStatusMessage(const QString& Text) = 0;
    // The tree follows the view's top line; the view follows the tree's chosen node.
    virtual void SyncContentsToView() = 0;
    virtual void ContentTreeViewChange() = 0;
    // Shows an error message Text over Parent.
    virtual void ShowError(QWidget* Parent, const QString& Text) = 0;
    // Turns a target of another series (STD, BCP, FYI) into one the window
    // can open (an RFC or this document); none when it cannot.
    virtual std::optional<TReferenceTarget> ResolveSeries(const TReferenceTarget& Target) = 0;

protected:
    ~INavigationHost() = default;
};

// What happens is announced through the signals below; the window connects
// them (its slots must let no exception out: they run inside the emission).
class TReferenceNavigation final : public QObject {
    Q_OBJECT
public:
    // Navigation in Window's View and Tree (which exist already) over Lines,
    // the open document's; Settings give the RFC directory, and Host what
    // else navigation needs of the window: it tells what it does (and a
    // hovered link's target) in the window's status bar.
    TReferenceNavigation(QWidget& Window, TCustomXRichEdit& View, TContentTreeView& Tree, const TDocumentLines& Lines,
                         const TSettings& Settings, INavigationHost& Host);
    ~TReferenceNavigation() override;
    TReferenceNavigation(const TReferenceNavigation&) = delete;
    TReferenceNavigation& operator=(const TReferenceNavigation&) = delete;

    // Adds Back and Forward to Menu.
    void AddGoItems(QMenu& Menu) const;

    // The place being read: the open document's file and first visible line; none without a document.
    std::optional<TPlace> CurrentPlace() const;
    // Called by the window once File (a full path) is shown with its
    // contents: finds and draws its references (with the series references
    // that SeriesIndex, when there is one, names RFCs for), and records Left
    // (the place before) for Back unless Back or Forward is loading the file.
    void DocumentLoaded(const std::string& File, std::optional<TPlace> Left, const ISeriesMembers* SeriesIndex);
    // Called by the window when the open document's text was shown again and
    // its contents rebuilt: finds and draws its references anew (sections of
    // this document depend on the tree), recording no place.
    void ContentsRebuilt(const ISeriesMembers* SeriesIndex);

    // Goes to Target as following a reference does: the place left is
    // recorded for Back. A section of this document scrolls as choosing its
    // tree node does; another RFC's file is looked for in the open
    // document's folder, then in the configuration's RFC directory, opened,
    // and scrolled to the section when it has one (else its top stays). A
    // file not found is told in the status bar and nothing changes. Returns
    // whether it went to the target (false when it was told as not found);
    // throws what opening a found file throws.
    bool Follow(const TReferenceTarget& Target);
    // Target in a new tab: when its file is found (or it is in the open
    // document), OpenInNewTabRequested with it resolved (a series' document
    // as its RFC, the open document's own file as dsThis); otherwise told as
    // Follow tells it (MissingRfc says it was for a new tab) and no tab is
    // asked for. With nothing connected to OpenInNewTabRequested it is followed here.
    void FollowInNewTab(const TReferenceTarget& Target);
    // Off, documents open with no references and no links (plain text, as
    // the viewer benchmark's anchor); on at first. Takes effect at the next opening.
    void SetLinksEnabled(bool Enabled) { FLinksEnabled = Enabled; }
    bool LinksEnabled() const { return FLinksEnabled; }

    // Follows the reference of the open document at Index.
    void FollowReference(size_t Index);

    // Back and Forward: to the place left, and to the place left by Back.
    void GoBackExecute();
    void GoForwardExecute();

    // The references of the open document, in text order.
    const std::vector<TReference>& References() const { return FReferences; }
    // The view's text range of the reference at Index.
    const TTextLinks& Links() const { return *FLinks; }
    TTextLinks& Links() { return *FLinks; }
    const TNavigationHistory& History() const { return FHistory; }
    QAction* GoBack() const { return FGoBack; }
    QAction* GoForward() const { return FGoForward; }

    // Puts History in place of the open document's Back and Forward places
    // (another tab's), and the Go items' states with it.
    void SetHistory(TNavigationHistory History);

signals:
    // Instead of the status message when RFC Target.Number is in neither
    // folder, with that message (which names the folders searched) and
    // whether the target was to open in a new tab; with nothing connected the
    // status bar shows the message.
    void MissingRfc(const TReferenceTarget& Target, const QString& Where, bool InNewTab);
    // The line (counted from 0) a followed reference led to, once it is in
    // view: a section's heading or a citation's reference entry.
    void TargetShown(size_t Line);
    // Target, which FollowInNewTab found and resolved, is to open in a new
    // tab (a middle click, Ctrl+click or the context menu on a link, a
    // download asked for there); with nothing connected links offer no new tab.
    void OpenInNewTabRequested(const TReferenceTarget& Target);
    // The reference the mouse came over, or none when it left every link.
    void LinkHovered(std::optional<size_t> Index);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateActions();
    // Selects the contents node of Section, which scrolls the view to it, and
    // tells OnTargetShown of its heading; nothing when the tree has none.
    void GoToSection(const std::string& Section);
    // Finds the open document's references and draws them as links.
    void FindLinks(const ISeriesMembers* SeriesIndex);
    void ShowStatus(const QString& Text);
    // Scrolls the view so that Line (from 0) is the top line, the tree following.
    void ScrollToLine(size_t Line);
    // Goes to Target in the open document (the place left already recorded).
    void GoWithinDocument(const TReferenceTarget& Target);
    // Target with its series resolved and its file looked for: File is the
    // file to open, or empty for a place of the open document (an RFC
    // target of the open document's own file comes back as dsThis). None
    // when it cannot be shown, which is told as Follow tells it.
    std::optional<TReferenceTarget> Resolve(const TReferenceTarget& Target, bool InNewTab, std::string& File);
    // The file of RFC Number, or empty; Folders gets the folders searched.
    std::string FindRfcFile(uint32_t Number, std::vector<std::string>& Folders) const;
    // Loads Place's file (unless it is open) and scrolls to its line; false,
    // with a status message, when the file has gone.
    bool GoToPlace(const TPlace& Place);
    template <class F>
    void Guarded(F&& Fn) noexcept;

    QWidget& FWindow;
    TCustomXRichEdit& FView;
    TContentTreeView& FTree;
    const TDocumentLines& FLines;
    const TSettings& FSettings;
    INavigationHost& FHost;
    TTextLinks* FLinks = nullptr;
    std::string FFile;
    std::vector<TReference> FReferences;
    TNavigationHistory FHistory;
    // Raised while Back or Forward opens a file: that opening records no place.
    bool FRetracing = false;
    bool FLinksEnabled = true;
    // The status bar shows the hovered link's target; what it showed before comes back when the mouse leaves.
    bool FShowingHover = false;
    QString FStatusBeforeHover;
    QAction* FGoBack = nullptr;
    QAction* FGoForward = nullptr;
};
