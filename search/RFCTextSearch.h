// The text search of a whole RFC directory: every file read on worker
// threads, the query's bytes looked for in the raw file first, and only a
// file that holds them split and normalised to place its hits in the
// document as the viewer shows it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/DocumentLines.h"
#include "platform/CodePage.h"
#include "search/TextQuery.h"

// One line of a document holding at least one hit; its text is kept in the
// file's result.
struct TSearchHit {
    size_t Line = 0;       // index of the line after page layout removal, from 0
    size_t TextStart = 0;  // where the line's bytes start in the result's HitText
    size_t TextSize = 0;   // how many bytes the line has
    size_t Position = 0;   // byte offset of the line's first hit in the line
    size_t Length = 0;     // byte length of that hit
};

// What the search found in one file: its hit lines, or why it could not be read.
struct TSearchFileResult {
    size_t Index = 0;      // position of the file in the searched list
    std::string FileName;  // as given in the list
    TTextEncoding Encoding = TTextEncoding::teAnsi;
    std::vector<TSearchHit> Hits;
    // The bytes of all hit lines one after the other (one block per file, not
    // one per line: results are made on one thread and dropped on another).
    std::string HitText;
    std::string Error;     // empty, or "Cannot read file ..." (no hits then)

    bool IsError() const { return !Error.empty(); }
    // The bytes of a hit's line.
    std::string_view LineText(const TSearchHit& Hit) const
    {
        return std::string_view(HitText).substr(Hit.TextStart, Hit.TextSize);
    }
};

// Puts into Result the hit lines of the document read from Bytes (a whole
// file, its encoding decided as when the file is opened), in line order, and
// the encoding.
void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result);

// The lists a search of one document after another keeps (their room is used again).
struct TDocumentSearchLists {
    TDocumentLineViews Lines;
    std::vector<TLinesMatch> Matches;
};

// The same, with the lists of the caller's.
void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result,
                         TDocumentSearchLists& Lists);

// How much of a file the search reads at a time while it looks for the
// query's bytes in it: small enough that a piece is still in the
// processor's cache when it is tested after its read.
constexpr size_t CReadPieceBytes = size_t(128) << 10;

// Reads the whole regular file Path into Bytes (its old content dropped);
// the file is opened without waiting, so a FIFO or device does not block.
// Returns an empty text on success, else the message "Cannot read file ...".
std::string ReadSearchFile(const std::string& Path, std::string& Bytes);

// Searches the files of one file list; one search at a time per object.
class TRFCTextSearch final {
public:
    // Results of files done since the last call, in list order (files without
    // hits and without error give none), and how many files of the list are
    // done (all of them on the last call).
    using TBatchFunc = std::function<void(std::vector<TSearchFileResult>&& Results, size_t FilesDone)>;

    TRFCTextSearch() = default;
    // Stops a running search.
    ~TRFCTextSearch();
    TRFCTextSearch(const TRFCTextSearch&) = delete;
    TRFCTextSearch& operator=(const TRFCTextSearch&) = delete;

    // Stops a running search, then searches the files FileNames of Directory
    // for Query on Threads worker threads (0: one per processor) and returns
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

private:
    struct TRun;
    static void Work(TRun& Run);
    static void Deliver(TRun& Run, size_t Index, TSearchFileResult* Result);
    static void HandOver(TRun& Run);

    std::shared_ptr<TRun> FRun;
    std::vector<std::thread> FWorkers;
};

// Searches every file of FileNames in Directory on all processors and
// returns when done; Sink receives each batch as TRFCTextSearch gives it.
void SearchRFCFiles(const std::string& Directory, std::vector<std::string> FileNames, const TTextQuery& Query,
                    const TRFCTextSearch::TBatchFunc& Sink, unsigned Threads = 0);
