/*
 * Builds the main window of an RFC reader and passes documents and events between its parts.
 * LoadDocument reads a file into FLines, puts that text in the view, and has the contents tree,
 * reference links and errata built over the same lines. Tree and text then follow each other
 * through ContentTreeViewChange and SyncContentsToView, and the counter FSyncLock stops a move
 * made by the one from setting off the other. The window must be set up in order: parts, actions,
 * menus, first size, and last the stored settings, since each step uses what the earlier ones
 * made.
 */
#include "app/MainForms.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/CollectionCommands.h"
#include "app/ContentTreeViews.h"
#include "app/ContentsOption.h"
#include "app/ErrataViews.h"
#include "app/FindDialogs.h"
#include "app/DocumentTabs.h"
#include "app/FindHighlights.h"
#include "app/GoToRFC.h"
#include "app/LinkPreviews.h"
#include "app/RFCInfoBars.h"
#include "app/ReadingCommands.h"
#include "app/ReferenceNavigation.h"
#include "app/TargetMarks.h"
#include "app/TextOverlays.h"
#include "controls/Splitpan.h"
#include "controls/TextLinks.h"
#include "controls/XRichEdits.h"
#include "document/ContentsSync.h"
#include "document/Normalisation.h"
#include "platform/QtText.h"
#include "references/References.h"
#include "references/RfcFiles.h"
#include "search/SearchRFCForms.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/SelectRFCForms.h"
#include "settings/MainFormConfigs.h"
#include "settings/Settings.h"

namespace {

// The designed size of the window's client area (below the menu bar): the
// least it is at first.
constexpr int CClientWidth = 667;
constexpr int CClientHeight = 415;
// The columns of an RFC's lines, which the text shows whole at first.
constexpr int CRfcColumns = 72;
// Pixels a pane takes around its control (its border), and a few for the
// caret and rounding.
constexpr int CPaneAroundControl = 3 + 4;
// Room the window's frame (title bar, borders) takes on the screen, allowed
// for before the window manager has told it.
constexpr int CFrameAllowanceWidth = 16;
// The two allowances only lower the upper limits in FirstSize: on an available area of 1366 by 728
// pixels the window is at most 1350 wide and 680 high.
constexpr int CFrameAllowanceHeight = 48;

// A font by family name whose fallback, when the family is missing, has the given style.
QFont FallbackFont(const char* Family, QFont::StyleHint Hint, int PixelSize)
{
    QFont Font(ToQString(Family));
    Font.setStyleHint(Hint);
    // A size in pixels, unlike one in points, does not grow with the screen's logical resolution.
    Font.setPixelSize(PixelSize);
    return Font;
}

// Parent owns the action. An empty key sequence, as About passes, leaves it without a shortcut.
QAction* CreateAction(QObject* Parent, const char* Name, const char* Caption, QKeySequence Shortcut)
{
    auto* Action = new QAction(ToQString(Caption), Parent);
    Action->setObjectName(ToQString(Name));
    Action->setShortcut(Shortcut);
    return Action;
}

// Path made absolute against the current directory; an absolute path, or one
// whose directory cannot be found out, as it is.
std::string FullPath(const std::string& Path)
{
    // The overload with an error code does not throw for a file system error, so a path that
    // cannot be resolved still comes back usable as given. With /docs as the current directory,
    // rfc793.txt becomes /docs/rfc793.txt.
    std::error_code Error;
    const std::filesystem::path Full = std::filesystem::absolute(Path, Error);
    return Error ? Path : Full.string();
}

} // namespace

