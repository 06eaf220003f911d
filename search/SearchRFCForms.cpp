/*
 * Runs the search window: it feeds a result list from worker threads and sends a chosen hit out as
 * a signal. A search snapshots the query and the directory, and its workers turn raw results into
 * packages of rows, files and one shared text block. Each package is queued to the window's
 * thread, where it is appended to the model and added to the counts. A generation number, raised
 * on each stop and each start, tells a current package from one left over by an earlier search.
 * The widgets, the model and the search state belong to the window's thread; workers only read
 * captured values and fill their own package.
 */
#include "search/SearchRFCForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <utility>

#include "controls/ShellBrowse.h"
#include "platform/QtErrors.h"
#include "platform/Parallel.h"
#include "platform/QtText.h"
#include "platform/TextFiles.h"
#include "rfcindex/RFCIndexFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "settings/Settings.h"

namespace {

// The window's size when it has no stored placement.
constexpr int CDefaultWidth = 760;
constexpr int CDefaultHeight = 460;

// The values double as the model's column numbers and so as the order on screen; colCount must
// stay last because columnCount returns it.
enum TColumn { colFile, colTitle, colLine, colText, colCount };

// Draws the Text column with the hit in bold.
class THitTextDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes: the style paints an item whose text is empty, which gives background,
    // selection and focus, then the text goes on top in three pieces, each starting where the one
    // before it ended.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QPoint Range = Index.data(TSearchHitListModel::CHitRangeRole).toPoint();
        // Error rows have no hit range, so their data converts to the point (0, 0) and they take
        // the ordinary drawing.
        if (Range.y() <= 0) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem Item = Option;
        initStyleOption(&Item, Index);
        const QString Text = Item.text;
        // The text was copied just above; left in the item, it would be painted by the style and
        // then again by the pieces below.
        Item.text.clear();
        QStyle* Style = Item.widget != nullptr ? Item.widget->style() : QApplication::style();
        Style->drawControl(QStyle::CE_ItemViewItem, &Item, Painter, Item.widget);

        const QRect Box = Style->subElementRect(QStyle::SE_ItemViewItemText, &Item, Item.widget).adjusted(2, 0, -2, 0);
        const QPalette::ColorRole Role = (Item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        // The view uses one painter for many cells, so the clip, pen and font set here must be
        // undone before the next cell is drawn.
        Painter->save();
        Painter->setClipRect(Box);
        Painter->setPen(Item.palette.color(Role));
        QFont Bold = Item.font;
        Bold.setBold(true);
        // For the text "see the header" with the range (8, 6) the pieces are "see the ", "header"
        // and an empty one; only the middle piece gets the bold font.
        const QString Parts[] = {Text.left(Range.x()), Text.mid(Range.x(), Range.y()), Text.mid(Range.x() + Range.y())};
        int X = Box.left();
        for (int Part = 0; Part < 3; ++Part) {
            const QFont& Font = Part == 1 ? Bold : Item.font;
            Painter->setFont(Font);
            // QRect's right edge is left + width - 1, hence the + 1 to give the piece all the
            // pixels that remain in the cell.
            const QRect Rect(X, Box.top(), Box.right() - X + 1, Box.height());
            Painter->drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Parts[Part]);
            // The advance is measured with the font the piece was drawn in; the bold piece is
            // usually wider, and measuring it with the plain font would let the tail overlap it.
            X += QFontMetrics(Font).horizontalAdvance(Parts[Part]);
            if (X > Box.right())
                break;
        }
        Painter->restore();
    }
};

// What the workers of one search share for converting their results.
struct TConversion {
    // The RFC index of the searched folder (read only), or null.
    std::shared_ptr<const TRFCIndex> Index;
    size_t Rows = 0; // rows made so far (only the delivering worker touches it)
};

} // namespace

// A converted batch on its way from a worker to the window.
struct TSearchRFCForm::TPackage {
    // Holds just the files that got at least one row; the File of a row counts within this package
    // until Append shifts it.
    std::vector<TSearchHitListModel::TFile> Files;
    std::vector<TSearchHitListModel::TRow> Rows;
    QString Block; // the rows' texts
    // Counts every hit of the batch, also those for which the row limit left no room, so the
    // totals can exceed the rows.
    size_t HitLines = 0;
    size_t HitFiles = 0;
    // A running total for the whole search, not the size of this batch: it is set as the progress
    // value and compared with the file count to detect the end.
    size_t FilesDone = 0;
};

