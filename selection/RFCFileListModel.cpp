/*
 * Serves a table view with decoded file names and matched lines, and greys the rows of obsoleted
 * RFCs. SetRows decodes the texts once into one flat array with two cells per row, and keeps the
 * raw names beside it for callers and for finding RFC numbers. Texts then come straight from that
 * array, while colour and tooltip are worked out at each request from the index last given to
 * SetIndex.
 */
#include "selection/RFCFileListModel.h"

#include <QBrush>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include "platform/QtText.h"
#include "rfcindex/RFCIndex.h"

TRFCFileListModel::TRFCFileListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TRFCFileListModel::SetRows(std::vector<TRow> Rows)
{
    beginResetModel();
    FFileNames.clear();
    FFileNames.reserve(Rows.size());
    FShown.clear();
    FShown.reserve(Rows.size() * 2);
    for (TRow& Row : Rows) {
        // fromRawData borrows the name's bytes without copying them, so the decoding has to be
        // finished before the name is moved away below.
        FShown.push_back(QFile::decodeName(QByteArray::fromRawData(Row.FileName.data(), static_cast<qsizetype>(Row.FileName.size()))));
        FShown.push_back(ToQString(Row.Text, Row.Encoding));
        FFileNames.push_back(std::move(Row.FileName));
    }
    endResetModel();
}

void TRFCFileListModel::SetIndex(std::shared_ptr<const TRFCIndex> Index)
{
    if (Index == FIndex)
        return;
    FIndex = std::move(Index);
    // An empty list has no last row to name, so nothing is signalled. Otherwise only colour and
    // tooltip are refreshed, as the texts do not depend on the index.
    if (!FFileNames.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
}

int TRFCFileListModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FFileNames.size());
}

int TRFCFileListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 2;
}

QVariant TRFCFileListModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() > 1)
        return QVariant();
    // Cells lie row by row: row 3, column 1 is element 3 * 2 + 1 = 7.
    if (Role == Qt::DisplayRole)
        return FShown[static_cast<size_t>(Index.row()) * 2 + static_cast<size_t>(Index.column())];
    if ((Role != Qt::ForegroundRole && Role != Qt::ToolTipRole) || FIndex == nullptr)
        return QVariant();
    // Looked up as rows are drawn: a refill of the list costs nothing more.
    const std::optional<uint32_t> Number = RFCNumberOfFileName(FFileNames[static_cast<size_t>(Index.row())]);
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
