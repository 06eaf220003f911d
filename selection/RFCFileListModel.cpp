#include "selection/RFCFileListModel.h"

#include <QBrush>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

#include "platform/QtText.h"
#include "rfcindex/RFCIndex.h"

TRFCFileListModel::TRFCFileListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TRFCFileListModel::TRowPart::Add(std::string_view FileName, std::string_view Text, TTextEncoding Encoding)
{
    const auto At = static_cast<uint32_t>(Bytes.size());
    Bytes.append(FileName);
    Bytes.append(Text);
    Rows.push_back({At, static_cast<uint32_t>(FileName.size()), At + static_cast<uint32_t>(FileName.size()),
                    static_cast<uint32_t>(Text.size()), Encoding});
}

void TRFCFileListModel::SetRows(std::vector<TRow> Rows)
{
    TRowPart Part;
    for (const TRow& Row : Rows)
        Part.Add(Row.FileName, Row.Text, Row.Encoding);
    std::vector<TRowPart> Parts;
    Parts.push_back(std::move(Part));
    SetRowParts(std::move(Parts));
}

void TRFCFileListModel::SetRowParts(std::vector<TRowPart> Parts)
{
    beginResetModel();
    FParts = std::move(Parts);
    FPartEnds.clear();
    size_t End = 0;
    for (const TRowPart& Part : FParts)
        FPartEnds.push_back(End += Part.Rows.size());
    endResetModel();
}

const TRFCFileListModel::TRowPart& TRFCFileListModel::PartOf(int Row, const TRowBytes*& Bytes) const
{
    const size_t R = static_cast<size_t>(Row);
    const size_t P = static_cast<size_t>(std::upper_bound(FPartEnds.begin(), FPartEnds.end(), R) - FPartEnds.begin());
    const size_t First = P == 0 ? 0 : FPartEnds[P - 1];
    Bytes = &FParts[P].Rows[R - First];
    return FParts[P];
}

std::string_view TRFCFileListModel::FileName(int Row) const
{
    const TRowBytes* Bytes = nullptr;
    const TRowPart& Part = PartOf(Row, Bytes);
    return std::string_view(Part.Bytes).substr(Bytes->NameStart, Bytes->NameSize);
}

QString TRFCFileListModel::Shown(int Row, int Column) const
{
    const TRowBytes* Bytes = nullptr;
    const TRowPart& Part = PartOf(Row, Bytes);
    if (Column == 0)
        return QFile::decodeName(QByteArray::fromRawData(Part.Bytes.data() + Bytes->NameStart,
                                                         static_cast<qsizetype>(Bytes->NameSize)));
    return ToQString(std::string_view(Part.Bytes).substr(Bytes->TextStart, Bytes->TextSize), Bytes->Encoding);
}

void TRFCFileListModel::SetIndex(std::shared_ptr<const TRFCIndex> Index)
{
    if (Index == FIndex)
        return;
    FIndex = std::move(Index);
    if (rowCount() != 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
}

int TRFCFileListModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() || FPartEnds.empty() ? 0 : static_cast<int>(FPartEnds.back());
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
