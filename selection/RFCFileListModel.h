// The rows of the Select RFC dialog's file list: a file name and the head
// line that matched, kept as bytes and decoded when a row is shown (a list
// of tens of thousands of rows shows a few dozen of them). A row whose RFC
// the RFC index lists as obsoleted is drawn in the palette's disabled text
// colour, with the tooltip "Obsoleted by RFC a, RFC b".
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

    // Rows built in parts (on several threads at once, one part each): a
    // part keeps its rows' bytes in one text block.
    struct TRowBytes {
        uint32_t NameStart;
        uint32_t NameSize;
        uint32_t TextStart;
        uint32_t TextSize;
        TTextEncoding Encoding;
    };
    struct TRowPart {
        std::string Bytes;
        std::vector<TRowBytes> Rows;
        // Appends a row.
        void Add(std::string_view FileName, std::string_view Text, TTextEncoding Encoding);
    };
    // Replaces all rows by those of Parts, part after part.
    void SetRowParts(std::vector<TRowPart> Parts);
    // The index whose obsoleted RFCs are marked (null: none is).
    void SetIndex(std::shared_ptr<const TRFCIndex> Index);
    // The file name of Row, as bytes.
    std::string_view FileName(int Row) const;
    // The text of column Column (0 file name, 1 head line) of Row, as shown.
    QString Shown(int Row, int Column) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    const TRowPart& PartOf(int Row, const TRowBytes*& Bytes) const;

    std::vector<TRowPart> FParts;
    // Per part the first row after it.
    std::vector<size_t> FPartEnds;
    std::shared_ptr<const TRFCIndex> FIndex;
};
