/*
 * Makes the references in the shown text into links, follows them, and keeps the history behind
 * Back and Forward. FindLinks fills FReferences and gives the link control one range for each, so
 * a link's index is also its reference's index. Following goes through Resolve, which settles
 * whether the target is in the open document or in another file; the host then loads that file, or
 * the view scrolls. The place left is pushed by Follow for a jump inside the document, and by
 * DocumentLoaded when a file is opened. While Back or Forward loads a file, FRetracing stops that
 * push, because these commands move the history themselves.
 */
#include "app/ReferenceNavigation.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/ContentTreeViews.h"
#include "controls/TextLinks.h"
#include "controls/XRichEdits.h"
#include "document/ContentsSync.h"
#include "platform/Guards.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "platform/Streams.h"
#include "references/RfcFiles.h"
#include "settings/MainFormConfigs.h"
#include "settings/Settings.h"

namespace {

QAction* CreateGoAction(QObject* Parent, const char* Name, const char* Caption, QKeySequence Shortcut)
{
    auto* Action = new QAction(ToQString(Caption), Parent);
    Action->setObjectName(ToQString(Name));
    Action->setShortcut(Shortcut);
    Action->setProperty("Category", QStringLiteral("Go"));
    return Action;
}

// The name a target of the document File goes by: "rfcN" for an RFC's file
// (a name "rfcN.txt" in any letter case), else the file's name up to its
// last extension.
std::string DocumentName(const std::string& File)
{
    // For example "/docs/RFC793.txt" gives "rfc793" and "/docs/notes.old.txt" gives "notes.old".
    const std::filesystem::path Path(File);
    if (const std::optional<uint32_t> Number = RFCNumberOfFileName(Path.filename().string()))
        return "rfc" + std::to_string(*Number);
    return Path.stem().string();
}

QString Quoted(const std::string& Path)
{
    return QLatin1Char('"') + PathToQString(Path) + QLatin1Char('"');
}

} // namespace

TReferenceNavigation::TReferenceNavigation(QWidget& Window, TCustomXRichEdit& View, TContentTreeView& Tree,
                                           const TDocumentLines& Lines, const TSettings& Settings, INavigationHost& Host)
    : QObject(&Window), FWindow(Window), FView(View), FTree(Tree), FLines(Lines), FSettings(Settings), FHost(Host)
{
    FLinks = new TTextLinks(FView);
    FLinks->OnFollow = [this](size_t Index) { Guarded([this, Index] { FollowReference(Index); }); };
    FLinks->OnFollowInNewTab = [this](size_t Index) {
        // With no receiver the gesture does nothing. The test has to stand here because
        // FollowInNewTab would otherwise follow the link in place.
        if (isSignalConnected(QMetaMethod::fromSignal(&TReferenceNavigation::OpenInNewTabRequested)) &&
            Index < FReferences.size())
            Guarded([this, Index] { FollowInNewTab(FReferences[Index].Target); });
    };
    FLinks->OnHover = [this](std::optional<size_t> Index) {
        if (Index && *Index < FReferences.size()) {
            // The status text is saved only on coming from plain text. Moving straight from one
            // link to the next would otherwise save the first link's description and restore that
            // in the end.
            if (!FShowingHover)
                FStatusBeforeHover = FHost.StatusMessage();
            FHost.ShowStatusMessage(ToQString(DescribeTarget(FReferences[*Index].Target), FLines.GetEncoding()));
            FShowingHover = true;
        } else if (FShowingHover) {
            // Skipped when ShowStatus has cleared the flag meanwhile, so a newer message is not
            // overwritten by the older text.
            FHost.ShowStatusMessage(FStatusBeforeHover);
            FShowingHover = false;
        }
        emit LinkHovered(Index);
    };
    FLinks->TargetText = [this](size_t Index) {
        if (Index >= FReferences.size())
            return QString();
        // For a target in another document the prefix stays empty, and the text of FormatTarget
        // stands alone.
        const TReferenceTarget& Target = FReferences[Index].Target;
        // A place of this document is copied with the document's name, as another RFC's is.
        const std::string Document = Target.Series == TDocumentSeries::dsThis ? DocumentName(FFile) : std::string();
        return PathToQString(Document) + ToQString(FormatTarget(Target), FLines.GetEncoding());
    };

    FGoBack = CreateGoAction(this, "GoBack", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left));
    FGoForward = CreateGoAction(this, "GoForward", "&Forward", QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(FGoBack, &QAction::triggered, this, [this] { Guarded([this] { GoBackExecute(); }); });
    connect(FGoForward, &QAction::triggered, this, [this] { Guarded([this] { GoForwardExecute(); }); });
    // The shortcuts work wherever the focus is in the window.
    FWindow.addAction(FGoBack);
    FWindow.addAction(FGoForward);
    UpdateActions();

    // The mouse's back and forward buttons, over the text, the tree or the rest of the window.
    FWindow.installEventFilter(this);
    // Qt delivers the mouse events of a scrolling widget to its viewport, so the view and the tree
    // each need the filter there.
    FView.viewport()->installEventFilter(this);
    FTree.viewport()->installEventFilter(this);
}