QString HitFileTitle(const TSearchFileResult& Result, const TRFCIndex* Index)
{
    const std::optional<uint32_t> Number = RFCNumberOfFileName(Result.FileName);
    // Stays null when the name has no RFC number, when the folder has no index, or when the index
    // lacks that number; all three fall back to the document's own title.
    const TRFCIndexEntry* Entry = Number && Index != nullptr ? Index->Find(*Number) : nullptr;
    if (Entry != nullptr && !Entry->Title.empty())
        return ToQString(Entry->Title, DetectTextEncoding(Entry->Title));
    // A title line centred or laid out in columns shows its runs of blanks as one.
    return ToQString(Result.Title, Result.Encoding).simplified();
}

// The row of a hit, its text appended to Block.
TSearchHitListModel::TRow HitRow(const TSearchFileResult& Result, const TSearchHit& Hit, int File, QString& Block)
{
    const QString Cut = QStringLiteral("\u2026");
    const std::string_view Excerpt = Result.LineText(Hit);
    TSearchHitListModel::TRow Row;
    Row.File = File;
    Row.Line = Hit.Line;
    Row.TextStart = static_cast<int>(Block.size());
    // Position and Length count bytes of the encoded line, while the row needs UTF-16 units, so
    // the parts are converted separately and measured. In UTF-8 a hit after "é " has Position 3
    // but Start 2.
    Row.Start = static_cast<int>(ToQString(Excerpt.substr(0, Hit.Position), Result.Encoding).size());
    Row.Length = static_cast<int>(ToQString(Excerpt.substr(Hit.Position, Hit.Length), Result.Encoding).size());
    if (Hit.CutBefore()) {
        Block += Cut;
        // The ellipsis is part of the row's text and moves the hit along: with the excerpt "foo
        // bar" and a hit at 4, a cut front gives "…foo bar" and Start 5, the length staying 3.
        Row.Start += static_cast<int>(Cut.size());
    }
    Block += ToQString(Excerpt, Result.Encoding);
    if (Hit.CutAfter())
        Block += Cut;
    Row.TextSize = static_cast<int>(Block.size()) - Row.TextStart;
    // A line beyond what a text can hold opens at its end.
    constexpr size_t CMaxUnits = static_cast<size_t>(std::numeric_limits<int>::max());
    Row.LineStart = static_cast<int>(std::min(Hit.Utf16Position, CMaxUnits));
    // Limited to what is left above LineStart, so that LineStart + LineLength never exceeds the
    // largest int. A start at that maximum leaves the length 0.
    Row.LineLength = static_cast<int>(std::min(Hit.Utf16Length, CMaxUnits - static_cast<size_t>(Row.LineStart)));
    return Row;
}

TSearchHitListModel::TSearchHitListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

int TSearchHitListModel::rowCount(const QModelIndex& Parent) const
{
    // The model is a flat table: a valid parent is a cell, and cells have no children. The tree
    // view relies on the 0 here.
    return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSearchHitListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : colCount;
}

QVariant TSearchHitListModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TRow& R = Row(Index.row());
    const TFile& F = File(R.File);
    // Must come before the role filter below, which answers any role but display and tool tip with
    // nothing.
    if (Role == CHitRangeRole && Index.column() == colText && !R.Error)
        return QPoint(R.Start, R.Length);
    if (Role == Qt::TextAlignmentRole && Index.column() == colLine)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (Role != Qt::DisplayRole && Role != Qt::ToolTipRole)
        return {};
    switch (Index.column()) {
    case colFile:
        return F.Name;
    case colTitle:
        return F.Title;
    case colLine:
        // Lines are stored from 0 and shown from 1. An error row has no line, so its cell stays
        // empty.
        return R.Error ? QVariant() : QVariant(static_cast<qulonglong>(R.Line + 1));
    case colText:
        return Text(R);
    default:
        return {};
    }
}

