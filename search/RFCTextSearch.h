// The text search of a whole RFC directory: every file read on worker
// threads, the query's bytes looked for in the raw file first, and only a
// file that holds them split and normalised to place its hits in the
// document as the viewer shows it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/DocumentLines.h"
#include "platform/CodePage.h"
#include "search/TextQuery.h"

// How much of a hit's line a result keeps: an excerpt of at most
// CMaxExcerptBytes around the line's first hit, starting at most
// CExcerptLead bytes before it, at character boundaries. The lead is short
// so that the hit stands within the first columns of a result row, however
// far into a long line it lies. Lines as short as an RFC's are kept whole.
constexpr size_t CMaxExcerptBytes = 320;
constexpr size_t CExcerptLead = 32;

// One line of a document holding at least one hit; the excerpt of it is
// kept in the file's result.
struct TSearchHit {
    size_t Line = 0;         // index of the line after page layout removal, from 0
    size_t TextStart = 0;    // where the excerpt's bytes start in the result's HitText
    size_t TextSize = 0;     // how many bytes the excerpt has
    size_t Position = 0;     // byte offset of the line's first hit in the excerpt
    size_t Length = 0;       // byte length of that hit within the excerpt (a longer hit is cut at its end)
    size_t LinePosition = 0; // byte offset of the hit in the whole line
    size_t LineSize = 0;     // how many bytes the whole line has
    // The hit's start and length in the whole line in UTF-16 units (as the
    // viewer's text counts), for opening the line at it.
    size_t Utf16Position = 0;
    size_t Utf16Length = 0;
    size_t FileLine = 0;     // index of the line in the file as it is, from 0

    // Whether the excerpt leaves out a part of the line before or after it.
    bool CutBefore() const { return LinePosition > Position; }
    bool CutAfter() const { return LinePosition - Position + TextSize < LineSize; }
};

// The place of an excerpt in a line: at most CMaxExcerptBytes of Line around
// the hit at Position, as TSearchHit describes (an offset and a length in Line).
struct TExcerptRange {
    size_t Start = 0;
    size_t Size = 0;
};
TExcerptRange HitExcerpt(std::string_view Line, size_t Position, TTextEncoding Encoding);
// The same for a line of LineSize bytes of which only Part is at hand, its
// bytes from PartStart on: Part holds at least the CMaxExcerptBytes before
// the hit and the CMaxExcerptBytes + 1 from it on, as far as the line has them.
TExcerptRange HitExcerpt(std::string_view Part, size_t PartStart, size_t LineSize, size_t Position,
                         TTextEncoding Encoding);

// The title line of a document's lines (after page layout removal): the
// first line with text after the header block (the first run of lines
// with text), its blanks at both ends taken off and at most
// CMaxTitleLineBytes of it (cut before a character of Encoding); empty
// when there is none.
constexpr size_t CMaxTitleLineBytes = 200;
std::string_view DocumentTitleLine(const std::vector<std::string_view>& Lines, TTextEncoding Encoding);

// True for the name of a file that holds a folder's metadata rather than
// an RFC (the RFC index "rfc-index.txt", the errata "errata.json", the title
// cache), in any letter case: the search leaves such files out.
bool IsRFCDirMetadataName(std::string_view Name);
// Names without those of metadata files, in their order.
std::vector<std::string> WithoutMetadataNames(std::vector<std::string> Names);

// How many UTF-16 units the text Bytes in Encoding has once converted.
size_t Utf16Units(std::string_view Bytes, TTextEncoding Encoding);

// What the search found in one file: its hit lines, or why it could not be read.
struct TSearchFileResult {
    size_t Index = 0;      // position of the file in the searched list
    std::string FileName;  // as given in the list
    TTextEncoding Encoding = TTextEncoding::teAnsi;
    std::vector<TSearchHit> Hits;
    // The excerpts of all hit lines one after the other (one block per file,
    // not one per line: results are made on one thread and dropped on another).
    std::string HitText;
    std::string Error;     // empty, or "Cannot read file ..." (no hits then)
    // The document's title line (DocumentTitleLine) when it has hits.
    std::string Title;
    // What the search's finisher (TRFCTextSearch::TFinishFunc) made of the
    // hits on the worker that found them, and how many hits it took in (the
    // finisher may drop Hits and HitText then); empty and 0 without one.
    std::string Formatted;
    size_t FormattedHits = 0;

    bool IsError() const { return !Error.empty(); }
    // The bytes of a hit's excerpt (the whole line when it is short).
    std::string_view LineText(const TSearchHit& Hit) const
    {
        return std::string_view(HitText).substr(Hit.TextStart, Hit.TextSize);
    }
};