TReferenceNavigation::~TReferenceNavigation() = default;

// Handlers called from Qt's event loop run through this, since exceptions must not pass through
// Qt. Errors go to the host's ShowError; being noexcept, an exception that still got out would end
// the program.
template <class F>
void TReferenceNavigation::Guarded(F&& Fn) noexcept
{
    RunGuarded(&FWindow, [this](QWidget* Parent, const QString& Text) { FHost.ShowError(Parent, Text); },
               std::forward<F>(Fn));
}

void TReferenceNavigation::AddGoItems(QMenu& Menu) const
{
    Menu.addAction(FGoBack);
    Menu.addAction(FGoForward);
}

std::optional<TPlace> TReferenceNavigation::CurrentPlace() const
{
    if (FFile.empty())
        return std::nullopt;
    // The clamp comes before the cast: a line of -1 would turn into a huge size_t.
    return TPlace{FFile, static_cast<size_t>(std::max(0, FView.FirstVisibleLine()))};
}

void TReferenceNavigation::DocumentLoaded(const std::string& File, std::optional<TPlace> Left,
                                          const ISeriesMembers* SeriesIndex)
{
    FFile = File;
    FindLinks(SeriesIndex);
    // Left is empty when the caller has no place to record. During Back or Forward a push would
    // record the retraced step as a new jump.
    if (Left && !FRetracing)
        FHistory.Push(std::move(*Left));
    UpdateActions();
}

void TReferenceNavigation::ContentsRebuilt(const ISeriesMembers* SeriesIndex)
{
    // The search for references reads the contents tree, so a rebuilt tree calls for a new search.
    // The file and the history stay as they are.
    FindLinks(SeriesIndex);
}

void TReferenceNavigation::FindLinks(const ISeriesMembers* SeriesIndex)
{
    // With links switched off the empty list still runs through to SetLinks, which thereby
    // replaces the links set before.
    FReferences = FLinksEnabled ? FindDocumentReferences(FLines, FTree, SeriesIndex,
                                                         TSeriesTargets::stSeries)
                                : std::vector<TReference>();

    // Line and byte column to the view's character position: a byte is a
    // character in Windows-1251; a UTF-8 line is decoded up to the column.
    const TDocumentLines& Lines = FLines;
    const bool Utf8 = Lines.GetEncoding() == TTextEncoding::teUtf8;
    QTextDocument& Document = *FView.document();
    QTextBlock Block = Document.firstBlock();
    size_t BlockLine = 0;
    // Keeps the block of the last line asked for, so the start and end of a reference on one line
    // need one lookup. It relies on block N of the view being line N of the document, and on Point
    // lying within the line.
    const auto Position = [&](TTextPoint Point) {
        if (Point.Line != BlockLine) {
            Block = Document.findBlockByNumber(static_cast<int>(Point.Line));
            BlockLine = Point.Line;
        }
        const std::string& Line = Lines[Point.Line];
        int Column = static_cast<int>(Point.Column);
        // Only a line with a non-ASCII byte before the column needs decoding. In "é [1]" the
        // bracket is at byte column 3, because "é" takes two bytes; the decoded prefix has length
        // 2, so the position is the block's start plus 2. The size counts UTF-16 units, as
        // QTextDocument positions do.
        if (Utf8 && std::any_of(Line.begin(), Line.begin() + static_cast<std::ptrdiff_t>(Point.Column),
                                [](char C) { return static_cast<unsigned char>(C) >= 0x80; }))
            Column = static_cast<int>(ToQString(std::string_view(Line).substr(0, Point.Column), TTextEncoding::teUtf8).size());
        return Block.position() + Column;
    };
    std::vector<TTextRange> Ranges;
    Ranges.reserve(FReferences.size());
    // Adds a range for every reference and in the same order; leaving one out would make later
    // links lead to the wrong targets.
    for (const TReference& Reference : FReferences) {
        const int Start = Position(Reference.Start);
        Ranges.push_back({Start, Position(Reference.End)});
    }
    FLinks->SetLinks(std::move(Ranges));
}