QVariant TSearchHitListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    switch (Section) {
    case colFile:
        return QStringLiteral("File");
    case colTitle:
        return QStringLiteral("Title");
    case colLine:
        return QStringLiteral("Line");
    case colText:
        return QStringLiteral("Text");
    default:
        return {};
    }
}

QString TSearchHitListModel::Text(const TRow& Row) const
{
    // Cuts the row's piece out of its batch's block: TextStart 120 and TextSize 40 give the units
    // 120 to 159. The offsets hold only for the block that came with the row.
    return FBlocks[static_cast<size_t>(Row.Block)].mid(Row.TextStart, Row.TextSize);
}

void TSearchHitListModel::Clear()
{
    // The reset makes attached views drop their indexes, which would otherwise point at rows that
    // are gone.
    beginResetModel();
    // Given back rather than kept for the next search's rows.
    std::vector<TFile>().swap(FFiles);
    std::vector<TRow>().swap(FRows);
    std::vector<QString>().swap(FBlocks);
    endResetModel();
}

void TSearchHitListModel::Append(std::vector<TFile>&& Files, std::vector<TRow>&& Rows, QString&& Block)
{
    // Files and rows arrive numbered from 0 within their batch. With 3 files already held, a row
    // naming file 1 of the batch ends up with File 4.
    const int FirstFile = static_cast<int>(FFiles.size());
    for (TFile& F : Files)
        FFiles.push_back(std::move(F));
    if (Rows.empty())
        return;
    const int BlockIndex = static_cast<int>(FBlocks.size());
    // A copy made here, exactly as long: the block was made on a worker
    // thread, whose memory is given back once the search ends.
    FBlocks.push_back(QString(Block.constData(), Block.size()));
    Block = QString();
    const int First = rowCount();
    // The last row number is inclusive: 3 rows added to a list of 10 are announced as 10 to 12. An
    // empty batch would give a last row before the first, which is why it returns earlier.
    beginInsertRows({}, First, First + static_cast<int>(Rows.size()) - 1);
    for (TRow& R : Rows) {
        R.File += FirstFile;
        R.Block = BlockIndex;
        FRows.push_back(R);
    }
    endInsertRows();
}

