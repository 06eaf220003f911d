// Tabs of the main window: each open document is a tab with its own place,
// selection, Back and Forward history and Find text. The window shows one
// document at a time; a tab left keeps its document (text, formats, layout),
// and switching back shows it again without building it, unless the file
// changed on disk since (size or time); then it is opened again. The tab's
// place, history and Find text are put back. With one document the tab bar is
// hidden. A link opens in a new tab by a middle click, Ctrl+click or the
// context menu; File > Close Tab (Ctrl+W) closes one (the last leaves the
// window empty); Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDown / Ctrl+PgUp switch;
// tabs are moved by dragging. The tabs are stored with the settings and come
// back at the next start (RestoreTabs, on unless the configuration says "false").
#pragma once

#include <QObject>
#include <QString>

#include <QTextDocument>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/XRichEdits.h"
#include "document/Contents.h"
#include "references/NavigationHistory.h"
#include "references/References.h"

class QAction;
class QMenu;
class QTabBar;
class QWidget;
class TContentsOption;
class TFindDialog;
class TReferenceNavigation;
class TSettings;

// What the tabs ask of the window whose document they keep: showing a
// document, taking it out, showing none, the synchronisation of tree and
// text, the status line and errors.
class IDocumentTabsHost {
public:
    // Opens Path as the window's document, showing Kept (Path's document as
    // TakeDocument gave it) instead of building it when there is one; throws
    // what opening throws.
    virtual void LoadDocument(const std::string& Path, std::unique_ptr<QTextDocument> Kept) = 0;
    // Takes the view's document out; the view is left empty.
    virtual std::unique_ptr<QTextDocument> TakeDocument() = 0;
    // Shows no document.
    virtual void CloseDocument() = 0;
    // The tree follows the view's top line.
    virtual void SyncContentsToView() = 0;
    virtual QString StatusMessage() const = 0;
    virtual void ShowStatusMessage(const QString& Text) = 0;
    // Shows an error message Text over Parent.
    virtual void ShowError(QWidget* Parent, const QString& Text) = 0;

protected:
    ~IDocumentTabsHost() = default;
};

class TDocumentTabs final : public QObject {
    Q_OBJECT
public:
    // The tabs of Window's documents: a tab keeps View's place and selection,
    // Navigation's history and Find's text; a kept document is shown again
    // while Contents' mode is the one it was formatted for; the Restore Tabs
    // choice goes into Settings; Host shows the documents.
    TDocumentTabs(QWidget& Window, TXRichEdit& View, TReferenceNavigation& Navigation, TFindDialog& Find,
                  const TContentsOption& Contents, TSettings& Settings, IDocumentTabsHost& Host);

    // A widget holding the tab bar above Content (which it takes as its child).
    QWidget* WithTabBarAbove(QWidget* Content);
    // Adds Close Tab to the File menu before Before, the switching items to
    // Go and "Restore Tabs at Next Start" to View.
    void AddItems(QMenu& FileMenu, QAction* Before, QMenu& GoMenu, QMenu& ViewMenu) const;
    // Checks Restore Tabs at Next Start as the settings say.
    void Restore();

    // Called by the window once a document is shown: it is the current tab's
    // (the first tab's when there is none).
    void DocumentLoaded(const std::string& Path);
    // Opens Target (as FollowInNewTab resolved it) in a new tab after the
    // current one, as following a reference does; the tab left keeps its
    // document when Target is another RFC's. When the target is not shown
    // (told as not found) or its file cannot be opened (which throws), the
    // new tab goes and the one before comes back as it was.
    void OpenInNewTab(const TReferenceTarget& Target);
    // Opens the file Path in a new tab after the current one; throws as LoadDocument does.
    void OpenFileInNewTab(const std::string& Path);
    // Shows the file Path: the first tab that holds it becomes the current
    // one, else the file opens in a new tab; throws as LoadDocument does.
    void ShowFile(const std::string& Path);
    // Makes tab Index the current one; throws as LoadDocument does.
    void Switch(int Index);
    // Closes tab Index; closing the last one leaves the window without a document.
    void Close(int Index);

    // Whether tab Index keeps its document (it is not the current one).
    bool KeepsDocument(int Index) const { return FTabs[static_cast<size_t>(Index)].Document != nullptr; }
    int Count() const { return static_cast<int>(FTabs.size()); }
    int Current() const { return FCurrent; }
    QTabBar* Bar() const { return FBar; }
    // The tab's caption ("RFC 9110", the file name for other files) and file.
    QString Caption(int Index) const;
    const std::string& Path(int Index) const { return FTabs[static_cast<size_t>(Index)].Path; }

    // Stores the tabs and the current one in the settings.
    void Store();
    // Opens the tabs stored in the settings when RestoreTabs is on: the current
    // one at once, the others when first shown; files that are gone are left
    // out and told in the status bar; a stored value that does not convert is
    // told after. Returns whether any tab came back.
    bool RestoreStored();

private:
    struct TTab {
        std::string Path;
        int TopLine = 0;
        TTextRange Selection;
        TNavigationHistory History;
        QString FindText;
        bool Loaded = false; // shown since the start (a restored tab waits for its first showing)
        // The document as the view showed it, while another tab is shown; the
        // file's size and time when it was read, and the contents mode its
        // headings were formatted for.
        std::unique_ptr<QTextDocument> Document;
        std::uintmax_t FileSize = 0;
        std::filesystem::file_time_type FileTime;
        TContentsMode Mode = TContentsMode::cmSections;
    };
    // Keeps the shown document in the current tab (before another is shown).
    void KeepCurrentDocument();
    // Whether Tab's kept document still shows its file.
    bool KeptDocumentHolds(const TTab& Tab) const;
    // Keeps the shown document's place, history and Find text in the current tab.
    void SaveCurrent();
    // Shows tab Index's document and puts back what SaveCurrent kept.
    void ShowTab(int Index);
    // Takes out the current tab, one just made after tab Before, and shows Before again.
    void DropNewTab(int Before);
    // Inserts an empty tab after the current one and makes it current without showing anything.
    int InsertTab(const std::string& Path);
    void UpdateBar();
    void StepTab(int Step);

    // Runs Fn, reporting an exception it throws through the host.
    template <class F>
    void Guarded(F&& Fn) noexcept;

    QWidget& FWindow;
    TXRichEdit& FView;
    TReferenceNavigation& FNavigation;
    TFindDialog& FFind;
    const TContentsOption& FContents;
    TSettings& FSettings;
    IDocumentTabsHost& FHost;
    QTabBar* FBar = nullptr;
    std::vector<TTab> FTabs;
    int FCurrent = -1;
    int FBarUpdates = 0; // above 0 while the bar is changed by the program
    bool FShowing = false;
    QAction* FCloseTab = nullptr;
    QAction* FNextTab = nullptr;
    QAction* FPreviousTab = nullptr;
    QAction* FRestoreTabs = nullptr;
};