void TReferenceNavigation::ShowStatus(const QString& Text)
{
    // Ends the hover state first, so that leaving the link does not put the older status text over
    // this message.
    FShowingHover = false;
    FHost.ShowStatusMessage(Text);
}

void TReferenceNavigation::SetHistory(TNavigationHistory History)
{
    // The places are not checked here; GoToPlace tests whether a file still exists when the user
    // goes there.
    FHistory = std::move(History);
    UpdateActions();
}

void TReferenceNavigation::UpdateActions()
{
    FGoBack->setEnabled(FHistory.CanGoBack());
    FGoForward->setEnabled(FHistory.CanGoForward());
}

void TReferenceNavigation::ScrollToLine(size_t Line)
{
    TCustomXRichEdit& View = FView;
    const int Count = View.document()->blockCount();
    const int Top = std::clamp(static_cast<int>(std::min<size_t>(Line, static_cast<size_t>(Count))), 0, Count - 1);
    // Top counts from 0, while LineRange is given the number counted from 1.
    View.ScrollRangeToTop(View.LineRange(Top + 1));
    FHost.SyncContentsToView();
}

void TReferenceNavigation::GoToSection(const std::string& Section)
{
    TContentTreeView& Tree = FTree;
    // For a section the tree does not have, the view stays where it is and TargetShown is not
    // emitted.
    TContentsNode* Node = FindSectionByPath(Tree, Section);
    if (Node == nullptr)
        return;
    // As choosing the node: the tree's change scrolls the view (and
    // once more here, for a node that was selected already).
    Tree.SelectNode(*Node);
    FHost.ContentTreeViewChange();
    if (const std::optional<size_t> Heading = NodeHeadingLine(Tree, *Node))
        emit TargetShown(*Heading);
}

void TReferenceNavigation::GoWithinDocument(const TReferenceTarget& Target)
{
    // A section takes precedence over a tag, and a target with neither means the top of the
    // document.
    if (!Target.Section.empty()) {
        GoToSection(Target.Section);
        return;
    }
    if (!Target.Tag.empty()) {
        ScrollToLine(Target.EntryLine > CHeadingContextLines ? Target.EntryLine - CHeadingContextLines : 0);
        emit TargetShown(Target.EntryLine);
        return;
    }
    ScrollToLine(0);
}

std::string TReferenceNavigation::FindRfcFile(uint32_t Number, std::vector<std::string>& Folders) const
{
    Folders.clear();
    if (!FFile.empty())
        Folders.push_back(FolderOf(FFile));
    // The RFC directory goes in last even when it is empty, because Resolve reads Folders.back()
    // as that directory to word its message.
    Folders.push_back(FSettings.RFCDirectory());
    return FindFileInFolders(Folders, RfcFileName(Number));
}

std::optional<TReferenceTarget> TReferenceNavigation::Resolve(const TReferenceTarget& Target, bool InNewTab,
                                                               std::string& File)
{
    // The result and File are read together: a goal with a file means that file is to be opened, a
    // goal with an empty File means the open document, and no goal means that the failure has
    // already been reported.
    File.clear();
    TReferenceTarget Goal = Target;
    // A target that is neither in this document nor an RFC is a series name, which the host must
    // first turn into one of those two.
    if (Goal.Series != TDocumentSeries::dsThis && Goal.Series != TDocumentSeries::dsRfc) {
        std::optional<TReferenceTarget> Resolved = FHost.ResolveSeries(Goal);
        if (!Resolved || (Resolved->Series != TDocumentSeries::dsThis && Resolved->Series != TDocumentSeries::dsRfc)) {
            ShowStatus(QStringLiteral("%1 names no RFC that can be opened").arg(ToQString(DescribeTarget(Goal))));
            return std::nullopt;
        }
        Goal = std::move(*Resolved);
    }
    if (Goal.Series != TDocumentSeries::dsRfc)
        return Goal;
    std::vector<std::string> Folders;
    File = FindRfcFile(Goal.Number, Folders);
    if (File.empty()) {
        const QString Name = ToQString(RfcFileName(Goal.Number));
        // The folder of the open document precedes the RFC directory only when a document is open,
        // so the number of folders tells whether one place or two were searched.
        const QString Where = Folders.back().empty()
                                ? QStringLiteral("%1 is not in %2, and no RFC directory is chosen").arg(Name, Quoted(Folders[0]))
                            : Folders.size() == 1
                                ? QStringLiteral("%1 is not in the RFC directory %2").arg(Name, Quoted(Folders[0]))
                                : QStringLiteral("%1 is neither in %2 nor in the RFC directory %3")
                                      .arg(Name, Quoted(Folders[0]), Quoted(Folders[1]));
        FShowingHover = false;
        // A receiver gets the goal and InNewTab along with the message; without one the message
        // goes to the status line.
        if (isSignalConnected(QMetaMethod::fromSignal(&TReferenceNavigation::MissingRfc)))
            emit MissingRfc(Goal, Where, InNewTab);
        else
            ShowStatus(Where);
        return std::nullopt;
    }
    if (!FFile.empty() && SameFile(File, FFile)) {
        // A reference to the open document's own file.
        Goal.Series = TDocumentSeries::dsThis;
        // With File empty, Follow scrolls in the open document instead of loading it again.
        File.clear();
    }
    return Goal;
}