TSearchRFCForm::TSearchRFCForm(TSettings& Settings, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FSettings(Settings), FModel(new TSearchHitListModel(this))
{
    setObjectName(QStringLiteral("SearchRFCForm"));
    setWindowTitle(QStringLiteral("Search RFCs"));

    auto* TextLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    SearchTextEdit = new QLineEdit(this);
    SearchTextEdit->setObjectName(QStringLiteral("SearchTextEdit"));
    TextLabel->setBuddy(SearchTextEdit);
    MatchCaseCheckBox = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCaseCheckBox->setObjectName(QStringLiteral("MatchCaseCheckBox"));
    WholeWordCheckBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    WholeWordCheckBox->setObjectName(QStringLiteral("WholeWordCheckBox"));
    auto* DirLabel = new QLabel(QStringLiteral("&Directory:"), this);
    RFCDirEdit = new QLineEdit(this);
    RFCDirEdit->setObjectName(QStringLiteral("RFCDirEdit"));
    DirLabel->setBuddy(RFCDirEdit);
    RFCDirButton = new QPushButton(QStringLiteral("&Browse..."), this);
    RFCDirButton->setObjectName(QStringLiteral("RFCDirButton"));
    SearchButton = new QPushButton(QStringLiteral("&Search"), this);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    StopButton = new QPushButton(QStringLiteral("S&top"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);

    ResultList = new QTreeView(this);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    ResultList->setModel(FModel);
    ResultList->setRootIsDecorated(false);
    ResultList->setUniformRowHeights(true);
    ResultList->setAllColumnsShowFocus(true);
    ResultList->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegates; the list is passed as parent so that the
    // delegate is deleted with it.
    ResultList->setItemDelegateForColumn(colText, new THitTextDelegate(ResultList));
    ResultList->header()->setStretchLastSection(true);
    ResultList->setColumnWidth(colFile, 90);
    ResultList->setColumnWidth(colTitle, 200);
    ResultList->setColumnWidth(colLine, 50);
    // Lets eventFilter see Return and Enter before the list handles them.
    ResultList->installEventFilter(this);

    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    SearchProgressBar = new QProgressBar(this);
    SearchProgressBar->setObjectName(QStringLiteral("SearchProgressBar"));
    SearchProgressBar->setTextVisible(true);
    SetFileTotal(0);
    // Wide enough for the text of a whole collection on one line.
    SearchProgressBar->setMinimumWidth(SearchProgressBar->fontMetrics().horizontalAdvance(QStringLiteral("000000 of 000000 files")) + 24);

    RFCDirBrowseDialog = new TShellBrowseDialog(this);
    RFCDirBrowseDialog->setObjectName(QStringLiteral("RFCDirBrowseDialog"));
    RFCDirBrowseDialog->Title = "Select RFC Files Directory";

    auto* Layout = new QGridLayout(this);
    Layout->addWidget(TextLabel, 0, 0);
    Layout->addWidget(SearchTextEdit, 0, 1, 1, 2);
    Layout->addWidget(SearchButton, 0, 3);
    auto* Options = new QHBoxLayout;
    Options->addWidget(MatchCaseCheckBox);
    Options->addWidget(WholeWordCheckBox);
    Options->addStretch();
    Layout->addLayout(Options, 1, 1, 1, 2);
    Layout->addWidget(StopButton, 1, 3);
    Layout->addWidget(DirLabel, 2, 0);
    Layout->addWidget(RFCDirEdit, 2, 1, 1, 2);
    Layout->addWidget(RFCDirButton, 2, 3);
    Layout->addWidget(ResultList, 3, 0, 1, 4);
    Layout->addWidget(CountLabel, 4, 0, 1, 2);
    Layout->addWidget(SearchProgressBar, 4, 2, 1, 2);
    Layout->setColumnStretch(1, 1);
    Layout->setRowStretch(3, 1);

    connect(SearchButton, &QPushButton::clicked, this, [this] { Guarded([this] { StartSearch(); }); });
    connect(SearchTextEdit, &QLineEdit::returnPressed, this, [this] { Guarded([this] { StartSearch(); }); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopSearch(); });
    connect(RFCDirButton, &QPushButton::clicked, this, [this] { Guarded([this] { RFCDirButtonClick(); }); });
    connect(ResultList, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& Index) { Guarded([&] { OpenRow(Index.row()); }); });
    auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(Escape, &QShortcut::activated, this, &QWidget::close);

    resize(CDefaultWidth, CDefaultHeight);
    // Reading the settings may fail, and the guard keeps such an error from leaving the
    // constructor. Nothing can be connected to MessageRequested yet, so at this point the message
    // goes to ReportMessage.
    Guarded([this] {
        RFCDirEdit->setText(PathToQString(FSettings.RFCDirectory()));
        const std::string Placement = FSettings.SearchRFCPlacement();
        // The placement is Qt's binary geometry kept as base64 text. If it is empty or refused by
        // restoreGeometry, FPlaced stays false and the first showing centres the window.
        if (!Placement.empty() && restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(Placement))))
            FPlaced = true;
    });
}

TSearchRFCForm::~TSearchRFCForm()
{
    // The workers' callback uses this window, so they are stopped while it is still whole.
    // Packages already queued are discarded by Qt together with their receiver.
    FSearch.Stop();
}

// Wraps the actions started by Qt signals and events, where an exception must not travel back into
// Qt. It hands RunGuarded a reporter that prefers the MessageRequested signal. Being noexcept, it
// ends the program if an exception gets out of it all the same.
template <class F>
void TSearchRFCForm::Guarded(F&& Fn) noexcept
{
    RunGuarded(
        this,
        [this](QWidget* Parent, const QString& Text) {
            // Asked when the error occurs, not when the window is made, so an owner may connect at
            // any time.
            if (isSignalConnected(QMetaMethod::fromSignal(&TSearchRFCForm::MessageRequested)))
                emit MessageRequested(Parent, Text);
            else
                ReportMessage(Parent, Text);
        },
        std::forward<F>(Fn));
}

