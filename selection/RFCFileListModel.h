// The rows of the Select RFC dialog's file list: a file name and the head
// line that matched, kept as the catalogue's matches (entry and line) and
// decoded only when a row is shown (a list of tens of thousands of rows
// shows a few dozen of them). A row whose RFC the RFC index lists as
// obsoleted is drawn in the palette's disabled text colour, with the
// tooltip "Obsoleted by RFC a, RFC b".
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "platform/CodePage.h"
#include "selection/RFCDirCatalogue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRFCIndex;

class TRFCFileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRFCFileListModel(QObject* Parent = nullptr);

    // Replaces all rows by Matches of Catalogue, in their order. Before the
    // catalogue changes or goes away, the rows' texts are copied out of it:
    // the list goes on showing what it showed.
    void SetMatches(const TRFCDirCatalogue& Catalogue, std::vector<TRFCDirCatalogue::TMatch> Matches);
    void Clear();
    // The index whose obsoleted RFCs are marked (null: none is).
    void SetIndex(std::shared_ptr<const TRFCIndex> Index);
    // The file name of Row, as bytes.
    std::string_view FileName(int Row) const;
    // The text of column Column (0 file name, 1 head line) of Row, as shown.
    QString Shown(int Row, int Column) const;
    // The encoding the head line of Match is shown in: the entry's, when
    // the line holds bytes above 127.
    static TTextEncoding LineEncoding(const TRFCDirCatalogue& Catalogue, const TRFCDirCatalogue::TMatch& Match);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    // Copies the rows' texts out of the catalogue, which is about to change.
    void CopyRows() noexcept;

    // The rows, while they come from the catalogue.
    const TRFCDirCatalogue* FCatalogue = nullptr;
    std::vector<TRFCDirCatalogue::TMatch> FMatches;
    // The rows' texts once copied: per row the file name and the line,
    // one after the other in FCopied.
    struct TCopiedRow {
        size_t NameStart;
        size_t TextStart;
        size_t TextEnd;
        TTextEncoding Encoding;
    };
    std::string FCopied;
    std::vector<TCopiedRow> FCopiedRows;
    std::shared_ptr<const TRFCIndex> FIndex;
    TRFCDirCatalogueWatch FWatch;
};
