/*
 * Keeps one record per open document in FTabs and swaps their documents through the window's
 * single view. Leaving a tab runs SaveCurrent, which reads place, selection, history and Find
 * text, and then KeepCurrentDocument, which moves the document itself into the record; ShowTab
 * does the reverse for the tab entered. FCurrent is the index of the tab shown, -1 without tabs,
 * and UpdateBar makes the tab bar match the records after they change. FBarUpdates and FShowing
 * mark changes made by the program, so that the bar's signals and DocumentLoaded do not act on
 * them again. Methods that open a file bring the former tab back on failure and rethrow, and the
 * slots turn the exception into a message through Guarded.
 */
#include "app/DocumentTabs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/ContentsOption.h"
#include "app/FindDialogs.h"
#include "app/ReferenceNavigation.h"
#include "platform/Guards.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "platform/Streams.h"
#include "references/DocumentNames.h"
#include "references/RfcFiles.h"
#include "rfcindex/RFCIndex.h"
#include "rfcindex/RFCIndexFiles.h"
#include "settings/Settings.h"

namespace {

// Parent owns the action. The first of Keys is the primary shortcut, the one a menu shows; an
// empty list gives none.
QAction* NewAction(QObject* Parent, const char* Name, const char* Caption, QList<QKeySequence> Keys)
{
    auto* Action = new QAction(QString::fromUtf8(Caption), Parent);
    Action->setObjectName(QString::fromUtf8(Name));
    Action->setShortcuts(Keys);
    return Action;
}

// The size and time of Path's file; zero and the epoch when it cannot be read.
std::pair<std::uintmax_t, std::filesystem::file_time_type> FileStamp(const std::string& Path)
{
    // The error_code overloads report a missing file by value, so a file that has gone gives a
    // stamp that can be compared instead of an exception.
    std::error_code Error;
    const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
    if (Error)
        return {0, {}};
    const std::filesystem::file_time_type Time = std::filesystem::last_write_time(Path, Error);
    return {Size, Error ? std::filesystem::file_time_type() : Time};
}

bool FileExists(const std::string& Path)
{
    // A folder at Path counts as missing, and so does a path whose state cannot be read.
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}

} // namespace

// The slots do their work through this, because an exception must not travel out of a slot into
// Qt's event loop.
template <class F>
void TDocumentTabs::Guarded(F&& Fn) noexcept
{
    RunGuarded(&FWindow, [this](QWidget* Parent, const QString& Text) { FHost.ShowError(Parent, Text); }, std::forward<F>(Fn));
}

