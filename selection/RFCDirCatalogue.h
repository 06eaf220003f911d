// The catalogue of an RFC directory: its *.txt files in natural order, each
// with its head lines (the first non-blank lines, trimmed), kept in memory for
// one directory at a time and on disk in the directory's title cache.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/CodePage.h"

class TWordsFilter;
class TRFCDirWordIndex;

// The title cache's file name inside an RFC directory.
inline constexpr const char* CRFCDirCacheFileName = "RFCDirCache.xml";
// How many non-blank lines of a file are kept: an RFC's heading, title and
// abstract start lie within them, and no file is read further than that.
inline constexpr size_t CMaxHeadLines = 50;

// Memory of blocks of at least CLargeBlockBytes is mapped on its own and, where
// the system offers it, backed by large pages: a catalogue's tens of
// megabytes then come from the system in a few steps instead of one per
// small page, which is most of the time a new program run spends reading
// its cache. Smaller blocks come from operator new. Blocks of at least
// CPreparedRoomBytes are kept in small pages instead: on a virtual machine
// that gives its free memory back to the host, a large page taken anew
// costs the host's first touch of all of it, and hundreds of megabytes
// rarely find large pages freed a moment ago (a first scan of 93,000 files
// in a new program run took 1000-1075 ms in large pages, 660-740 ms in
// small ones).
inline constexpr size_t CLargeBlockBytes = size_t(4) << 20;
// The least block kept in small pages, and the least room
// TRFCDirCatalogue::ReserveAndPrepare prepares.
inline constexpr size_t CPreparedRoomBytes = size_t(64) << 20;
void* AllocateCatalogueBlock(size_t Bytes);
void FreeCatalogueBlock(void* Block, size_t Bytes) noexcept;

