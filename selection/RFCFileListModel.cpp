#include "selection/RFCFileListModel.h"

#include <QFile>

#include "platform/QtText.h"

TRFCFileListModel::TRFCFileListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TRFCFileListModel::SetRows(std::vector<TRow> Rows)
{
    beginResetModel();
    FFileNames.clear();
    FFileNames.reserve(Rows.size());
    FShown.clear();
    FShown.reserve(Rows.size() * 2);
    for (TRow& Row : Rows) {
        FShown.push_back(QFile::decodeName(QByteArray::fromRawData(Row.FileName.data(), static_cast<qsizetype>(Row.FileName.size()))));
        FShown.push_back(ToQString(Row.Text, Row.Encoding));
        FFileNames.push_back(std::move(Row.FileName));
    }
    endResetModel();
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
    if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= rowCount() || Index.column() > 1)
        return QVariant();
    return FShown[static_cast<size_t>(Index.row()) * 2 + static_cast<size_t>(Index.column())];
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