// Puts into Result the hit lines of the document read from Bytes (a whole
// file, its encoding decided as when the file is opened), in line order,
// each as its excerpt, and the encoding.
void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result);

// The lists a search of one document after another keeps (their room is used again).
struct TDocumentSearchLists {
    TDocumentLineViews Lines;
    std::vector<TLinesMatch> Matches;
};

// The same, with the lists of the caller's.
void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result,
                         TDocumentSearchLists& Lists);

// The hits of one document as the search finds them, before any record of
// them is made: the document's lines after page layout removal (views of
// Text), each line that holds a hit with its first hit, in line order, and
// the encoding. Views of the lists it was found with.
struct TDocumentHits {
    std::string_view Text;
    const std::vector<std::string_view>& Lines;
    const std::vector<TLinesMatch>& Matches;
    TTextEncoding Encoding = TTextEncoding::teAnsi;
};

// The hits of the document read from Bytes (a whole file), found with the
// lists of the caller's: what SearchDocumentBytes makes its records of.
TDocumentHits FindDocumentHits(std::string_view Bytes, const TQueryMatcher& Matcher, TDocumentSearchLists& Lists);

// The file's own lines of places in a document's text (TSearchHit::FileLine),
// asked for in growing order: the line ends before a place (CR LF, LF, a
// lone CR) counted once, from the last place asked for on.
class TFileLineCounter final {
public:
    explicit TFileLineCounter(std::string_view Text);
    // The index from 0 of the file line that holds the byte at Offset (an
    // Offset no smaller than the last one asked for).
    size_t LineAt(size_t Offset);

private:
    std::string_view FText;
    size_t FNextCr;       // the first CR at or after FCounted
    size_t FCounted = 0;  // the bytes before this were counted
    size_t FLine = 0;     // the line ends among them
};

// The hit lines of a result as text, each as FILE:LINE:TEXT and LF (LINE
// from 1, the file's own line with FileLines, else the line after page
// layout removal; TEXT the hit's excerpt, marked "..." where it leaves out
// a part of the line), appended to Out.
void AppendHitLines(const TSearchFileResult& Result, bool FileLines, std::string& Out);
// The same for the hits of a document of the file Name, as they were found:
// the same lines as those of the records SearchDocumentBytes would make.
void AppendHitLines(std::string_view Name, const TDocumentHits& Hits, bool FileLines, std::string& Out);

// How much of a file the search reads at a time while it looks for the
// query's bytes in it: small enough that a piece is still in the
// processor's cache when it is tested after its read.
constexpr size_t CReadPieceBytes = size_t(128) << 10;

// The largest file the search reads whole (a hundred times the largest
// RFC): a larger one is searched block by block (SearchFileInBlocks), so
// that the memory of a search stays bounded whatever the folder holds.
constexpr uint64_t CMaxSearchFileBytes = uint64_t(256) << 20;

// Reads the whole regular file Path into Bytes (its old content dropped);
// the file is opened without waiting, so a FIFO or device does not block.
// Returns an empty text on success, else the message "Cannot read file ..."
// (a file larger than CMaxSearchFileBytes is not read: "... The file is
// larger than 256 MiB.").
std::string ReadSearchFile(const std::string& Path, std::string& Bytes);

// Searches the files of one file list; one search at a time per object.
class TRFCTextSearch final {
public:
    // Results of files done since the last call, in list order (files without
    // hits and without error give none), and how many files of the list are
    // done (all of them on the last call).
    using TBatchFunc = std::function<void(std::vector<TSearchFileResult>&& Results, size_t FilesDone)>;
    // Called on the worker thread for each result with hits before it is
    // handed over, several at a time: a receiver that only writes the hits
    // out turns them into its text there, in parallel, and drops the rest
    // (it must not throw).
    using TFinishFunc = std::function<void(TSearchFileResult& Result)>;
    // Called on the worker thread for each document read whole that holds
    // hits, instead of making their records (so the result has no Hits,
    // HitText nor Title): a receiver that only writes the hits out puts
    // its text into the result's Formatted and FormattedHits (how many
    // hits it took in: a result with hits has at least one). Its Index,
    // FileName and Encoding are set. A file searched in blocks gets its
    // records, and the finisher, as without a writer. It must not throw.
    using TWriteFunc = std::function<void(const TDocumentHits& Hits, TSearchFileResult& Result)>;

    TRFCTextSearch() = default;
    // Stops a running search.
    ~TRFCTextSearch();
    TRFCTextSearch(const TRFCTextSearch&) = delete;
    TRFCTextSearch& operator=(const TRFCTextSearch&) = delete;

