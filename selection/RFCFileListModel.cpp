/*
 * Serves a two-column table of matched files to a Qt view from one of two sources. While
 * FCatalogue is set, texts are fetched by the entry and line numbers in FMatches; once it is null,
 * they are cut out of FCopied by the offsets in FCopiedRows. SetMatches selects the first source,
 * and the watch's callback switches to the second through CopyRows. FileName, Shown and rowCount
 * make the same null test, so a row number means the same row either way. FIndex is separate from
 * the rows and outlives a refill; it only affects colour and tooltip.
 */
#include "selection/RFCFileListModel.h"

#include <QBrush>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include "platform/QtText.h"
#include "rfcindex/RFCIndex.h"

TRFCFileListModel::TRFCFileListModel(QObject* Parent)
    : QAbstractTableModel(Parent), FWatch([this](const TRFCDirCatalogue& Catalogue) {
          // After CopyRows or Clear the pointer is null, so a further call changes nothing.
          if (&Catalogue == FCatalogue)
              CopyRows();
      })
{
}

void TRFCFileListModel::SetMatches(const TRFCDirCatalogue& Catalogue, std::vector<TRFCDirCatalogue::TMatch> Matches)
{
    beginResetModel();
    FMatches = std::move(Matches);
    FCopied.clear();
    FCopiedRows.clear();
    FCatalogue = &Catalogue;
    // From now on the catalogue tells before it changes.
    Catalogue.GetVersion();
    endResetModel();
}

void TRFCFileListModel::Clear()
{
    beginResetModel();
    FCatalogue = nullptr;
    FMatches.clear();
    FCopied.clear();
    FCopiedRows.clear();
    endResetModel();
}

// Sends no model signal, since the row count stays the same and the texts normally do too.
void TRFCFileListModel::CopyRows() noexcept
{
    const TRFCDirCatalogue& Catalogue = *FCatalogue;
    // From here on the readers use the copies; the local reference still reaches the catalogue for
    // the loop below.
    FCatalogue = nullptr;
    try {
        FCopiedRows.reserve(FMatches.size());
        for (const TRFCDirCatalogue::TMatch& Match : FMatches) {
            TCopiedRow Row;
            // Offsets stay right when FCopied reallocates as it grows, which views would not. A
            // first row with an 8-byte name and a 20-byte line gets 0, 8 and 28, and the next row
            // starts at 28.
            Row.NameStart = FCopied.size();
            FCopied += Catalogue.GetFileName(Match.Entry);
            Row.TextStart = FCopied.size();
            FCopied += Catalogue.GetHeadLine(Match.Entry, Match.Line);
            Row.TextEnd = FCopied.size();
            Row.Encoding = LineEncoding(Catalogue, Match);
            FCopiedRows.push_back(Row);
        }
    } catch (...) {
        // Without the memory for them, the rows are shown empty.
        FCopied.clear();
        // One blank row per match keeps rowCount at what the view was last told.
        FCopiedRows.assign(FMatches.size(), TCopiedRow{0, 0, 0, TTextEncoding::teAnsi});
    }
    FMatches.clear();
}

TTextEncoding TRFCFileListModel::LineEncoding(const TRFCDirCatalogue& Catalogue, const TRFCDirCatalogue::TMatch& Match)
{
    return HasHighBytes(Catalogue.GetHeadLine(Match.Entry, Match.Line)) ? Catalogue.GetHeadTextEncoding(Match.Entry)
                                                                        : TTextEncoding::teAnsi;
}

// Row must be below rowCount; it is not checked here. A view into FCopied lasts only until the
// next SetMatches or Clear.
std::string_view TRFCFileListModel::FileName(int Row) const
{
    const size_t R = static_cast<size_t>(Row);
    if (FCatalogue != nullptr)
        return FCatalogue->GetFileName(FMatches[R].Entry);
    return std::string_view(FCopied).substr(FCopiedRows[R].NameStart, FCopiedRows[R].TextStart - FCopiedRows[R].NameStart);
}

QString TRFCFileListModel::Shown(int Row, int Column) const
{
    if (Column == 0) {
        const std::string_view Name = FileName(Row);
        // fromRawData copies nothing, so the decoding has to finish while Name's bytes still
        // exist.
        return QFile::decodeName(QByteArray::fromRawData(Name.data(), static_cast<qsizetype>(Name.size())));
    }
    const size_t R = static_cast<size_t>(Row);
    if (FCatalogue != nullptr)
        return ToQString(FCatalogue->GetHeadLine(FMatches[R].Entry, FMatches[R].Line), LineEncoding(*FCatalogue, FMatches[R]));
    const TCopiedRow& Copied = FCopiedRows[R];
    return ToQString(std::string_view(FCopied).substr(Copied.TextStart, Copied.TextEnd - Copied.TextStart), Copied.Encoding);
}

void TRFCFileListModel::SetIndex(std::shared_ptr<const TRFCIndex> Index)
{
    if (Index == FIndex)
        return;
    FIndex = std::move(Index);
    // With no rows the last index would be for row -1, which is invalid.
    if (rowCount() != 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
}

int TRFCFileListModel::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    if (Parent.isValid())
        return 0;
    return static_cast<int>(FCatalogue != nullptr ? FMatches.size() : FCopiedRows.size());
}

int TRFCFileListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 2;
}

QVariant TRFCFileListModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() > 1)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return Shown(Index.row(), Index.column());
    if ((Role != Qt::ForegroundRole && Role != Qt::ToolTipRole) || FIndex == nullptr)
        return QVariant();
    // Looked up as rows are drawn: a refill of the list costs nothing more.
    const std::optional<uint32_t> Number = RFCNumberOfFileName(FileName(Index.row()));
    // A name that yields no number is treated like one the index does not list: the row stays
    // unmarked.
    const TRFCIndexEntry* Entry = Number ? FIndex->Find(*Number) : nullptr;
    if (Entry == nullptr || Entry->ObsoletedBy.empty())
        return QVariant();
    if (Role == Qt::ForegroundRole)
        return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QString Tip = QStringLiteral("Obsoleted by");
    for (size_t I = 0; I < Entry->ObsoletedBy.size(); ++I)
        Tip += (I == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + ToQString(DocNumberText(Entry->ObsoletedBy[I]));
    return Tip;
}

QVariant TRFCFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return QVariant();
    if (Section == 0)
        return QStringLiteral("File");
    if (Section == 1)
        return QStringLiteral("Text");
    return QVariant();
}