void TSearchRFCForm::Execute()
{
    show();
    raise();
    activateWindow();
    SearchTextEdit->setFocus();
    SearchTextEdit->selectAll();
}

std::string TSearchRFCForm::RFCDirectory() const
{
    // Read from the field on each call, so it follows the user's typing; the folder that was
    // really searched is FSearchDirectory.
    return QStringToPath(RFCDirEdit->text());
}

void TSearchRFCForm::StoreDirectory(const std::string& Directory)
{
    FSettings.SetRFCDirectory(Directory);
}

void TSearchRFCForm::StartSearch()
{
    // Must come first: it ends the old workers and outdates their queued packages, so that none of
    // their rows can land in the list cleared next.
    StopSearch();
    FModel->Clear();
    ReturnFreeMemory();
    FHitLines = FHitFiles = 0;
    // Set after StopSearch, which turns it on when it interrupts a running search; otherwise the
    // new search would end with the label saying "stopped".
    FStopped = false;
    CountLabel->clear();
    SetFileTotal(0);

    const std::string Directory = RFCDirectory();
    StoreDirectory(Directory);
    // A snapshot: OpenRow later passes on this query, not what the fields hold by then. It is
    // taken before the blank check, and the directory is stored by that time as well, so a blank
    // text still saves the directory.
    FQuery = {SearchTextEdit->text().toStdU16String(), MatchCaseCheckBox->isChecked(), WholeWordCheckBox->isChecked()};
    if (IsBlankQueryText(FQuery.Text))
        return;

    // Compared with the folder's listing first: an RFC that came since the
    // catalogue was read (a download, a sync, a copy) is searched too.
    const TRFCDirCatalogue& Catalogue = UpdateRFCDirCatalogue(Directory);
    auto Conversion = std::make_shared<TConversion>();
    // The folder's metadata (its RFC index among them) is no document to search.
    std::vector<std::string> FileNames;
    // The full count is only an upper bound, since metadata names are skipped. The names are
    // copied because the workers get a list of their own, independent of the catalogue.
    FileNames.reserve(Catalogue.GetCount());
    for (size_t I = 0; I < Catalogue.GetCount(); ++I)
        if (!IsRFCDirMetadataName(Catalogue.GetFileName(I)))
            FileNames.push_back(Catalogue.GetFileName(I));
    // The shared pointer travels inside Conversion, so the index stays alive as long as the
    // workers' callback does.
    Conversion->Index = GetRFCIndexCache().Get(Directory);
    FSearchDirectory = Directory;
    // Taken before FileNames is moved into the search; the end of the search is recognised by
    // comparing with this number.
    FFileCount = FileNames.size();
    SetFileTotal(FFileCount);
    UpdateCount();
    // The finish is only reached through a package, so with no file to search the window must not
    // enter the searching state; Search would stay disabled.
    if (FFileCount == 0)
        return;

    const uint64_t Generation = ++FGeneration;
    FSearching = true;
    SearchButton->setEnabled(false);
    StopButton->setEnabled(true);
    // Runs on a worker, one call at a time: converts the results for the
    // list there, so the window only appends rows.
    auto OnBatch = [this, Generation, Conversion](std::vector<TSearchFileResult>&& Results, size_t FilesDone) {
        auto Package = std::make_shared<TPackage>();
        Package->FilesDone = FilesDone;
        for (const TSearchFileResult& Result : Results) {
            // The index this file will have if it gets a row. A file without rows is not added,
            // and the next one then takes the same index.
            const int File = static_cast<int>(Package->Files.size());
            bool Listed = false;
            if (Result.IsError()) {
                // Error rows share the row limit with hits, but they add nothing to the hit
                // counts.
                if (Conversion->Rows < CMaxRows) {
                    const QString Error = ToQString(Result.Error);
                    TSearchHitListModel::TRow Row;
                    Row.File = File;
                    Row.TextStart = static_cast<int>(Package->Block.size());
                    Row.TextSize = static_cast<int>(Error.size());
                    Row.Error = true;
                    Package->Block += Error;
                    Package->Rows.push_back(Row);
                    ++Conversion->Rows;
                    Listed = true;
                }
            } else {
                ++Package->HitFiles;
                // Added before the row limit is applied: with 99998 rows made, a file with 5 hits
                // adds 5 here but only 2 rows.
                Package->HitLines += Result.Hits.size();
                for (const TSearchHit& Hit : Result.Hits) {
                    if (Conversion->Rows >= CMaxRows)
                        break;
                    Package->Rows.push_back(HitRow(Result, Hit, File, Package->Block));
                    ++Conversion->Rows;
                    Listed = true;
                }
            }
            // The file is pushed after its rows, and only when it has some, which keeps the files
            // in step with the index the rows carry.
            if (Listed)
                Package->Files.push_back(
                    {Result.FileName, PathToQString(Result.FileName), HitFileTitle(Result, Conversion->Index.get())});
        }
        // The queued call runs in the window's thread from its event loop, where the model and
        // widgets may be touched. The shared pointer keeps the package alive until then.
        QMetaObject::invokeMethod(
            this, [this, Generation, Package] { ReceivePackage(Generation, *Package); }, Qt::QueuedConnection);
    };
    FSearch.Start(Directory, std::move(FileNames), FQuery, std::move(OnBatch));
}