    // Stops a running search, then searches the files FileNames of Directory
    // for Query on Threads worker threads (0: one per usable processor) and returns
    // at once. OnBatch is called on a worker thread, never two calls at a
    // time, in list order; it must not start or stop this search. A blank
    // query searches nothing: no call at all. A file that cannot be read
    // gives an error result and the search goes on.
    void Start(std::string Directory, std::vector<std::string> FileNames, TTextQuery Query, TBatchFunc OnBatch,
               unsigned Threads = 0);
    // Waits until the running search has searched every file (or was stopped).
    void Wait();
    // Stops the running search: the files being read are left unfinished and
    // no call of OnBatch starts after Stop returns.
    void Stop();
    // True from Start until every file is done or the search is stopped.
    bool IsRunning() const;
    // The most bytes of files the workers of the last search held in memory
    // at once (known once Wait or Stop has returned).
    size_t PeakHeldBytes() const { return FPeakHeldBytes; }
    // Files larger than WholeFileBytes (CMaxSearchFileBytes unless set) are
    // searched in blocks of BlockBytes; for the searches started after.
    void SetLargeFiles(uint64_t WholeFileBytes, size_t BlockBytes);
    // The finisher of the results of the searches started after (none: empty).
    void SetFinisher(TFinishFunc Finish) { FFinish = std::move(Finish); }
    // The writer of the searches started after (none: empty).
    void SetWriter(TWriteFunc Write) { FWrite = std::move(Write); }
    // Whether the workers of the searches started after open and close
    // their files in tables of open files of their own (copies of the
    // process's, made as they start, dropped as they end), so that they do
    // not wait for each other on the process's one table: for a caller whose
    // calls on the workers open no file that must outlive them, and that
    // closes no file the workers' copies would keep open meanwhile.
    void SetOwnFileTables(bool Own) { FOwnFileTables = Own; }

private:
    struct TRun;
    static void Work(TRun& Run);
    static void Deliver(TRun& Run, size_t Index, TSearchFileResult* Result);
    static void HandOver(TRun& Run);

    std::shared_ptr<TRun> FRun;
    std::vector<std::thread> FWorkers;
    size_t FPeakHeldBytes = 0;
    uint64_t FWholeFileBytes = CMaxSearchFileBytes;
    size_t FBlockBytes = 0; // 0: CSearchBlockBytes
    TFinishFunc FFinish;
    TWriteFunc FWrite;
    bool FOwnFileTables = false;
};

// Searches every file of FileNames in Directory on all processors and
// returns when done; Sink receives each batch as TRFCTextSearch gives it
// (each result with hits given to Write or Finish first, on its worker, as
// TRFCTextSearch::SetWriter and SetFinisher tell, if set).
void SearchRFCFiles(const std::string& Directory, std::vector<std::string> FileNames, const TTextQuery& Query,
                    const TRFCTextSearch::TBatchFunc& Sink, unsigned Threads = 0,
                    const TRFCTextSearch::TFinishFunc& Finish = {}, const TRFCTextSearch::TWriteFunc& Write = {});

// Files of a folder in which no hit of a query can lie, found while the
// folder is still being listed (a search in the listing's natural order
// cannot start before it ends): the names listed so far are read on
// threads of their own, each file's raw bytes tested as the search tests
// them first. A file read whole without error in whose bytes the query
// cannot lie is hit-free: the search would give no result for it. Any
// other (a hit may lie in it, it could not be read, it is far larger than
// an RFC) is left to the search.
class TNoHitPreCheck final {
public:
    // Threads: 0 for one fewer than the usable processors (the lister keeps
    // one; none on a single processor). A blank query checks nothing.
    TNoHitPreCheck(std::string Directory, TTextQuery Query, unsigned Threads = 0);
    ~TNoHitPreCheck();
    TNoHitPreCheck(const TNoHitPreCheck&) = delete;
    TNoHitPreCheck& operator=(const TNoHitPreCheck&) = delete;

    // Names of files of the folder just listed: checked in that order, as
    // the threads come to them.
    void Add(std::span<const std::string> Names);
    // Stops checking (the files being read are finished; names not come to
    // stay unchecked, unless AllNames: then every name given is checked
    // first) and returns the names found hit-free, in no order.
    std::vector<std::string> Finish(bool AllNames = false);

private:
    struct TState;
    static void Check(TState& State, std::vector<std::string>& HitFree);

    std::unique_ptr<TState> FState;
    std::vector<std::thread> FThreads;
};
