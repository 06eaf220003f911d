// The Search RFCs window: a text, Match case, Whole word and an RFC directory;
// the lines of the directory's documents that hold the text appear while the
// search runs on worker threads, and a chosen line is opened at its hit.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/RFCTextSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class TSettings;
class TRFCIndex;
class TShellBrowseDialog;

// A hit to open: the file (a path as the file system names it), the line
// after page layout removal (from 0), the hit's place in that line in UTF-16
// units, and the search that found it.
struct TSearchHitPlace {
    std::string FileName;
    size_t Line = 0;
    int Start = 0;
    int Length = 0;
    QString FindText;
    bool MatchCase = false;
    bool WholeWord = false;
    bool InNewTab = false; // opened with Ctrl+Enter: in a new tab
};

// The rows of the result list: File, Title, Line (from 1) and Text; the Text
// column gives the hit's start and length in its line under CHitRangeRole.
class TSearchHitListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role under which the Text column gives QPoint(start, length) of the hit.
    static constexpr int CHitRangeRole = Qt::UserRole + 1;

    explicit TSearchHitListModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    struct TRow {
        int File = 0;       // index into Files()
        size_t Line = 0;    // line index from 0
        int Start = 0;      // hit start in UTF-16 units of the row's text
        int Length = 0;
        // The row's text (the line's excerpt, or the error message of an
        // unreadable file): TextSize units at TextStart of the text block
        // the row came with. A hundred thousand rows are then a few blocks,
        // not as many strings, which the memory allocator holds apart.
        int TextStart = 0;
        int TextSize = 0;
        bool Error = false;
        int LineStart = 0;  // hit start and length in UTF-16 units of the whole line
        int LineLength = 0;
        int Block = 0;      // set by Append
    };
    struct TFile {
        std::string FileName; // as in the catalogue
        QString Name;
        QString Title;
    };

    void Clear();
    // Appends the rows of one batch (already converted), with the files they
    // name and the text block of their texts.
    void Append(std::vector<TFile>&& Files, std::vector<TRow>&& Rows, QString&& Block);
    // The text of a row.
    QString Text(const TRow& Row) const;
    const TRow& Row(int Index) const { return FRows[static_cast<size_t>(Index)]; }
    const TFile& File(int Index) const { return FFiles[static_cast<size_t>(Index)]; }

private:
    std::vector<TFile> FFiles;
    std::vector<TRow> FRows;
    std::vector<QString> FBlocks;
};

// The Title column of a file with hits: the title of its entry in Index
// (the searched folder's RFC index, may be null) when its name is
// "rfcN.txt" and the index has N, else the document's title line.
QString HitFileTitle(const TSearchFileResult& Result, const TRFCIndex* Index);

// The row of Hit of Result: its excerpt as Text, with "\u2026" where the
// excerpt leaves out a part of the line, and the hit's place in Text and in
// the whole line.
TSearchHitListModel::TRow HitRow(const TSearchFileResult& Result, const TSearchHit& Hit, int File);

class TSearchRFCForm final : public QWidget {
    Q_OBJECT
public:
    // A hidden window titled "Search RFCs", its directory and placement taken
    // from Settings.
    explicit TSearchRFCForm(TSettings& Settings, QWidget* Parent = nullptr);
    // Stops a running search.
    ~TSearchRFCForm() override;
    TSearchRFCForm(const TSearchRFCForm&) = delete;
    TSearchRFCForm& operator=(const TSearchRFCForm&) = delete;

    // Shows the window (or brings it to the front) with the text selected for typing over.
    void Execute();
    // Stops a running search, clears the list and searches the directory
    // field's RFCs for the text (a blank text searches nothing); the
    // directory is stored as "RFCDirectory". Throws the catalogue's errors.
    void StartSearch();
    // Stops the running search at once; no row arrives after it.
    void StopSearch();
    bool IsSearching() const { return FSearching; }
    // The directory field's text as the file system names it.
    std::string RFCDirectory() const;
    // Opens the hit of list row Row through OpenHitRequested (nothing for an
    // error row, or with nothing connected), in a new tab with InNewTab (Ctrl+Enter).
    void OpenRow(int Row, bool InNewTab = false);

    TSearchHitListModel& Model() const { return *FModel; }

    // Parts of the window.
    QLineEdit* SearchTextEdit;
    QCheckBox* MatchCaseCheckBox;
    QCheckBox* WholeWordCheckBox;
    QLineEdit* RFCDirEdit;
    QPushButton* RFCDirButton;
    QPushButton* SearchButton;
    QPushButton* StopButton;
    QTreeView* ResultList;
    QLabel* CountLabel;
    QProgressBar* SearchProgressBar;
    TShellBrowseDialog* RFCDirBrowseDialog;

    // The most rows the list holds; hits beyond it are counted, not listed.
    static constexpr size_t CMaxRows = 100000;

signals:
    // The user chose Hit to open; the owner connects it (its slot must let
    // no exception out).
    void OpenHitRequested(const TSearchHitPlace& Hit);
    // An error of one of the window's actions, Text over Parent; with
    // nothing connected it goes to the program's reporter. The owner's slot
    // must let no exception out.
    void MessageRequested(QWidget* Parent, const QString& Text);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    template <class F>
    void Guarded(F&& Fn) noexcept;
    void RFCDirButtonClick();
    void StoreDirectory(const std::string& Directory);
    void StorePlacement();
    struct TPackage;
    // Takes a package of search Generation into the list (ignored once that search is over).
    void ReceivePackage(uint64_t Generation, TPackage& Package);
    void FinishSearch();
    // Empties the progress bar for a search of Total files.
    void SetFileTotal(size_t Total);
    void UpdateCount();

    TSettings& FSettings;
    TSearchHitListModel* FModel;
    TRFCTextSearch FSearch;
    uint64_t FGeneration = 0;
    bool FSearching = false;
    bool FStopped = false; // the last search was stopped before its end
    bool FPlaced = false;
    std::string FSearchDirectory;
    TTextQuery FQuery;
    size_t FFileCount = 0;
    size_t FHitLines = 0;
    size_t FHitFiles = 0;
};