void TSearchRFCForm::StopSearch()
{
    // Done even when no search is marked as running; the steps after the early return change the
    // label and buttons only for a search that was interrupted.
    FSearch.Stop();
    // Packages already on their way belong to an older search and are dropped.
    ++FGeneration;
    if (!FSearching)
        return;
    FSearching = false;
    FStopped = true;
    SearchButton->setEnabled(true);
    StopButton->setEnabled(false);
    UpdateCount();
}

void TSearchRFCForm::ReceivePackage(uint64_t Generation, TPackage& Package)
{
    // Checked before anything is counted, so a dropped package leaves totals, rows and progress
    // untouched.
    if (Generation != FGeneration || !FSearching)
        return;
    // The totals are raised before the last package leads to FinishSearch, so the final label
    // includes its hits.
    FHitLines += Package.HitLines;
    FHitFiles += Package.HitFiles;
    FModel->Append(std::move(Package.Files), std::move(Package.Rows), std::move(Package.Block));
    SearchProgressBar->setValue(static_cast<int>(Package.FilesDone));
    if (Package.FilesDone >= FFileCount)
        FinishSearch();
    else
        UpdateCount();
}

void TSearchRFCForm::FinishSearch()
{
    // The last package is posted from inside a worker's callback, so workers may still be winding
    // down when it arrives; the memory can be given back only after they are done.
    FSearch.Wait();
    // The workers' buffers and the results they made are free now: given
    // back, so that the next search does not add its peak to this one's.
    ReturnFreeMemory();
    // Cleared before UpdateCount, which otherwise would go on saying "searching..." and leave out
    // the note about unlisted hits.
    FSearching = false;
    SearchButton->setEnabled(true);
    StopButton->setEnabled(false);
    UpdateCount();
}

void TSearchRFCForm::SetFileTotal(size_t Total)
{
    // A bar of range 0 to 0 shows "busy" instead of its text, so an empty
    // list keeps the range 0 to 1 and the text says the real total.
    SearchProgressBar->setRange(0, static_cast<int>(std::max<size_t>(Total, 1)));
    SearchProgressBar->setValue(0);
    // Only %1 is filled in here; %v is left for the progress bar, which replaces it with its
    // current value. For 0 files the text reads "0 of 0 files" although the range is 0 to 1.
    SearchProgressBar->setFormat(QStringLiteral("%v of %1 files").arg(Total));
}