template <class T>
struct TCatalogueAllocator {
    using value_type = T;
    TCatalogueAllocator() noexcept = default;
    template <class U>
    TCatalogueAllocator(const TCatalogueAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t N) { return static_cast<T*>(AllocateCatalogueBlock(N * sizeof(T))); }
    void deallocate(T* P, size_t N) noexcept { FreeCatalogueBlock(P, N * sizeof(T)); }
    template <class U>
    bool operator==(const TCatalogueAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A thread that asks the system for the pages of the room a catalogue's
// text was given, from its end back, while the calling thread fills the
// catalogue from its start: the system's work of handing out fresh memory (most of the
// time a load of a large catalogue takes) is then done on two processors at
// once. Waits for the thread when destroyed; does nothing without a second
// processor.
class TRoomPages final {
public:
    TRoomPages() = default;
    // Prepares the whole pages of each range [first, second) in turn, each
    // from its end back.
    explicit TRoomPages(std::vector<std::pair<char*, char*>> Ranges);
    TRoomPages(const TRoomPages&) = delete;
    TRoomPages& operator=(const TRoomPages&) = delete;
    ~TRoomPages();

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// File names and head lines of one directory. Text is 8-bit text as read from
// disk; head lines contain no CR or LF.
class TRFCDirCatalogue final {
public:
    TRFCDirCatalogue();
    ~TRFCDirCatalogue();
    TRFCDirCatalogue(const TRFCDirCatalogue&) = delete;
    TRFCDirCatalogue& operator=(const TRFCDirCatalogue&) = delete;

    size_t GetCount() const { return FFileNames.size(); }
    // The file name of entry Index, without the directory.
    const std::string& GetFileName(size_t Index) const { return FFileNames[Index]; }
    size_t GetHeadLineCount(size_t Index) const { return FEntryFirstLine[Index + 1] - FEntryFirstLine[Index]; }
    // Head line Line of entry Index, as read; valid until the catalogue changes.
    std::string_view GetHeadLine(size_t Index, size_t Line) const;
    // The same line upper-cased by the code page's tables.
    std::string GetUpperHeadLine(size_t Index, size_t Line) const;
    // All head lines of entry Index, each followed by LF.
    std::string_view GetHeadText(size_t Index) const;
    // A copy of the head lines of entry Index.
    std::vector<std::string> GetHeadLines(size_t Index) const;
    // The encoding the head lines of entry Index are shown in, judged on
    // all of them together as a document is on its text (worked out on the
    // first request and kept).
    TTextEncoding GetHeadTextEncoding(size_t Index) const;
    // Makes room for the encodings of every entry: after it, until the
    // catalogue changes, GetHeadTextEncoding may be called for different
    // entries on several threads at once.
    void PrepareEncodings() const;

    // A number standing for the catalogue's entries as they are now: it
    // changes with every change of the entries or their head lines, and no
    // other state of any catalogue of the program gets the same number. So
    // what was found in the catalogue (entry and line numbers) still holds
    // while the number is the same. Once a number was given out, the
    // watchers (TRFCDirCatalogueWatch) are told before the next change and
    // before the catalogue is destroyed, on the thread that changes it.
    uint64_t GetVersion() const;

    // The directory text the catalogue was built for, exactly as passed in.
    const std::string& GetKey() const { return FKey; }
    // False while building, and after building failed part-way.
    bool IsComplete() const { return FComplete; }

    // Empties the catalogue and keys it to Directory (not complete).
    void Reset(const std::string& Directory);
    // Makes room for TextBytes bytes of head lines (their line breaks
    // included) without changing the entries.
    void Reserve(size_t TextBytes);
    // Reserve with the room kept in small pages (see CPreparedRoomBytes),
    // for one of the parts of a large scan.
    void ReserveInSmallPages(size_t TextBytes);
    // Reserve for a catalogue filled at once from its start (the title cache
    // read). Room of at least CPreparedRoomBytes is kept in small pages, and
    // the returned object prepares the pages of the text's and the line
    // starts' room from their ends back meanwhile (TRoomPages); it is kept
    // until the catalogue is filled. A large page taken anew costs more on
    // some virtual machines than the small pages it holds, one by one, when
    // the host has taken the free memory back (a 10x catalogue then loaded
    // in 350-660 ms instead of 160-210 ms). A smaller catalogue mostly finds
    // the large pages that programs gave back a moment ago, and the thread
    // would cost more than it saves.
    std::unique_ptr<TRoomPages> ReserveAndPrepare(size_t TextBytes);
    // Starts a new entry without head lines.
    void AddEntry(std::string FileName);
    // Appends a head line to the last entry; Line must hold no CR or LF.
    void AddHeadLine(std::string_view Line);
    // Appends the lines of Text to the last entry as AddHeadLine does one by
    // one, for a text whose every line ends in CR LF and holds no other CR or
    // LF (the title cache's form); false, adding nothing, for any other text.
    bool AddCrLfHeadLines(std::string_view Text);
    void SetComplete(bool Complete) { FComplete = Complete; }
    // Drops the entries from Count on (Count at most GetCount()).
    void Truncate(size_t Count);
    // Appends a copy of entry Index of Other with its head lines.
    void AddEntryFrom(const TRFCDirCatalogue& Other, size_t Index);
    // Appends every entry of Other and its files that could not be read,
    // leaving Other empty.
    void Append(TRFCDirCatalogue&& Other);
    // Appends every catalogue of Others in their order as Append does, with
    // room made once for all of them: the joined text and line starts are
    // then copied once, into memory taken once.
    void AppendAll(std::vector<TRFCDirCatalogue>& Others);
    void Swap(TRFCDirCatalogue& Other) noexcept;

    // The directory's files that could not be read when the catalogue was
    // last built or brought up to date (left out of the entries), each with
    // the system's reason.
    struct TUnreadable {
        std::string FileName;
        std::string Reason;
    };
    const std::vector<TUnreadable>& GetUnreadable() const { return FUnreadable; }
    void AddUnreadable(std::string FileName, std::string Reason);
    void ClearUnreadable() { FUnreadable.clear(); }
    // "N files could not be read: first-name (reason)", or empty when every
    // file was read.
    std::string GetUnreadableReport() const;

    // Every entry's first head line that Filter accepts, as (entry, line)
    // pairs in catalogue order; entries with no accepted line are left out.
    struct TMatch {
        size_t Entry;
        size_t Line;
        bool operator==(const TMatch&) const = default;
    };
    // Large catalogues are searched on several threads at once.
    std::vector<TMatch> FindAccepted(const TWordsFilter& Filter) const;

    // The index of the words of the head lines, in which FindAccepted looks
    // a filter's words up once it is there, with the same matches as
    // without it. PrepareWordIndex starts building it in the background, on
    // threads of its own, when the catalogue holds
    // enough text for a search through it to be felt, and does nothing
    // while it is built or being built. Any change of the catalogue first
    // stops the building and drops the index. Not at the same time as
    // another call on the catalogue.
    void PrepareWordIndex() const;
    // Builds the index now, in Parts parts, whatever the catalogue's size.
    void BuildWordIndex(size_t Parts) const;
    // Whether FindAccepted uses the index now.
    bool HasWordIndex() const;
    // Whether the index is being built in the background.
    bool IsBuildingWordIndex() const;
    // The memory the index holds (0 without one).
    size_t WordIndexBytes() const;

    // Calls Visit(I, Line) with the head line of Matches[I] for each I from
    // First to End - 1, in order. The lines of matches a few turns ahead
    // are fetched from memory meanwhile: a walk over thousands of lines
    // scattered through the catalogue waits for memory most of its time
    // otherwise.
    template <class TVisit>
    void ForEachMatchedLine(const std::vector<TMatch>& Matches, size_t First, size_t End, TVisit&& Visit) const
    {
        constexpr size_t CAhead = 8;
        for (size_t I = First; I < End; ++I) {
            if (I + 3 * CAhead < End)
                __builtin_prefetch(&FEntryFirstLine[Matches[I + 3 * CAhead].Entry]);
            if (I + 2 * CAhead < End) {
                const TMatch& Later = Matches[I + 2 * CAhead];
                __builtin_prefetch(&FLineStarts[FEntryFirstLine[Later.Entry] + Later.Line]);
            }
            if (I + CAhead < End) {
                const TMatch& Next = Matches[I + CAhead];
                const char* const Start = FText.data() + FLineStarts[FEntryFirstLine[Next.Entry] + Next.Line];
                __builtin_prefetch(Start);
                __builtin_prefetch(Start + 64);
            }
            Visit(I, GetHeadLine(Matches[I].Entry, Matches[I].Line));
        }
    }

private:
    // FindAccepted's matches among entries FirstEntry to EndEntry - 1, appended.
    void FindAcceptedIn(const TWordsFilter& Filter, size_t FirstEntry, size_t EndEntry,
                        std::vector<TMatch>& Matches) const;
    size_t LineOfOffset(size_t Offset) const;
    // FindAccepted through Index; false when no word of Filter can be
    // looked up in it.
    bool FindAcceptedByIndex(const TRFCDirWordIndex& Index, const TWordsFilter& Filter,
                             std::vector<TMatch>& Matches) const;
    // Called first by everything that changes the entries or their lines.
    void Changing()
    {
        if (FVersion.load(std::memory_order_relaxed) != 0 || FWordIndex)
            BeforeChange();
    }
    // Drops the word index and tells the watchers of the coming change.
    void BeforeChange() noexcept;
    size_t EntryOfLine(size_t Line) const;

    std::string FKey;
    bool FComplete = false;
    std::vector<std::string> FFileNames;
    // The head lines of all entries in order, each followed by LF, as read;
    // searched through the upper-case table, so no upper-cased copy is kept.
    // LF separates lines so that a filter word (which holds no byte below 33)
    // never matches across two lines.
    std::basic_string<char, std::char_traits<char>, TCatalogueAllocator<char>> FText;
    std::vector<size_t, TCatalogueAllocator<size_t>> FLineStarts{0};
    std::vector<size_t> FEntryFirstLine{0};
    // Per entry: 0 while not yet worked out, else 1 + the encoding.
    mutable std::vector<unsigned char> FEncodings;
    std::vector<TUnreadable> FUnreadable;
    // 0 while no number was given out since the last change.
    mutable std::atomic<uint64_t> FVersion{0};
    // The word index, built or being built.
    struct TWordIndexWork;
    mutable std::unique_ptr<TWordIndexWork> FWordIndex;
};

// While it exists, Changing is called with a catalogue before it changes or is
// destroyed, once after each GetVersion of it (see there): what was found in
// it can then be copied out while it is still as it was. Changing must not
// throw.
class TRFCDirCatalogueWatch final {
public:
    explicit TRFCDirCatalogueWatch(std::function<void(const TRFCDirCatalogue&)> Changing);
    ~TRFCDirCatalogueWatch();
    TRFCDirCatalogueWatch(const TRFCDirCatalogueWatch&) = delete;
    TRFCDirCatalogueWatch& operator=(const TRFCDirCatalogueWatch&) = delete;

private:
    friend class TRFCDirCatalogue;
    std::function<void(const TRFCDirCatalogue&)> FChanging;
};

// The one catalogue of the program, for Directory: returned as it is when it
// was completely built for the same text (byte for byte); otherwise rebuilt
// from the title cache when one exists (the directory's own, or the one in
// the user's cache directory that stands in for it, whichever is newer) and
// brought up to date with the directory's listing, else by scanning the
// directory; the cache is written when the entries differ from it. Entries
// that cannot be read are left out (GetUnreadable). A file at the
// directory's cache place that is no cache (no document element) or a link
// there is passed over: the directory is scanned and its cache written to
// the user's cache directory. An empty Directory gives an empty catalogue
// and touches no disk. Errors propagate; a catalogue that failed part-way is
// rebuilt on the next call. A cache that cannot be written anywhere is no
// error: the catalogue is complete, and TakeRFCDirCacheNote says so.
const TRFCDirCatalogue& GetRFCDirCatalogue(const std::string& Directory);

// GetRFCDirCatalogue for a new use of Directory (the Select RFC dialog
// opening on it): a catalogue kept for the same text is first compared with
// the directory's listing; new files are read, missing ones dropped, and the
// cache is written again when that changed the entries.
const TRFCDirCatalogue& UpdateRFCDirCatalogue(const std::string& Directory);

// What the last build or update of the program's catalogue has to tell the
// user of the title cache, once: that it could not be written anywhere
// ("The titles could not be cached: ..."), or that the file at the
// directory's cache place (a symbolic link, or a file that is no title
// cache) was passed over and where the titles are cached instead. Empty
// when there is nothing to tell or it was taken already.
std::string TakeRFCDirCacheNote();

// Forgets the program's catalogue, so the next call builds anew (for tests).
void ResetRFCDirCatalogue();