TDocumentTabs::TDocumentTabs(QWidget& Window, TXRichEdit& View, TReferenceNavigation& Navigation, TFindDialog& Find,
                             const TContentsOption& Contents, TSettings& Settings, IDocumentTabsHost& Host)
    : QObject(&Window), FWindow(Window), FView(View), FNavigation(Navigation), FFind(Find), FContents(Contents),
      FSettings(Settings), FHost(Host)
{
    FBar = new QTabBar(&Window);
    FBar->setObjectName(QStringLiteral("DocumentTabBar"));
    FBar->setMovable(true);
    FBar->setTabsClosable(true);
    FBar->setDocumentMode(true);
    FBar->setExpanding(false);
    // A click on a tab leaves the keyboard focus where it was.
    FBar->setFocusPolicy(Qt::NoFocus);
    FBar->hide();
    connect(FBar, &QTabBar::currentChanged, this, [this](int Index) {
        // The bar also emits this while UpdateBar or InsertTab changes it, which must not switch
        // tabs, and with -1 when its last tab goes.
        if (FBarUpdates == 0 && Index >= 0)
            Guarded([&] { Switch(Index); });
    });
    connect(FBar, &QTabBar::tabMoved, this, [this](int From, int To) {
        if (From < 0 || To < 0 || From >= Count() || To >= Count())
            return;
        // Repeats the bar's move in FTabs. To is the index after the removal, so no correction is
        // needed: moving 0 to 2 in A B C leaves B C, and inserting at 2 gives B C A.
        TTab Moved = std::move(FTabs[static_cast<size_t>(From)]);
        FTabs.erase(FTabs.begin() + From);
        FTabs.insert(FTabs.begin() + To, std::move(Moved));
        // The same document stays current under a new index, and the bar has already worked that
        // out.
        FCurrent = FBar->currentIndex();
    });
    connect(FBar, &QTabBar::tabCloseRequested, this, [this](int Index) {
        Guarded([&] { Close(Index); });
    });

    FCloseTab = NewAction(this, "FileCloseTab", "&Close Tab", {QKeySequence(Qt::CTRL | Qt::Key_W)});
    FNextTab = NewAction(this, "GoNextTab", "&Next Tab",
                         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    // Qt usually reports Shift+Tab as Key_Backtab, but not on every system, so both forms are
    // listed.
    FPreviousTab = NewAction(this, "GoPreviousTab", "Pre&vious Tab",
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                              QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    FRestoreTabs = NewAction(this, "ViewRestoreTabs", "Restore &Tabs at Next Start", {});
    FRestoreTabs->setCheckable(true);
    // Set before toggled is connected, so that this default is not written into the settings as if
    // it had been chosen.
    FRestoreTabs->setChecked(true);
    // The choice goes into the configuration at once; the tabs themselves are stored with the settings.
    connect(FRestoreTabs, &QAction::toggled, this, [this](bool Checked) {
        Guarded([&] { FSettings.SetRestoreTabs(Checked); });
    });
    for (QAction* Action : {FCloseTab, FNextTab, FPreviousTab})
        Action->setShortcutContext(Qt::WindowShortcut);
    connect(FCloseTab, &QAction::triggered, this, [this] {
        if (FCurrent >= 0)
            Guarded([this] { Close(FCurrent); });
    });
    connect(FNextTab, &QAction::triggered, this, [this] { Guarded([this] { StepTab(1); }); });
    connect(FPreviousTab, &QAction::triggered, this, [this] { Guarded([this] { StepTab(-1); }); });
}

QWidget* TDocumentTabs::WithTabBarAbove(QWidget* Content)
{
    auto* Holder = new QWidget(&FWindow);
    auto* Layout = new QVBoxLayout(Holder);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FBar->setParent(Holder);
    Layout->addWidget(FBar);
    Layout->addWidget(Content, 1);
    // An explicit hide keeps the bar out of sight when Holder is shown; UpdateBar shows it once
    // there are two tabs.
    FBar->hide();
    return Holder;
}

void TDocumentTabs::AddItems(QMenu& FileMenu, QAction* Before, QMenu& GoMenu, QMenu& ViewMenu) const
{
    ViewMenu.addAction(FRestoreTabs);
    // The menu does not take ownership of the action. With a null Before, insertAction appends it
    // at the end.
    FileMenu.insertAction(Before, FCloseTab);
    GoMenu.addSeparator();
    GoMenu.addAction(FNextTab);
    GoMenu.addAction(FPreviousTab);
}

QString TDocumentTabs::Caption(int Index) const
{
    // Only the file name counts, so files of the same name in different folders get the same
    // caption; the tooltip is there to tell more.
    const QString Name = QFileInfo(PathToQString(Path(Index))).fileName();
    if (const std::optional<uint32_t> Number = RFCNumberOfFileName(QStringToPath(Name)))
        return QStringLiteral("RFC %1").arg(*Number);
    return Name;
}

// Call it after FTabs and FCurrent have their new values: it takes over both, whatever the change
// was.
void TDocumentTabs::UpdateBar()
{
    const TCounterGuard Updating(FBarUpdates);
    // It does not matter which bar tab goes, as all texts are written anew below. When A of A B C
    // is closed, the bar drops its third tab and the other two are relabelled B and C.
    while (FBar->count() > Count())
        FBar->removeTab(FBar->count() - 1);
    while (FBar->count() < Count())
        FBar->addTab(QString());
    for (int I = 0; I < Count(); ++I) {
        FBar->setTabText(I, Caption(I));
        // The tooltip: the RFC's title from the index beside the file, else the file.
        QString Tip = PathToQString(Path(I));
        const std::shared_ptr<const TRFCIndex> Index = GetRFCIndexCache().Find({FolderOf(Path(I))});
        const std::optional<uint32_t> Number = RFCNumberOfFileName(QStringToPath(QFileInfo(Tip).fileName()));
        if (Index != nullptr && Number)
            if (const TRFCIndexEntry* Entry = Index->Find(*Number))
                Tip = ToQString(Entry->Title);
        FBar->setTabToolTip(I, Tip);
    }
    // FBarUpdates is above 0 here, so this does not come back as a call of Switch.
    if (FCurrent >= 0)
        FBar->setCurrentIndex(FCurrent);
    FBar->setVisible(Count() > 1);
}

void TDocumentTabs::SaveCurrent()
{
    if (FCurrent < 0 || FCurrent >= Count())
        return;
    TTab& Tab = FTabs[static_cast<size_t>(FCurrent)];
    // A restored tab not yet shown has only its stored line, which the view's state must not
    // overwrite.
    if (!Tab.Loaded)
        return;
    Tab.TopLine = FView.FirstVisibleLine();
    Tab.Selection = FView.Selection();
    Tab.History = FNavigation.History();
    Tab.FindText = FFind.FindText();
}

// Call SaveCurrent first: taking the document empties the view, and its place and selection could
// no longer be read.
void TDocumentTabs::KeepCurrentDocument()
{
    if (FCurrent < 0 || FCurrent >= Count())
        return;
    TTab& Tab = FTabs[static_cast<size_t>(FCurrent)];
    // Size 0 means an empty file or one that FileStamp could not read. An unreadable file would
    // later match its own zero stamp and pass for unchanged, so no document is kept for it.
    if (!Tab.Loaded || Tab.FileSize == 0)
        return;
    Tab.Document = FHost.TakeDocument();
    Tab.Mode = FContents.Mode();
}

bool TDocumentTabs::KeptDocumentHolds(const TTab& Tab) const
{
    // The headings were formatted for one contents mode; under another the document has to be
    // built again, whatever the file's stamp says.
    if (Tab.Document == nullptr || Tab.Mode != FContents.Mode())
        return false;
    const auto [Size, Time] = FileStamp(Tab.Path);
    return Size == Tab.FileSize && Time == Tab.FileTime;
}

// FCurrent is already Index when LoadDocument throws, so a caller that catches the exception must
// set it back, as Switch and DropNewTab do.
void TDocumentTabs::ShowTab(int Index)
{
    FCurrent = Index;
    {
        // While this is set DocumentLoaded returns at once, as the record already has its path and
        // gets its stamp here.
        const TFlagGuard Showing(FShowing);
        TTab& Tab = FTabs[static_cast<size_t>(Index)];
        const bool Holds = KeptDocumentHolds(Tab);
        // Moved out in either case, since the current tab's document belongs in the view and not
        // in its record.
        std::unique_ptr<QTextDocument> Kept = std::move(Tab.Document);
        // The stamp is taken before the file is read, so a change during the reading makes it
        // differ at the next switch and the file is opened again.
        if (!Holds) {
            Kept.reset();
            std::tie(Tab.FileSize, Tab.FileTime) = FileStamp(Tab.Path);
        }
        // A copy, so that the path given to the host does not depend on FTabs staying unchanged
        // during the load.
        const std::string Path = Tab.Path;
        FHost.LoadDocument(Path, std::move(Kept));
    }
    TTab& Shown = FTabs[static_cast<size_t>(Index)];
    FNavigation.SetHistory(Shown.History);
    FFind.SetFindText(Shown.FindText);
    TXRichEdit& View = FView;
    const int Lines = View.document()->blockCount();
    const int Top = std::clamp(Shown.TopLine, 0, std::max(0, Lines - 1));
    // The settings hold no selection, so on its first showing a restored tab gets the caret at the
    // start of its top line.
    if (!Shown.Loaded)
        Shown.Selection = {View.LineRange(Top + 1).Start, View.LineRange(Top + 1).Start};
    View.SetSelection(Shown.Selection);
    // Comes after the selection, so that the saved top line decides what is visible.
    View.ScrollRangeToTop(View.LineRange(Top + 1));
    FHost.SyncContentsToView();
    Shown.Loaded = true;
    UpdateBar();
}

// The view still shows the former document on return: the caller must load one next or take the
// tab out with DropNewTab. Until DocumentLoaded stamps the tab its FileSize is 0, so
// KeepCurrentDocument takes nothing for it.
int TDocumentTabs::InsertTab(const std::string& Path)
{
    const int Index = FCurrent + 1;
    TTab Tab;
    Tab.Path = Path;
    Tab.Loaded = true;
    FTabs.insert(FTabs.begin() + Index, std::move(Tab));
    FCurrent = Index;
    {
        const TCounterGuard Updating(FBarUpdates);
        FBar->insertTab(Index, QString());
    }
    UpdateBar();
    return Index;
}

void TDocumentTabs::DocumentLoaded(const std::string& Path)
{
    if (FShowing)
        return;
    if (FTabs.empty()) {
        TTab Tab;
        Tab.Path = Path;
        Tab.Loaded = true;
        FTabs.push_back(std::move(Tab));
        FCurrent = 0;
    } else {
        // A document opened without a new tab replaces the current tab's file.
        FTabs[static_cast<size_t>(FCurrent)].Path = Path;
        FTabs[static_cast<size_t>(FCurrent)].Loaded = true;
    }
    TTab& Current = FTabs[static_cast<size_t>(FCurrent)];
    std::tie(Current.FileSize, Current.FileTime) = FileStamp(Path);
    UpdateBar();
}

// Before lies in front of the tab taken out, so its index stays right after the erase. Throws when
// Before's file cannot be opened either.
void TDocumentTabs::DropNewTab(int Before)
{
    FTabs.erase(FTabs.begin() + FCurrent);
    FCurrent = Before;
    UpdateBar();
    ShowTab(Before);
}

void TDocumentTabs::OpenInNewTab(const TReferenceTarget& Target)
{
    if (FCurrent < 0) {
        // No document to keep: the target opens as the first tab.
        FNavigation.Follow(Target);
        return;
    }
    SaveCurrent();
    // Another RFC's file takes the view's place: the tab left keeps its
    // document. A place of this document shows it in the new tab.
    if (Target.Series == TDocumentSeries::dsRfc)
        KeepCurrentDocument();
    const int Before = FCurrent;
    // Path and history are copied because InsertTab may reallocate FTabs, which would invalidate
    // references into it.
    const std::string Path = FTabs[static_cast<size_t>(FCurrent)].Path;
    TNavigationHistory Behind = FTabs[static_cast<size_t>(FCurrent)].History;
    InsertTab(Path);
    // The new tab starts with the history of the one it came from, as Follow then records the place left.
    FNavigation.SetHistory(std::move(Behind));
    bool Shown = false;
    try {
        Shown = FNavigation.Follow(Target);
    } catch (...) {
        // The file cannot be opened: the tab goes, the one before comes back as it was.
        try {
            DropNewTab(Before);
        } catch (...) {
            // Its file went too: the error told is the first one.
        }
        // The inner handler has ended, so this rethrows the exception from Follow, not one from
        // DropNewTab.
        throw;
    }
    if (!Shown) {
        // The target was told as not found (its file went since it was
        // looked for): no tab is left for it, and what was told stays.
        const QString Told = FHost.StatusMessage();
        // Showing the former tab may set a status text of its own, so the message was read before
        // and is put back after.
        DropNewTab(Before);
        FHost.ShowStatusMessage(Told);
    }
}

void TDocumentTabs::OpenFileInNewTab(const std::string& Path)
{
    if (FCurrent < 0) {
        FHost.LoadDocument(Path, nullptr);
        return;
    }
    SaveCurrent();
    // Unlike in OpenInNewTab there is no condition, as a file is always loaded into the view here.
    KeepCurrentDocument();
    const int Before = FCurrent;
    InsertTab(Path);
    try {
        FHost.LoadDocument(Path, nullptr);
        // A file opened in a new tab has nothing behind it.
        FNavigation.SetHistory({});
    } catch (...) {
        // The tab goes; the one before comes back as it was.
        try {
            DropNewTab(Before);
        } catch (...) {
            // Its file went too: the error told is the first one.
        }
        throw;
    }
}

void TDocumentTabs::ShowFile(const std::string& Path)
{
    for (int I = 0; I < Count(); ++I)
        if (SameFile(FTabs[static_cast<size_t>(I)].Path, Path)) {
            Switch(I);
            return;
        }
    OpenFileInNewTab(Path);
}

void TDocumentTabs::Switch(int Index)
{
    if (Index == FCurrent || Index < 0 || Index >= Count())
        return;
    SaveCurrent();
    KeepCurrentDocument();
    const int Before = FCurrent;
    try {
        ShowTab(Index);
    } catch (...) {
        // The tab's file cannot be opened: the tab goes, the document shown before comes back.
        FTabs.erase(FTabs.begin() + Index);
        // Removing a tab in front moves the former one down: Before 3 and Index 1 give 2, while
        // Before 0 and Index 2 stay 0. The two are never equal, as Switch returned early for that.
        FCurrent = Before > Index ? Before - 1 : Before;
        UpdateBar();
        try {
            ShowTab(FCurrent);
        } catch (...) {
            // Its file went too: the error told is the first one.
        }
        throw;
    }
}

void TDocumentTabs::Close(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    if (Count() == 1) {
        FTabs.clear();
        FCurrent = -1;
        UpdateBar();
        FHost.CloseDocument();
        return;
    }
    if (Index != FCurrent) {
        FTabs.erase(FTabs.begin() + Index);
        // Closing tab 0 while tab 2 is shown makes the shown one tab 1; the view is not touched.
        if (Index < FCurrent)
            --FCurrent;
        UpdateBar();
        return;
    }
    FTabs.erase(FTabs.begin() + Index);
    // The right neighbour has moved to Index and is shown next; after closing the last of three
    // tabs, Index 2 becomes 1.
    ShowTab(std::min(Index, Count() - 1));
}

void TDocumentTabs::StepTab(int Step)
{
    if (Count() < 2)
        return;
    // Adding Count() keeps the remainder from being negative: from tab 0 of 3, a step of -1 gives
    // (0 - 1 + 3) % 3 = 2.
    Switch((FCurrent + Step + Count()) % Count());
}

void TDocumentTabs::Store()
{
    SaveCurrent();
    std::string Text;
    for (const TTab& Tab : FTabs) {
        // Tab and line end separate the stored fields and records, so a path containing one could
        // not be read back.
        if (Tab.Path.find_first_of("\t\n\r") != std::string::npos)
            continue;
        Text += std::to_string(Tab.TopLine) + "\t" + Tab.Path + "\n";
    }
    FSettings.SetTabs(Text);
    FSettings.Set(CCurrentTabKey, std::max(FCurrent, 0));
}

void TDocumentTabs::Restore()
{
    // Without this, toggled would write the value just read back into the settings.
    const QSignalBlocker Quiet(FRestoreTabs);
    FRestoreTabs->setChecked(FSettings.RestoreTabs());
}

bool TDocumentTabs::RestoreStored()
{
    if (!FSettings.RestoreTabs())
        return false;
    const std::string Text = FSettings.Tabs();
    std::vector<TTab> Tabs;
    std::vector<std::string> Gone;
    size_t Start = 0;
    while (Start < Text.size()) {
        // The last line counts even without a line end.
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        const std::string Line = Text.substr(Start, End - Start);
        Start = End + 1;
        const size_t Tab = Line.find('\t');
        if (Tab == std::string::npos)
            continue;
        TTab Restored;
        Restored.Path = Line.substr(Tab + 1);
        // A line number that does not parse becomes 0, the top of the document, and the tab is
        // kept.
        Restored.TopLine = static_cast<int>(ParseDecimal(Line.substr(0, Tab)).value_or(0));
        if (FileExists(Restored.Path))
            Tabs.push_back(std::move(Restored));
        else
            Gone.push_back(Line.substr(Tab + 1));
    }
    if (Tabs.empty())
        return false;
    // A stored index of 5 with three tabs left gives 2. Tabs is not empty here, so the upper bound
    // is at least 0.
    const int Current = std::clamp(FSettings.Get(CCurrentTabKey), 0, static_cast<int>(Tabs.size()) - 1);
    FTabs = std::move(Tabs);
    ShowTab(Current);
    if (Gone.size() == 1)
        FHost.ShowStatusMessage(QStringLiteral("The tab of \"%1\" is left out: the file is gone").arg(PathToQString(Gone[0])));
    else if (Gone.size() > 1)
        FHost.ShowStatusMessage(QStringLiteral("%1 tabs are left out: their files are gone").arg(Gone.size()));
    // A stored value that does not convert is told once the tabs are back.
    Guarded([this] { FSettings.ThrowProblems(); });
    return true;
}