bool TReferenceNavigation::Follow(const TReferenceTarget& Target)
{
    std::string File;
    const std::optional<TReferenceTarget> Goal = Resolve(Target, false, File);
    if (!Goal)
        return false;
    if (!File.empty()) {
        // Opening records the place left.
        FHost.LoadDocument(File);
        // Must come after LoadDocument, since the section is looked up in the contents tree of the
        // document then shown.
        if (!Goal->Section.empty())
            GoToSection(Goal->Section);
        return true;
    }
    // Taken before the scroll below; afterwards it would be the place arrived at.
    if (const std::optional<TPlace> Left = CurrentPlace())
        FHistory.Push(*Left);
    UpdateActions();
    GoWithinDocument(*Goal);
    return true;
}

void TReferenceNavigation::FollowInNewTab(const TReferenceTarget& Target)
{
    // With nobody to open a tab, the link is followed in the current view.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TReferenceNavigation::OpenInNewTabRequested))) {
        Follow(Target);
        return;
    }
    std::string File;
    // File is dropped here: the receiver gets the goal alone, with series dsThis when it is the
    // open document.
    if (const std::optional<TReferenceTarget> Goal = Resolve(Target, true, File))
        emit OpenInNewTabRequested(*Goal);
}

void TReferenceNavigation::FollowReference(size_t Index)
{
    if (Index < FReferences.size())
        Follow(FReferences[Index].Target);
}

bool TReferenceNavigation::GoToPlace(const TPlace& Place)
{
    if (FFile.empty() || !SameFile(Place.File, FFile)) {
        // Tested before loading, so that a deleted file gives a status message and the false by
        // which the caller drops the place.
        if (!IsRegularFile(Place.File)) {
            ShowStatus(QStringLiteral("%1 has gone; its place is dropped from the history").arg(Quoted(Place.File)));
            return false;
        }
        // Covers just the load, during which DocumentLoaded reads the flag.
        const TFlagGuard Retracing(FRetracing);
        FHost.LoadDocument(Place.File);
    }
    ScrollToLine(Place.Line);
    return true;
}

void TReferenceNavigation::GoBackExecute()
{
    if (!FHistory.CanGoBack())
        return;
    // Read before GoToPlace moves the view. After a jump from A to B, Back at B has B as Current
    // and A as Place, and WentBack is given B.
    const std::optional<TPlace> Current = CurrentPlace();
    const TPlace Place = FHistory.BackPlace();
    // The history changes only after the move, so a load that throws leaves it as it was. The
    // entry is dropped when its file has gone, or when no document was open and there is thus no
    // place to hand over.
    if (!GoToPlace(Place))
        FHistory.DropBack();
    else if (Current)
        FHistory.WentBack(*Current);
    else
        FHistory.DropBack();
    UpdateActions();
}

void TReferenceNavigation::GoForwardExecute()
{
    if (!FHistory.CanGoForward())
        return;
    // Mirrors GoBackExecute, with the same need to read the current place before moving.
    const std::optional<TPlace> Current = CurrentPlace();
    const TPlace Place = FHistory.ForwardPlace();
    if (!GoToPlace(Place))
        FHistory.DropForward();
    else if (Current)
        FHistory.WentForward(*Current);
    else
        FHistory.DropForward();
    UpdateActions();
}

bool TReferenceNavigation::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true keeps the press from the text and the tree, even when the history has nowhere
    // to go. Other buttons and events pass on unchanged.
    if (Event->type() == QEvent::MouseButtonPress) {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() == Qt::BackButton) {
            Guarded([this] { GoBackExecute(); });
            return true;
        }
        if (Mouse->button() == Qt::ForwardButton) {
            Guarded([this] { GoForwardExecute(); });
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
