// The main window: the contents tree and the text view side by side in a
// split-pane frame, with the RFC information bar above and the errata pane
// beside them; its menus (File: open, select, the RFC collection, print,
// PDF, the recent files, exit; Edit: Find, Search RFCs; View: zoom, font,
// dark colours, All Headings, RFC Information, Errata; Go: Back, Forward,
// Go to RFC, Preview Link; Help: About), which the window's parts fill
// with their own items; document loading, the synchronisation of tree and
// text, and Find.
#pragma once

#include <QEvent>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CollectionCommands.h"
#include "app/DocumentTabs.h"
#include "app/ReferenceNavigation.h"
#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "references/References.h"

class QAction;
class QTextDocument;
class QLabel;
class QMenu;
class TContentTreeView;
class TContentsOption;
class TErrataView;
class TFindDialog;
class TMainFormConfig;
class TSettings;
class TPane;
class TPaneFrame;
class TRFCInformation;
class TReadingCommands;
class TReferenceNavigation;
class TSearchRFCForm;
class TGoToRFC;
class TLinkPreviews;
class TTargetMark;
class TTextOverlay;
class TViewFind;
struct TSearchHitPlace;
class TXRichEdit;

// Asks for a file to open; returns its path, or an empty text when the user cancels.
using TOpenFileFunc = std::function<QString(QWidget* Parent, const QStringList& NameFilters)>;

// Runs the Select RFC dialog for Directory (in and out) and FileName (out);
// true when the user chose Open (ExecuteSelectRFC's contract).
using TSelectRFCFunc = std::function<bool(std::string& Directory, std::string& FileName, QWidget* Parent)>;

// The request "user message" (WM_USER) posted to the main window by another
// program; with CSyncContentsParam it runs the view-to-contents synchronisation,
// any other parameter is ignored.
inline constexpr QEvent::Type CUserMessageEvent = QEvent::User;
inline constexpr intptr_t CSyncContentsParam = 2;

class TUserMessageEvent final : public QEvent {
public:
    explicit TUserMessageEvent(intptr_t LParam) : QEvent(CUserMessageEvent), FLParam(LParam) {}
    intptr_t LParam() const { return FLParam; }

private:
    intptr_t FLParam;
};

// The Open dialog's filters: text files first, then all files.
QStringList OpenRFCDialogFilters();

// The Open dialog: a modal file chooser named "OpenRFCDialog" with NameFilters,
// starting in Folder (the working folder when empty).
QString ExecuteOpenRFCDialog(QWidget* Parent, const QStringList& NameFilters, const QString& Folder = {});

