// The rows of the Select RFC dialog's file list: a file name and the head
// line that matched, decoded once when the rows are set. A row whose RFC
// the RFC index lists as obsoleted is drawn in the palette's disabled text
// colour, with the tooltip "Obsoleted by RFC a, RFC b".
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "platform/CodePage.h"

#include <memory>
#include <string>
#include <vector>

class TRFCIndex;

class TRFCFileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // One row as bytes: the file name as the file system gives it and the
    // head line as read from the file.
    struct TRow {
        std::string FileName;
        std::string Text;
        TTextEncoding Encoding;
    };

    explicit TRFCFileListModel(QObject* Parent = nullptr);

    // Replaces all rows (an empty vector clears the list).
    void SetRows(std::vector<TRow> Rows);
    void Clear() { SetRows({}); }
    // The index whose obsoleted RFCs are marked (null: none is).
    void SetIndex(std::shared_ptr<const TRFCIndex> Index);
    // The file name of Row, as bytes.
    const std::string& FileName(int Row) const { return FFileNames[static_cast<size_t>(Row)]; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> FFileNames;
    // Per row its file name and its text, decoded.
    std::vector<QString> FShown;
    std::shared_ptr<const TRFCIndex> FIndex;
};