// The dialog starts with the first entry, so other files appear only once the second is chosen.
// The second must keep the exact pattern *.* because WidenAllFilesPattern searches for that text.
QStringList OpenRFCDialogFilters()
{
    return {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Fles (*.*)")};
}

namespace {

// "*.*" stands for every file, but a file list here would match it only to
// names with a period: the dialog's own list (none for a native dialog) is
// given "*" instead, after the dialog has applied the chosen filter.
void WidenAllFilesPattern(QFileDialog& Dialog)
{
    auto* Model = Dialog.findChild<QFileSystemModel*>();
    if (Model == nullptr)
        return;
    QStringList Patterns = Model->nameFilters();
    // With the text filter chosen the index is -1 and the patterns stay as they are, so calling
    // this after each change of filter does no harm. With the other filter, the list is changed
    // and a name such as README is matched too.
    const qsizetype Index = Patterns.indexOf(QStringLiteral("*.*"));
    if (Index >= 0) {
        Patterns[Index] = QStringLiteral("*");
        Model->setNameFilters(Patterns);
    }
}

} // namespace

// Runs the dialog modally and returns the chosen path, or an empty string when the user cancels;
// callers test for the empty string.
QString ExecuteOpenRFCDialog(QWidget* Parent, const QStringList& NameFilters, const QString& Folder)
{
    QFileDialog Dialog(Parent, QString(), Folder);
    Dialog.setObjectName(QStringLiteral("OpenRFCDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters(NameFilters);
    WidenAllFilesPattern(Dialog);
    // Each choice of a filter makes the dialog set its own patterns again, so the widening above,
    // which covers the filter shown at first, has to be repeated. The dialog is also the context
    // of the connection, which therefore ends with the dialog that the lambda refers to.
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog] { WidenAllFilesPattern(Dialog); });
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return Dialog.selectedFiles().constFirst();
}

TMainForm::TMainForm(std::string ConfigPath, TMessageBoxFunc Show, QWidget* Parent)
    : QMainWindow(Parent), ShowMessage(std::move(Show))
{
    // FileOpenExecute and FileSelectExecute reach their dialogs only through these two members, so
    // another function can be put in a dialog's place.
    GetOpenFileName = [this](QWidget* Owner, const QStringList& NameFilters) {
        return ExecuteOpenRFCDialog(Owner, NameFilters, OpenDialogFolder());
    };
    // The last two arguments are pointers to fields of the window: the size is kept between calls
    // and goes into the settings, and the new-tab flag is read by FileSelectExecute after the
    // call.
    SelectRFC = [this](std::string& Directory, std::string& FileName, QWidget* Owner) {
        return ExecuteSelectRFC(Directory, FileName, Owner, &FSelectRFCSize, &FSelectRFCInNewTab);
    };
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Lextant"));
    setFont(FallbackFont("MS Sans Serif", QFont::SansSerif, 13));

    FSettings = std::make_unique<TSettings>();
    // The parts take references to FSettings, so it exists before them. CreateActions adds actions
    // to the Find dialog made here, CreateMenus needs both parts and actions, and SetDocumentShown
    // enables actions, so none of these calls can move up.
    CreateParts();
    CreateActions();
    CreateMenus();
    SetDocumentShown(false);

    resize(FirstSize());

    // The recent files go above Exit; the first separator is there at once.
    FConfig = std::make_unique<TMainFormConfig>(*this, *FFileExit, std::move(ConfigPath));
    // The settings object is older than the configuration it works on, because the configuration
    // needs FFileExit as a place in the File menu. They are joined here, before RestoreSettings
    // reads anything.
    FSettings->Attach(*FConfig);
    // A recent file that fails to open is reported here; one that is gone then leaves the list.
    FConfig->OnOpenFile = [this](const std::string& FileName) { LoadDocument(FileName); };
    FConfig->OnError = [this](const std::exception& Error) { ShowMessage(this, QString::fromUtf8(Error.what())); };
    // A failure ends the restoring there; the window opens with what was
    // applied. The box has no owner: the window is not on the screen yet.
    RunGuarded(nullptr, ShowMessage, [this] { RestoreSettings(); });
}

void TMainForm::RestoreSettings()
{
    // A file that cannot be loaded ends the restoring here; otherwise every
    // value is read on its own, and what could not be read is told at the end.
    FConfig->ConfigRoot();
    std::vector<std::string> Problems;
    try {
        // LoadConfig can report trouble in two ways, by the list it returns or by an exception.
        // Both end in Problems, so a failure here does not keep the parts below from restoring
        // their values.
        Problems = FConfig->LoadConfig();
    } catch (const Exception& Error) {
        Problems.push_back(Error.Message());
    }
    TSettings& Settings = *FSettings;
    Settings.ApplySplit([this](const std::string& Layout) { FMainFrame->SetLayout(Layout); });
    FReadingCommands->Restore(Settings);
    FContentsOption->Restore(Settings);
    FRFCInformation->Restore(Settings);
    FErrata->Restore(Settings);
    FTabs->Restore();
    FSelectRFCSize = Settings.SelectRFCSize();
    // This stays the last step: an exception from it would skip every restore placed after it. The
    // constructor's RunGuarded is what receives it.
    Settings.ThrowProblems(std::move(Problems));
}

// Each part first writes its state into FSettings, and only then does SaveConfig store the whole.
// A new part has to be added before that last call, and in RestoreSettings as well.
void TMainForm::StoreSettings()
{
    TSettings& Settings = *FSettings;
    Settings.SetSplit(FMainFrame->GetLayout());
    FReadingCommands->Store(Settings);
    FContentsOption->Store(Settings);
    FRFCInformation->Store(Settings);
    FErrata->Store(Settings);
    FTabs->Store();
    // A QSize that was never set is -1 by -1 and so not valid; in that case the size already in
    // the settings is left alone.
    if (FSelectRFCSize.isValid())
        Settings.SetSelectRFCSize(FSelectRFCSize);
    FConfig->SaveConfig();
}

// The settings are stored in the body of the destructor, while the child widgets still exist; Qt
// deletes them only later, in the base class. FSyncLock is raised and never lowered again, so both
// sync methods return at once from here on.
TMainForm::~TMainForm()
{
    // The tree and the view go before the window's fields; their last notices must find nothing to do.
    ++FSyncLock;
    FTextRichEdit->OnSelectionChange = nullptr;
    FTextRichEdit->OnVScroll = nullptr;
    FContentTreeView->OnChange = nullptr;
    FNavigation->Links().SetLinks({});
    // The window goes even when its settings cannot be stored.
    Guarded([this] { StoreSettings(); });
}

// The order of creation follows the constructors' arguments: the errata view takes the
// navigation's links, the tabs take the navigation, the Find dialog and the contents option, and
// the target mark takes the overlay. Moving a part above one it refers to would dereference a
// pointer not yet set.
void TMainForm::CreateParts()
{
    FMainFrame = new TPaneFrame(this);
    FMainFrame->setObjectName(QStringLiteral("MainFrame"));
    FMainFrame->setCursor(Qt::SplitHCursor);
    FRFCInformation = new TRFCInformation(*this);
    connect(FRFCInformation->Bar(), &TRFCInfoBar::OpenRFCRequested, this,
            [this](uint32_t Number) { Guarded([&] { OpenIndexedRFC(Number); }); });

    FContentTreeView = new TContentTreeView(FMainFrame);
    FContentTreeView->setObjectName(QStringLiteral("ContentTreeView"));
    FContentTreeView->OnChange = [this](TContentTreeView*) { Guarded([this] { ContentTreeViewChange(); }); };

    FTextRichEdit = new TXRichEdit(FMainFrame);
    FTextRichEdit->setObjectName(QStringLiteral("TextRichEdit"));
    FTextRichEdit->setFont(FallbackFont("Courier New", QFont::Monospace, 15));
    FTextRichEdit->SetPlainText(false);
    FTextRichEdit->SetSingleLevelUndo(false);
    FTextRichEdit->SetSingleCodePage(false);
    FTextRichEdit->SetDefaultTabStop(14.173228263855f);
    FTextRichEdit->OnVScroll = [this](TCustomXRichEdit*) { Guarded([this] { TextRichEditVScroll(); }); };
    FTextRichEdit->OnSelectionChange = [this](TCustomXRichEdit*) {
        Guarded([this] { TextRichEditSelectionChange(); });
    };

    // Headings: bold in the heading face; where that face is missing, a
    // sans-serif one, not the view's monospace fallback.
    FHeadingFormat.setFontWeight(QFont::Bold);
    FHeadingFormat.setFontFamilies(QStringList{ToQString(CHeadingFontName)});
    FHeadingFormat.setFontStyleHint(QFont::SansSerif);

    const QFont PaneFont = FallbackFont("MS Sans Serif", QFont::SansSerif, 13);
    FMainFrame->BeginLoad();
    FContentPane = new TPane(FMainFrame, "ContentPane");
    FContentPane->SetCaption("Content");
    FContentPane->SetControl(FContentTreeView);
    FContentPane->SetMinSize(21);
    // FirstSize reads this share before any stored layout is applied, so the first width is worked
    // out for 30 percent contents and 70 percent text.
    FContentPane->SetPercent(30);
    FContentPane->SetFont(PaneFont);
    FDetailsPane = new TPane(FMainFrame, "DetailsPane");
    FDetailsPane->SetCaption("Text");
    FDetailsPane->SetControl(FTextRichEdit);
    FDetailsPane->SetMinSize(21);
    FDetailsPane->SetPercent(100);
    FDetailsPane->SetFont(PaneFont);
    FMainFrame->Loaded();

    FReadingCommands = new TReadingCommands(*this, *FTextRichEdit, ShowMessage);
    FContentsOption = std::make_unique<TContentsOption>(*this);
    connect(FContentsOption.get(), &TContentsOption::ModeChanged, this, [this] { Guarded([this] { ViewAllHeadingsExecute(); }); });
    FNavigation = new TReferenceNavigation(*this, *FTextRichEdit, *FContentTreeView, FLines, *FSettings, *this);
    FErrata = new TErrataView(*this, *FTextRichEdit, *FContentTreeView, *FRFCInformation, FNavigation->Links());
    connect(FErrata, &TErrataView::StatusMessage, this, [this](const QString& Text) { ShowStatusMessage(Text); });
    connect(FErrata, &TErrataView::GoToLineRequested, this, [this](size_t Top, size_t Line) {
        Guarded([&] {
            FTextRichEdit->ScrollRangeToTop(FTextRichEdit->LineRange(static_cast<int>(Top) + 1));
            // A scroll of the program's own is no scroll event: the tree
            // follows here, to the erratum's section (not the lines above it).
            const TCounterGuard Lock(FSyncLock);
            // Without the lock, selecting the node would reach ContentTreeViewChange, which would
            // scroll the text to the section's own target line and away from Top.
            if (TContentsNode* Section = FindSectionAtLine(*FContentTreeView, Line))
                FContentTreeView->SelectNode(*Section);
        });
    });
    FFindDialog = new TFindDialog(this);
    FTabs = new TDocumentTabs(*this, *FTextRichEdit, *FNavigation, *FFindDialog, *FContentsOption, *FSettings, *this);
    // The widgets are nested from the inside out: the errata pane beside the frame, the
    // information bar above those two, and the tab bar above everything.
    setCentralWidget(FTabs->WithTabBarAbove(FRFCInformation->WithBarAbove(FErrata->WithPaneBeside(FMainFrame))));

    // A message of the status bar is a label of its own: the bar's temporary
    // message would be cleared by every menu item the mouse passes.
    FStatusLabel = new QLabel(this);
    FStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(FStatusLabel);
    FStatusLinkLabel = new QLabel(this);
    FStatusLinkLabel->setObjectName(QStringLiteral("StatusLinkLabel"));
    FStatusLinkLabel->setTextFormat(Qt::RichText);
    FStatusLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    FStatusLinkLabel->hide();
    // The link stands right after the message; the rest of the bar is empty.
    statusBar()->addWidget(FStatusLinkLabel);
    statusBar()->addWidget(new QWidget(this), 1);
    connect(FStatusLinkLabel, &QLabel::linkActivated, this, [this] {
        // The function is copied before it is called, because it may itself show another status
        // link. That assigns FStatusLink and would destroy the function object while it is still
        // running.
        if (const std::function<void()> Link = FStatusLink)
            Guarded([&] { Link(); });
    });
    FCollection = new TCollectionCommands(*this, *FTextRichEdit, *FSettings, *FNavigation, *FRFCInformation, *this);
    connect(FRFCInformation->Bar(), &TRFCInfoBar::UpdateCollectionRequested, this,
            [this] { Guarded([this] { FCollection->GetCollectionExecute(); }); });
    connect(FNavigation, &TReferenceNavigation::MissingRfc, this,
            [this](const TReferenceTarget& Target, const QString& Where, bool InNewTab) {
                Guarded([&] { FCollection->OfferDownload(Target, Where, InNewTab); });
            });

    connect(FFindDialog, &TFindDialog::FindNextRequested, this, [this] { Guarded([this] { FindDialogFind(); }); });
    // The folders are handed over as a function and not as a list, since both the document's
    // folder and the RFC directory can change while the window is open. The link previews get
    // theirs in the same way.
    FGoToRFC = new TGoToRFC(*this, [this] { return DocumentFolders(); });
    connect(FGoToRFC, &TGoToRFC::OpenRequested, this, [this](const TReferenceTarget& Target) {
        Guarded([&] { FNavigation->Follow(Target); });
        // This stands outside the guard, so the text gets the keyboard whether or not the target
        // could be followed.
        FTextRichEdit->setFocus(Qt::OtherFocusReason);
    });
    FTextOverlay = new TTextOverlay(*FTextRichEdit);
    FTargetMark = new TTargetMark(*FTextOverlay);
    connect(FNavigation, &TReferenceNavigation::TargetShown, this, [this](size_t Line) { Guarded([&] { FTargetMark->Mark(Line); }); });
    FLinkPreviews = new TLinkPreviews(*this, *FTextRichEdit, *FContentTreeView, FLines, *FNavigation,
                                      [this] { return DocumentFolders(); });
    connect(FNavigation, &TReferenceNavigation::LinkHovered, this,
            [this](std::optional<size_t> Index) { Guarded([&] { FLinkPreviews->LinkHovered(Index); }); });
    connect(FNavigation, &TReferenceNavigation::OpenInNewTabRequested, this,
            [this](const TReferenceTarget& Target) { Guarded([&] { FTabs->OpenInNewTab(Target); }); });
    FViewFind = new TViewFind(*FFindDialog, *FTextRichEdit, *FTextOverlay, FLines);
    connect(FViewFind, &TViewFind::MessageRequested, this,
            [this](QWidget* Parent, const QString& Text) { Guarded([&] { ShowMessage(Parent, Text); }); });
    connect(FViewFind, &TViewFind::StatusMessage, this, [this](const QString& Text) { ShowStatusMessage(Text); });
    FTextRichEdit->setFocus();
}

void TMainForm::CreateActions()
{
    FFileOpen = CreateAction(this, "FileOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    FFileSelect = CreateAction(this, "FileSelect", "&Select RFC", QKeySequence(Qt::CTRL | Qt::Key_S));
    FFileExit = CreateAction(this, "FileExit", "E&xit", QKeySequence(Qt::ALT | Qt::Key_X));
    FEditFind = CreateAction(this, "EditFind", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F));
    FEditFindNext = CreateAction(this, "EditFindNext", "Find &Next", QKeySequence(Qt::Key_F3));
    FEditFindPrevious = CreateAction(this, "EditFindPrevious", "Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // The keys work in the Find dialog too.
    FFindDialog->addActions({FEditFindNext, FEditFindPrevious});
    FEditSearchRFCs = CreateAction(this, "EditSearchRFCs", "Search &RFCs...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    FAbout1 = CreateAction(this, "About1", "&About...", QKeySequence());
    for (QAction* Action : {FFileOpen, FFileSelect, FFileExit})
        Action->setProperty("Category", QStringLiteral("File"));

    // Qt does not support exceptions that leave a slot, so each of these handlers runs its method
    // inside Guarded.
    connect(FFileOpen, &QAction::triggered, this, [this] { Guarded([this] { FileOpenExecute(); }); });
    connect(FFileSelect, &QAction::triggered, this, [this] { Guarded([this] { FileSelectExecute(); }); });
    connect(FFileExit, &QAction::triggered, this, [this] { Guarded([this] { FileExitExecute(); }); });
    connect(FEditFind, &QAction::triggered, this, [this] { Guarded([this] { EditFindExecute(); }); });
    connect(FEditFindNext, &QAction::triggered, this, [this] { Guarded([this] { EditFindNextExecute(); }); });
    connect(FEditFindPrevious, &QAction::triggered, this, [this] { Guarded([this] { EditFindPreviousExecute(); }); });
    connect(FEditSearchRFCs, &QAction::triggered, this, [this] { Guarded([this] { EditSearchRFCsExecute(); }); });
    connect(FAbout1, &QAction::triggered, this, [this] { Guarded([this] { About1Click(); }); });
}

// Called with false at start and on closing, and with true on loading. Find itself stays enabled
// without a document; only the two repeating commands are switched here.
void TMainForm::SetDocumentShown(bool Shown)
{
    FReadingCommands->SetDocumentShown(Shown);
    FEditFindNext->setEnabled(Shown);
    FEditFindPrevious->setEnabled(Shown);
}

void TMainForm::CreateMenus()
{
    FFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    FFileMenu->setObjectName(QStringLiteral("FileMenu"));
    FFileMenu->addAction(FFileOpen);
    FFileMenu->addAction(FFileSelect);
    FCollection->AddFileItems(*FFileMenu);
    // The separator is kept in a field because the reading commands and the tabs are both handed
    // it as a place in the File menu. It has to be added before either of those calls.
    FExitDelimiter = FFileMenu->addSeparator();
    FExitDelimiter->setObjectName(QStringLiteral("ExitDelimiter"));
    FReadingCommands->AddFileItems(*FFileMenu, FExitDelimiter);
    FFileMenu->addAction(FFileExit);

    FEditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    FEditMenu->setObjectName(QStringLiteral("EditMenu"));
    FEditMenu->addAction(FEditFind);
    FEditMenu->addAction(FEditFindNext);
    FEditMenu->addAction(FEditFindPrevious);
    FEditMenu->addAction(FEditSearchRFCs);

    FViewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    FViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    FReadingCommands->AddViewItems(*FViewMenu);
    FViewMenu->addSeparator();
    FContentsOption->AddViewItem(*FViewMenu);
    FRFCInformation->AddViewItems(*FViewMenu);
    FErrata->AddViewItems(*FViewMenu);

    QMenu* GoMenu = menuBar()->addMenu(QStringLiteral("&Go"));
    GoMenu->setObjectName(QStringLiteral("GoMenu"));
    FNavigation->AddGoItems(*GoMenu);
    FGoToRFC->AddGoItem(*GoMenu);
    FLinkPreviews->AddGoItem(*GoMenu);
    // The tabs put items into several menus, so this call waits until File, Go and View have all
    // been made.
    FTabs->AddItems(*FFileMenu, FExitDelimiter, *GoMenu, *FViewMenu);

    FHelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    FHelpMenu->setObjectName(QStringLiteral("Help1"));
    FHelpMenu->addAction(FAbout1);
}

// Loads with a freshly set text. Recent files, the two file dialogs and search hits that do not
// ask for a new tab come this way.
void TMainForm::LoadDocument(const std::string& Path)
{
    LoadDocument(Path, nullptr);
}

// Ownership of the view's document passes to the caller. Given back later as Kept, it spares
// LoadDocument from setting the text and making the headings bold again.
std::unique_ptr<QTextDocument> TMainForm::TakeDocument()
{
    return FTextRichEdit->TakeDocument();
}

// The file is read before anything else is replaced: an exception from reading leaves the view,
// the tree, the title and FDocumentPath as they were. When Kept is given, it must hold the text of
// this same file, because the tree and links are still built from the lines just read.
void TMainForm::LoadDocument(const std::string& Path, std::unique_ptr<QTextDocument> Kept)
{
    const TBusyCursor Cursor;
    // The place has to be noted before the new text replaces the one it lies in. Navigation
    // receives it further down, together with the new path.
    std::optional<TPlace> Left = FNavigation->CurrentPlace();
    {
        // Locals are destroyed in reverse order, so the edit bracket and the kept-formats flag end
        // before this lock does. Notices caused by closing the bracket therefore still find
        // FSyncLock raised.
        const TCounterGuard Lock(FSyncLock);
        FLines.LoadFromFile(Path);
        // Normalising comes before the view gets its text, so that a line index found in FLines
        // while building the tree means the same line on the screen.
        NormaliseDocument(FLines);
        // The guard is optional so that it can be set inside the branch and yet last to the end of
        // the block. While it lives, EmphasiseLine does nothing.
        std::optional<TFlagGuard> KeptFormats;
        if (Kept != nullptr) {
            FTextRichEdit->PutDocument(std::move(Kept), FLines.GetEncoding());
            KeptFormats.emplace(FFormatsKept);
        } else {
            FTextRichEdit->SetAllText(FLines.GetText(), FLines.GetEncoding());
        }
        SetDocumentShown(true);
        ShowStatusMessage(FLines.LooksLikeText() ? QString() : QStringLiteral("This file does not look like text"));
        FContentTreeView->SetEncoding(FLines.GetEncoding());
        // Headings and links are formatted in one edit bracket: one layout pass for both.
        const TEditBracket Formatting(*this);
        BuildContents(FLines, *FContentTreeView, *this, FContentsOption->Mode());
        FRFCInformation->DocumentLoaded(FullPath(Path), KnownRFCDirectory());
        // The index goes in as a bare pointer taken from a temporary owner, so the callee can
        // count on it only until this call returns.
        FNavigation->DocumentLoaded(FullPath(Path), std::move(Left),
                                    FRFCInformation->IndexFor(FullPath(Path), KnownRFCDirectory()).get());
        FErrata->DocumentLoaded(FullPath(Path), KnownRFCDirectory(), FLines);
    }
    FTextRichEdit->ScrollRangeToTop({0, 0});
    setWindowTitle(QFileInfo(PathToQString(Path)).fileName());
    FReadingCommands->SetDocumentName(QFileInfo(PathToQString(Path)).fileName());
    FReadingCommands->SetDocumentFolder(QFileInfo(PathToQString(Path)).absolutePath());
    // The file enters the recent list only after the loading above has succeeded, and under its
    // full path, so the entry does not depend on the current directory.
    FConfig->AddRecentFile(FullPath(Path));
    FDocumentPath = Path;
    // Find results, the target mark and the link preview all belong to positions in the former
    // text, so they are dropped once the new one stands.
    FViewFind->DocumentChanged();
    FTargetMark->Clear();
    FLinkPreviews->Hide();
    FCollection->DocumentLoaded();
    FTabs->DocumentLoaded(Path);
}

// Takes the parts through the same steps as loading does, but with no lines, an empty path and no
// index, so that each clears itself. The recent files are not touched, and the tabs are not told.
void TMainForm::CloseDocument()
{
    {
        const TCounterGuard Lock(FSyncLock);
        FLines.Assign({});
        FTextRichEdit->SetAllText("");
        SetDocumentShown(false);
        ShowStatusMessage(QString());
        const TEditBracket Formatting(*this);
        BuildContents(FLines, *FContentTreeView, *this, FContentsOption->Mode());
        FRFCInformation->DocumentLoaded(std::string(), KnownRFCDirectory());
        FNavigation->DocumentLoaded(std::string(), std::nullopt, nullptr);
        FNavigation->SetHistory({});
        FErrata->DocumentLoaded(std::string(), KnownRFCDirectory(), FLines);
    }
    setWindowTitle(QStringLiteral("Lextant"));
    FReadingCommands->SetDocumentName(QString());
    FDocumentPath.clear();
    FViewFind->DocumentChanged();
    FTargetMark->Clear();
    FLinkPreviews->Hide();
}

// There are always two entries, the document's folder first and the RFC directory second. With no
// document open the first is an empty string, so users of the list must accept an empty entry.
std::vector<std::string> TMainForm::DocumentFolders() const
{
    return {FDocumentPath.empty() ? std::string() : FolderOf(FDocumentPath), KnownRFCDirectory()};
}

std::string TMainForm::KnownRFCDirectory() const
{
    return FSettings->RFCDirectory();
}

// Goes through the navigation and not straight to LoadDocument, so a number clicked in the bar is
// treated like any other followed reference.
void TMainForm::OpenIndexedRFC(uint32_t Number)
{
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = Number;
    FNavigation->Follow(Target);
    // The click gave the bar's label the keyboard: reading goes on in the text.
    FTextRichEdit->setFocus(Qt::OtherFocusReason);
}

std::optional<TReferenceTarget> TMainForm::ResolveSeries(const TReferenceTarget& Target)
{
    std::vector<uint32_t> Others;
    const std::string RFCDirectory = KnownRFCDirectory();
    std::optional<TReferenceTarget> Resolved = FRFCInformation->ResolveSeries(Target, FDocumentPath, RFCDirectory, Others);
    // The others are told once the first is open (the opening clears the
    // status bar); when it cannot be opened, that is what the bar says.
    if (Resolved && !Others.empty() &&
        !FindFileInFolders({FolderOf(FDocumentPath), RFCDirectory}, RfcFileName(Resolved->Number)).empty()) {
        QString Text = ToQString(DescribeTarget(Target)) + QStringLiteral(" also names");
        // Only the first number goes without a comma: others of 8174 and 9000 end the text with
        // "also names RFC 8174, RFC 9000".
        for (size_t I = 0; I < Others.size(); ++I)
            Text += (I == 0 ? QStringLiteral(" RFC %1") : QStringLiteral(", RFC %1")).arg(Others[I]);
        // A delay of 0 runs the lambda when control is next back in the event loop. Text is
        // captured by value since this method has returned by then, and with the window as context
        // nothing runs if the window is gone.
        QTimer::singleShot(0, this, [this, Text] { ShowStatusMessage(Text); });
    }
    return Resolved;
}

// The link shows only beside the exact text it was given with. When a hovered target's message
// replaces that text the link hides, and it returns as soon as the same text is shown again.
void TMainForm::ShowStatusMessage(const QString& Text)
{
    FStatusLabel->setText(Text);
    // A link belongs to its message (which a hovered link's target may cover for a while).
    FStatusLinkLabel->setVisible(FStatusLink && Text == FStatusLinkText);
}

void TMainForm::ShowStatusLink(const QString& Text, const QString& LinkText, std::function<void()> OnLink)
{
    // Function and text are stored before ShowStatusMessage is called, because that method
    // compares them to decide whether the link is visible.
    FStatusLink = std::move(OnLink);
    FStatusLinkText = Text;
    // The label shows rich text, so the caption is escaped to keep its characters from being read
    // as markup. The address is a fixed word that the linkActivated handler ignores.
    FStatusLinkLabel->setText(QStringLiteral("<a href=\"link\">%1</a>").arg(LinkText.toHtmlEscaped()));
    ShowStatusMessage(Text);
}

void TMainForm::ShowStatusOffer(const QString& Text, const QString& LinkText, const QString& ToolTip,
                                std::function<void()> OnLink)
{
    ShowStatusLink(Text, LinkText, std::move(OnLink));
    FStatusLinkLabel->setToolTip(ToolTip);
}

QString TMainForm::StatusMessage() const
{
    return FStatusLabel->text();
}

void TMainForm::BeginEdit()
{
    FTextRichEdit->BeginEdit();
}

// An edit bracket ends through this method, possibly while an exception is passing, so it must not
// throw.
void TMainForm::EndEdit() noexcept
{
    FTextRichEdit->EndEdit();
}

void TMainForm::EmphasiseLine(size_t Index)
{
    // A document put back whole still has its bold headings, so merging the format again would be
    // work for nothing.
    if (FFormatsKept)
        return;
    FTextRichEdit->MergeRangeFormat(FTextRichEdit->LineRange(static_cast<int>(Index) + 1), FHeadingFormat);
}

QSize TMainForm::FirstSize() const
{
    // The text pane takes a whole line of the text's font beside its scroll
    // bar; the contents pane keeps its share of the frame.
    const int Line = QFontMetrics(FTextRichEdit->font()).horizontalAdvance(QString(CRfcColumns, QLatin1Char('0')));
    const int TextPane = Line + 2 * static_cast<int>(std::ceil(FTextRichEdit->document()->documentMargin()))
                       + 2 * FTextRichEdit->frameWidth()
                       + FTextRichEdit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FTextRichEdit)
                       + CPaneAroundControl;
    const int TextShare = 100 - FContentPane->Percent();
    // Scales the text pane up to the whole frame and rounds up. With a pane and splitter of 703
    // pixels and a share of 70, (70300 + 69) / 70 gives 1005; 1004 would leave the text just under
    // 703. The contents percentage must stay below 100, or the divisor is zero.
    const int Frame = ((TextPane + FMainFrame->SplitterThickness()) * 100 + TextShare - 1) / TextShare;
    int Width = std::max(CClientWidth, Frame);
    int Height = CClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    if (const QScreen* Screen = screen()) {
        // Three quarters of the screen's height for reading, and all within the screen.
        const QRect Area = Screen->availableGeometry();
        // The raise comes before the limits, so the screen has the last word. An area 1080 high
        // gives at least 810, while one 400 high cuts the height to 352, below the designed size.
        Height = std::max(Height, Area.height() * 3 / 4);
        Width = std::min(Width, Area.width() - CFrameAllowanceWidth);
        Height = std::min(Height, Area.height() - CFrameAllowanceHeight);
    }
    return {Width, Height};
}

QString TMainForm::OpenDialogFolder() const
{
    if (!FDocumentPath.empty())
        return QFileInfo(PathToQString(FDocumentPath)).absolutePath();
    return PathToQString(KnownRFCDirectory());
}

void TMainForm::FileOpenExecute()
{
    const QString Path = GetOpenFileName(this, OpenRFCDialogFilters());
    if (Path.isEmpty())
        return;
    LoadDocument(QStringToPath(Path));
}

void TMainForm::FileSelectExecute()
{
    std::string Directory = FSettings->RFCDirectory();
    std::string FileName;
    // Cleared before each call, as otherwise the answer from an earlier selection would stand if
    // the dialog left the flag alone.
    FSelectRFCInNewTab = false;
    const bool Chosen = SelectRFC(Directory, FileName, this);
    // The note is fetched even when the user cancels, but shown only at the end, because
    // LoadDocument sets the status message itself and would wipe it.
    const QString Note = ToQString(TakeRFCDirCacheNote());
    if (Chosen) {
        // The directory is stored before the file is opened, since loading asks KnownRFCDirectory
        // for the place of the index and errata.
        FSettings->SetRFCDirectory(Directory);
        // Open with no file chosen only confirms the directory.
        if (!FileName.empty() && FSelectRFCInNewTab)
            FTabs->OpenFileInNewTab(FileName);
        else if (!FileName.empty())
            LoadDocument(FileName);
    }
    // A title cache that could not be used or written is told once.
    if (!Note.isEmpty())
        ShowStatusMessage(Note);
}

void TMainForm::ViewAllHeadingsExecute()
{
    // Both ranges are taken before the text is set again. They remain valid afterwards because the
    // same lines go back in and only the formats change.
    const TTextRange Top = FTextRichEdit->LineRange(FTextRichEdit->FirstVisibleLine() + 1);
    const TTextRange Selection = FTextRichEdit->Selection();
    {
        const TBusyCursor Cursor;
        const TCounterGuard Lock(FSyncLock);
        // The text again, so that no emphasis of the other rules stays.
        FTextRichEdit->SetAllText(FLines.GetText(), FLines.GetEncoding());
        BuildContents(FLines, *FContentTreeView, *this, FContentsOption->Mode());
        FNavigation->ContentsRebuilt(FRFCInformation->IndexFor(FullPath(FDocumentPath), KnownRFCDirectory()).get());
        FErrata->ContentsRebuilt();
        FTextRichEdit->SetSelection(Selection);
        FTextRichEdit->ScrollRangeToTop(Top);
    }
    // This has to stay outside the block: while the lock is held, SyncContentsToView returns
    // without doing anything.
    SyncContentsToView();
}

void TMainForm::FileExitExecute()
{
    close();
}

void TMainForm::EditFindExecute()
{
    FFindDialog->Execute();
    FViewFind->DialogShown();
}

void TMainForm::EditSearchRFCsExecute()
{
    // The search form is made on first use and kept as a child of the window, so later calls show
    // the same form.
    if (FSearchRFCForm == nullptr) {
        FSearchRFCForm = new TSearchRFCForm(*FSettings, this);
        connect(FSearchRFCForm, &TSearchRFCForm::MessageRequested, this,
                [this](QWidget* Parent, const QString& Text) { Guarded([&] { ShowMessage(Parent, Text); }); });
        // The search form is passed as the owner here, so a failure to open a hit is reported over
        // the form and not over the window behind it.
        connect(FSearchRFCForm, &TSearchRFCForm::OpenHitRequested, this,
                [this](const TSearchHitPlace& Hit) { RunGuarded(FSearchRFCForm, ShowMessage, [&] { OpenSearchHit(Hit); }); });
    }
    FSearchRFCForm->Execute();
}

void TMainForm::OpenSearchHit(const TSearchHitPlace& Hit)
{
    if (Hit.InNewTab)
        FTabs->OpenFileInNewTab(Hit.FileName);
    else
        LoadDocument(Hit.FileName);
    // The range is asked for only after the file is open, as it depends on the text in the view.
    // Hit.Start is an offset within the line: for a line starting at 5000, a start of 12 and a
    // length of 6 select 5012 to 5018.
    const TTextRange Line = FTextRichEdit->LineRange(static_cast<int>(Hit.Line) + 1);
    FTextRichEdit->ScrollRangeToTop(Line);
    FTextRichEdit->SetSelection({Line.Start + Hit.Start, Line.Start + Hit.Start + Hit.Length});
    // The Find dialog takes over the search's text and options, so Find Next goes on with the same
    // search from the selected hit.
    FFindDialog->SetFindText(Hit.FindText);
    FFindDialog->SetMatchCase(Hit.MatchCase);
    FFindDialog->SetWholeWord(Hit.WholeWord);
    raise();
    activateWindow();
    FTextRichEdit->setFocus();
}

void TMainForm::About1Click()
{
    ShowMessage(this, QStringLiteral("Lextant " LEXTANT_VERSION "\nCopyright (C) 2026 The Lextant developers"));
}

void TMainForm::SyncContentsToView()
{
    if (FSyncLock > 0)
        return;
    const TCounterGuard Lock(FSyncLock);
    // The reference line is chosen from the first visible line, whether the selection is in view,
    // and the caret's line. If no section holds that line, the tree keeps its selection.
    const size_t Reference = SyncReferenceLine(static_cast<size_t>(FTextRichEdit->FirstVisibleLine()),
                                               FTextRichEdit->IsSelectionInView(),
                                               static_cast<size_t>(FTextRichEdit->CaretLine()));
    if (TContentsNode* Best = FindSectionAtLine(*FContentTreeView, Reference))
        FContentTreeView->SelectNode(*Best);
}

// The other direction of the sync: a node the user selects scrolls the text. The lock keeps
// notices from that scroll from selecting a different node, and a node without a target line
// leaves the text where it is.
void TMainForm::ContentTreeViewChange()
{
    if (FSyncLock > 0)
        return;
    const TCounterGuard Lock(FSyncLock);
    const TContentsNode* Node = FContentTreeView->SelectedNode();
    if (Node == nullptr)
        return;
    if (const std::optional<size_t> Target = ScrollTargetLine(*FContentTreeView, *Node))
        FTextRichEdit->ScrollRangeToTop(FTextRichEdit->LineRange(static_cast<int>(*Target) + 1));
}

void TMainForm::FindDialogFind()
{
    FindInView(false);
}

void TMainForm::EditFindNextExecute()
{
    // With nothing to search for yet, the command opens the Find dialog instead of searching;
    // EditFindPreviousExecute does the same.
    if (FFindDialog->FindText().isEmpty())
        FFindDialog->Execute();
    else
        FindInView(false);
}

void TMainForm::EditFindPreviousExecute()
{
    if (FFindDialog->FindText().isEmpty())
        FFindDialog->Execute();
    else
        FindInView(true);
}

void TMainForm::FindInView(bool Backward)
{
    FViewFind->FindNext(Backward);
}

void TMainForm::TextRichEditVScroll()
{
    SyncContentsToView();
}

void TMainForm::TextRichEditSelectionChange()
{
    SyncContentsToView();
}

bool TMainForm::event(QEvent* Event)
{
    if (Event->type() == CUserMessageEvent) {
        const auto* Message = dynamic_cast<const TUserMessageEvent*>(Event);
        // A message with another parameter does nothing, yet is still reported as handled, so the
        // base class sees no event of this type.
        if (Message != nullptr && Message->LParam() == CSyncContentsParam)
            Guarded([this] { SyncContentsToView(); });
        return true;
    }
    return QMainWindow::event(Event);
}

void TMainForm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only the first showing by the program itself may place the window.
    if (FShownBefore || Event->spontaneous())
        return;
    FShownBefore = true;
    // A window placed before it was first shown keeps its place.
    if (!testAttribute(Qt::WA_Moved) && screen() != nullptr) {
        // The frame's rectangle includes the title bar, and move also takes the frame's corner, so
        // the two agree. A frame of 1000 by 800 on an area of 1920 by 1040 at the origin goes to
        // 460, 120.
        QRect Frame = frameGeometry();
        Frame.moveCenter(screen()->availableGeometry().center());
        move(Frame.topLeft());
    }
}