class TMainForm final : public QMainWindow, private IContentsView, private INavigationHost, private ICollectionHost,
                        private IDocumentTabsHost {
    Q_OBJECT
public:
    // The window "Lextant" with an empty tree and view, of FirstSize, centred
    // on the screen when first shown unless it was placed before.
    // The settings (placement, split, recent files) are read from the
    // configuration file ConfigPath and written back when the window is
    // destroyed; an empty path keeps them in memory only. An error reading
    // them is shown through Show (the program's reporter when empty) and the window
    // is made all the same, keeping what was applied before the error.
    explicit TMainForm(std::string ConfigPath = {}, TMessageBoxFunc Show = ReportMessage, QWidget* Parent = nullptr);
    // Stores the settings; an error doing so is shown through ShowMessage
    // and the window goes all the same.
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Opens the text file Path (operating-system bytes) and shows it: read,
    // page layout removed, text shown (the status bar then says "This file
    // does not look like text" for binary data, and nothing otherwise),
    // contents built, view at the start, caption the file's name, the full
    // path the newest recent file. Throws when the file cannot be read (the
    // previous document, tree and caption then stay) or the contents cannot be
    // built (the view and tree keep what was done, the caption stays).
    void LoadDocument(const std::string& Path) override;
    // LoadDocument, but the view shows Kept (Path's document with its formats,
    // taken by TakeDocument) instead of building the text and its formats again.
    void LoadDocument(const std::string& Path, std::unique_ptr<QTextDocument> Kept) override;
    // Takes the view's document out for a tab to keep; the view is left empty.
    std::unique_ptr<QTextDocument> TakeDocument() override;
    // Shows no document: an empty tree and view, the caption "Lextant" (the
    // last tab closed).
    void CloseDocument() override;

    // Commands.
    void FileOpenExecute();
    void FileSelectExecute();
    void FileExitExecute();
    void EditFindExecute();
    // Find Next (F3) and Find Previous (Shift+F3): the Find dialog's search again,
    // down or up, without showing the dialog; the dialog when nothing was searched for yet.
    void EditFindNextExecute();
    void EditFindPreviousExecute();
    // Shows the Search RFCs window (made on first use).
    void EditSearchRFCsExecute();
    void About1Click();
    // Builds the contents again by the View > All Headings item's rules, with
    // the heading emphasis renewed and the view kept at its line.
    void ViewAllHeadingsExecute();

    // Selects the node of the section being read (nothing while FSyncLock is above 0).
    void SyncContentsToView() override;
    // Scrolls the view to the selected node's heading (nothing while FSyncLock is above 0).
    void ContentTreeViewChange() override;
    // Finds the Find dialog's text from the selection on; "Text Not Found" when
    // there is none, and then the dialog's "Find what" field has the focus again.
    // A match under the dialog is scrolled clear of it.
    void FindDialogFind();
    // Opens a hit of the Search RFCs window: loads its file, scrolls its line
    // to the top and selects the hit, and gives the Find dialog that search,
    // so finding on goes to the next hit; throws as LoadDocument does.
    void OpenSearchHit(const TSearchHitPlace& Hit);
    void TextRichEditVScroll();
    void TextRichEditSelectionChange();

    // Parts of the window.
    TPaneFrame* MainFrame() const { return FMainFrame; }
    TPane* ContentPane() const { return FContentPane; }
    TPane* DetailsPane() const { return FDetailsPane; }
    TContentTreeView* ContentTreeView() const { return FContentTreeView; }
    TXRichEdit* TextRichEdit() const { return FTextRichEdit; }
    TFindDialog* FindDialog() const { return FFindDialog; }
    // The window's size before a stored placement: wide enough for a whole
    // line of an RFC (72 columns) in the default text font beside the
    // contents pane, three quarters of the screen high, at least the designed
    // 667 x 415 client area below the menu bar and within the screen.
    QSize FirstSize() const;
    // Where the Open dialog starts: the open document's folder, else the RFC
    // directory; empty (the working folder) when there is neither.
    QString OpenDialogFolder() const;
    // Find's hits, their highlights and count; the layer of marks over the text.
    TViewFind& ViewFind() const { return *FViewFind; }
    TTextOverlay& TextOverlay() const { return *FTextOverlay; }
    // The mark of the line a followed reference led to.
    TTargetMark& TargetMark() const { return *FTargetMark; }
    // Go > Go to RFC...
    TGoToRFC& GoToRFC() const { return *FGoToRFC; }
    // The tabs of the open documents.
    TDocumentTabs& Tabs() const { return *FTabs; }
    // The previews of links.
    TLinkPreviews& LinkPreviews() const { return *FLinkPreviews; }
    // The Search RFCs window; none before its first use.
    TSearchRFCForm* SearchRFCForm() const { return FSearchRFCForm; }
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* ViewMenu() const { return FViewMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }
    QAction* FileOpen() const { return FFileOpen; }
    QAction* FileSelect() const { return FFileSelect; }
    QAction* FileExit() const { return FFileExit; }
    QAction* EditFind() const { return FEditFind; }
    QAction* EditFindNext() const { return FEditFindNext; }
    QAction* EditFindPrevious() const { return FEditFindPrevious; }
    QAction* EditSearchRFCs() const { return FEditSearchRFCs; }
    QAction* About1() const { return FAbout1; }
    // The File menu's Exit item; items inserted before it go above it.
    QAction* FileExitMenu() const { return FFileExit; }
    // The separator above the Exit item.
    QAction* ExitDelimiter() const { return FExitDelimiter; }

    // Shows Text in the status bar below the view until the next message; an
    // empty Text clears it. Menus passing over their items leave it in place.
    void ShowStatusMessage(const QString& Text) override;
    // The status bar's message now (empty when none).
    QString StatusMessage() const override;
    // Shows Text in the status bar with a link LinkText beside it that runs
    // OnLink; the link stays while the status bar shows Text.
    void ShowStatusLink(const QString& Text, const QString& LinkText, std::function<void()> OnLink);
    // The status bar's link (hidden when none is shown).
    QLabel* StatusLinkLabel() const { return FStatusLinkLabel; }

    // Zoom, font, colours, printing and PDF export.
    TReadingCommands& ReadingCommands() const { return *FReadingCommands; }
    // The View menu's All Headings item.
    TContentsOption& ContentsOption() const { return *FContentsOption; }

    // The RFC information bar above the text and its View menu item.
    TRFCInformation& RFCInformation() const { return *FRFCInformation; }
    // The errata pane, the bar's errata line, the tree's badges and the text's marks.
    TErrataView& Errata() const { return *FErrata; }
    // The open document's references as links, Back and Forward.
    TReferenceNavigation& Navigation() const { return *FNavigation; }
    // Getting the RFC collection, the start page, downloads of missing RFCs.
    TCollectionCommands& Collection() const { return *FCollection; }

    // The window's settings.
    TMainFormConfig& Config() const { return *FConfig; }
    // The values other windows share (the RFC directory, placements).
    TSettings& Settings() const { return *FSettings; }

    // The lines of the open document.
    const TDocumentLines& Lines() const { return FLines; }
    // The re-entrancy counter of the synchronisation (0 when none runs).
    int SyncLock() const { return FSyncLock; }

    // How the window shows messages and errors (the program's reporter unless replaced).
    TMessageBoxFunc ShowMessage;
    // How the Open dialog asks for a file (ExecuteOpenRFCDialog in
    // OpenDialogFolder unless replaced).
    TOpenFileFunc GetOpenFileName;
    // How the Select RFC command asks for a file (ExecuteSelectRFC at the
    // dialog's last size, kept with the settings, unless replaced).
    TSelectRFCFunc SelectRFC;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // The view's part in building the contents.
    void BeginEdit() override;
    void EndEdit() noexcept override;
    void EmphasiseLine(size_t Index) override;

    // Finds the Find dialog's text in the view, down or up (FindDialogFind's contract).
    void FindInView(bool Backward);
    // Enables what needs a document (Print, Export as PDF, Find Next and Previous).
    void SetDocumentShown(bool Shown);
    void CreateParts();
    void CreateActions();
    void CreateMenus();
    // Restores the stored settings, each value on its own; throws the load
    // error of the file (nothing restored), or after restoring the rest one
    // Exception holding a line per value that could not be read.
    void RestoreSettings();
    // Stores the settings and writes the configuration file; throws what writing throws.
    void StoreSettings();
    // Follows a link to RFC Number as a reference of the text is followed.
    void OpenIndexedRFC(uint32_t Number);
    // Navigation's series targets: the first RFC the RFC index names for
    // Target (STD, BCP or FYI); the status bar lists the others once it is
    // open. None when the index names none.
    std::optional<TReferenceTarget> ResolveSeries(const TReferenceTarget& Target) override;
    // The configuration's RFC directory; empty when it names none or cannot be read.
    std::string KnownRFCDirectory() const;
    // Where other RFCs and the RFC index are looked for: the open document's
    // folder (empty without one) and the RFC directory.
    std::vector<std::string> DocumentFolders() const;
    // The errors of navigation, the collection commands and the tabs go through ShowMessage.
    void ShowError(QWidget* Parent, const QString& Text) override { ShowMessage(Parent, Text); }
    // What the collection commands ask for.
    void FileOpenRequested() override { FileOpenExecute(); }
    void FileSelectRequested() override { FileSelectExecute(); }
    void ShowStatusOffer(const QString& Text, const QString& LinkText, const QString& ToolTip,
                         std::function<void()> OnLink) override;
    // Runs Fn, reporting an exception it throws through ShowMessage.
    template <class F>
    void Guarded(F&& Fn) noexcept
    {
        RunGuarded(this, ShowMessage, std::forward<F>(Fn));
    }

    TDocumentLines FLines;
    std::unique_ptr<TMainFormConfig> FConfig;
    std::unique_ptr<TSettings> FSettings;
    int FSyncLock = 0;
    bool FFormatsKept = false; // the shown document has its headings' formats already
    bool FShownBefore = false;
    // The Select RFC dialog's size when it last closed; invalid before.
    QSize FSelectRFCSize;
    QTextCharFormat FHeadingFormat;

    TPaneFrame* FMainFrame = nullptr;
    TPane* FContentPane = nullptr;
    TPane* FDetailsPane = nullptr;
    TContentTreeView* FContentTreeView = nullptr;
    TXRichEdit* FTextRichEdit = nullptr;
    TFindDialog* FFindDialog = nullptr;
    TTextOverlay* FTextOverlay = nullptr;
    TGoToRFC* FGoToRFC = nullptr;
    TTargetMark* FTargetMark = nullptr;
    TLinkPreviews* FLinkPreviews = nullptr;
    TDocumentTabs* FTabs = nullptr;
    // Whether the last Select RFC was closed by Ctrl+Enter (a new tab).
    bool FSelectRFCInNewTab = false;
    TViewFind* FViewFind = nullptr;
    TSearchRFCForm* FSearchRFCForm = nullptr;
    QLabel* FStatusLabel = nullptr;
    QLabel* FStatusLinkLabel = nullptr;
    QString FStatusLinkText;
    std::function<void()> FStatusLink;
    TCollectionCommands* FCollection = nullptr;
    TReadingCommands* FReadingCommands = nullptr;
    std::unique_ptr<TContentsOption> FContentsOption;
    TRFCInformation* FRFCInformation = nullptr;
    TErrataView* FErrata = nullptr;
    std::string FDocumentPath;
    TReferenceNavigation* FNavigation = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QAction* FFileOpen = nullptr;
    QAction* FFileSelect = nullptr;
    QAction* FFileExit = nullptr;
    QAction* FEditFind = nullptr;
    QAction* FEditFindNext = nullptr;
    QAction* FEditFindPrevious = nullptr;
    QAction* FEditSearchRFCs = nullptr;
    QAction* FAbout1 = nullptr;
    QAction* FExitDelimiter = nullptr;
};