void TSearchRFCForm::UpdateCount()
{
    // With 1 hit in 1 file the text is "1 hit in 1 file"; with 120000 hits in 900 files and a full
    // list it is "120000 hits in 900 files (the first 100000 listed)" once the search is over.
    QString Text = QStringLiteral("%1 %2 in %3 %4")
                       .arg(FHitLines)
                       .arg(FHitLines == 1 ? QStringLiteral("hit") : QStringLiteral("hits"))
                       .arg(FHitFiles)
                       .arg(FHitFiles == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (FHitLines > static_cast<size_t>(FModel->rowCount()) && !FSearching)
        Text += QStringLiteral(" (the first %1 listed)").arg(FModel->rowCount());
    if (FSearching)
        Text += QStringLiteral(", searching...");
    else if (FStopped)
        Text += QStringLiteral(", stopped");
    CountLabel->setText(Text);
}

void TSearchRFCForm::OpenRow(int Row, bool InNewTab)
{
    // Without a current item the list gives row -1, which is turned away here, so callers need not
    // check.
    if (Row < 0 || Row >= FModel->rowCount() || !isSignalConnected(QMetaMethod::fromSignal(&TSearchRFCForm::OpenHitRequested)))
        return;
    const TSearchHitListModel::TRow& R = FModel->Row(Row);
    if (R.Error)
        return;
    TSearchHitPlace Hit;
    const std::string& Name = FModel->File(R.File).FileName;
    // Built on the directory of the search, since the field may have been edited after it. For
    // "/docs" and "rfc791.txt" this gives "/docs/rfc791.txt"; an empty directory leaves the bare
    // name, without a leading slash.
    Hit.FileName = FSearchDirectory.empty() ? Name : FSearchDirectory + "/" + Name;
    Hit.Line = R.Line;
    // The place in the whole line, not the row's Start, which counts within the excerpt and
    // includes a leading ellipsis.
    Hit.Start = R.LineStart;
    Hit.Length = R.LineLength;
    Hit.FindText = QString::fromStdU16String(FQuery.Text);
    Hit.MatchCase = FQuery.MatchCase;
    Hit.WholeWord = FQuery.WholeWord;
    Hit.InNewTab = InNewTab;
    emit OpenHitRequested(Hit);
}

void TSearchRFCForm::RFCDirButtonClick()
{
    RFCDirBrowseDialog->SetFolder(RFCDirectory());
    // A cancelled dialog changes neither the field nor the stored setting.
    if (!RFCDirBrowseDialog->Execute())
        return;
    RFCDirEdit->setText(PathToQString(RFCDirBrowseDialog->Folder()));
    StoreDirectory(RFCDirBrowseDialog->Folder());
}

bool TSearchRFCForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ResultList && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
            // Enter on the numeric keypad carries KeypadModifier, which is masked out so that it
            // works like Return. The comparison is exact: Ctrl+Shift+Enter opens the hit without
            // asking for a new tab.
            const bool InNewTab = (Key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
            Guarded([this, InNewTab] { OpenRow(ResultList->currentIndex().row(), InNewTab); });
            // The key is consumed, so the list does not act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSearchRFCForm::closeEvent(QCloseEvent* Event)
{
    StopSearch();
    // The window is still visible while it handles the close event; once hidden, StorePlacement
    // would return without saving.
    StorePlacement();
    QWidget::closeEvent(Event);
}

void TSearchRFCForm::moveEvent(QMoveEvent* Event)
{
    QWidget::moveEvent(Event);
    // Moves before the window is shown, such as those from restoring the geometry, reach
    // StorePlacement too, but its visibility check ignores them.
    StorePlacement();
}

void TSearchRFCForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    StorePlacement();
}

void TSearchRFCForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Without a stored placement the window opens centred over its owner.
    if (FPlaced)
        return;
    // Set before moving, so the centring happens once; later showings keep the place the user gave
    // the window.
    FPlaced = true;
    const QWidget* Owner = parentWidget();
    const QRect Over = Owner != nullptr ? Owner->frameGeometry()
                                        : (screen() != nullptr ? screen()->availableGeometry() : QRect());
    if (Over.isValid()) {
        // The frame with its title bar is centred, and move takes the frame's corner for a window,
        // so both sides measure the same rectangle.
        QRect Frame = frameGeometry();
        Frame.moveCenter(Over.center());
        move(Frame.topLeft());
    }
}

void TSearchRFCForm::StorePlacement()
{
    if (!isVisible())
        return;
    // The main window reports a configuration that cannot be read; here
    // the placement is only not kept.
    try {
        // Runs on each move and resize, from Qt event handlers that must not throw, so a failure
        // is swallowed instead of raising a message at every step of a drag.
        FSettings.SetSearchRFCPlacement(saveGeometry().toBase64().toStdString());
    } catch (...) {
    }
}
