// The catalogue's scanner: the head lines of an RFC file, the listing of a
// directory, and the program's one catalogue built from them or from the
// title cache.
#include "selection/RFCDirScanner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <utility>

#include "platform/AsciiClasses.h"
#include "platform/Exceptions.h"
#include "platform/Guards.h"
#include "platform/Parallel.h"
#include "platform/Streams.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirCatalogue.h"

namespace {

bool IsBlankByte(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}

// How many bytes of a file are read at a time; an RFC's head lines usually
// lie within the first block.
constexpr size_t CReadBlock = 8192;

// Keeps [Begin, End) as a head line of the last entry, cut at byte 26,
// trimmed and without CRs, if it is not blank; false once byte 26 ended the
// text.
bool TakeLine(const char* Begin, const char* End, std::string& Cleaned, size_t& Kept, TRFCDirCatalogue& Catalogue)
{
    bool Ended = false;
    if (const void* Eof = std::memchr(Begin, 26, static_cast<size_t>(End - Begin))) {
        End = static_cast<const char*>(Eof);
        Ended = true;
    }
    while (Begin < End && IsBlankByte(*Begin))
        ++Begin;
    while (End > Begin && IsBlankByte(End[-1]))
        --End;
    if (Begin < End) {
        std::string_view Line(Begin, static_cast<size_t>(End - Begin));
        if (Line.find('\r') != std::string_view::npos) {
            Cleaned.clear();
            for (char C : Line)
                if (C != '\r')
                    Cleaned.push_back(C);
            Line = Cleaned;
        }
        Catalogue.AddHeadLine(Line);
        ++Kept;
    }
    return !Ended;
}

bool EndsWithTxt(const char* Name)
{
    const size_t N = std::strlen(Name);
    return N >= 4 && std::memcmp(Name + N - 4, ".txt", 4) == 0;
}

int ReadHeadLinesOf(int Handle, int Error, TRFCDirCatalogue& Catalogue);

// Adds entry Name of Directory to Catalogue with its head lines; a file that
// cannot be read is left out and noted, one that is no regular file is left
// out. True when the entry was added. DirectoryHandle, when not -1, is
// Directory open, where Name is then opened.
bool AddFile(const std::string& Directory, int DirectoryHandle, const std::string& Name, TRFCDirCatalogue& Catalogue)
{
    Catalogue.AddEntry(Name);
    const int Error = DirectoryHandle < 0 ? TryReadHeadLines(Directory + "/" + Name, Catalogue) : [&] {
        int OpenError = 0;
        const int Handle = OpenRegularFileAt(DirectoryHandle, Name, OpenError);
        return ReadHeadLinesOf(Handle, OpenError, Catalogue);
    }();
    if (Error == 0)
        return true;
    Catalogue.Truncate(Catalogue.GetCount() - 1);
    if (Error > 0)
        Catalogue.AddUnreadable(Name, std::strerror(Error));
    return false;
}

// The names ListRFCDirNames gives, in the directory's own order; OnListed
// (if set) gets them as they come, as ListRFCDirNames tells.
std::vector<std::string> ListTxtNames(const std::string& Directory, const TListedFunc& OnListed = {})
{
    std::vector<std::string> Names;
    DIR* const Dir = ::opendir(Directory.c_str());
    if (Dir == nullptr)
        return Names;
    const std::unique_ptr<DIR, int (*)(DIR*)> Guard(Dir, ::closedir);
    while (const dirent* Item = ::readdir(Dir)) {
        if (!EndsWithTxt(Item->d_name))
            continue;
        if (Item->d_type != DT_REG) {
            if (Item->d_type != DT_LNK && Item->d_type != DT_UNKNOWN)
                continue;
            struct stat St;
            if (::fstatat(::dirfd(Dir), Item->d_name, &St, 0) == 0 && !S_ISREG(St.st_mode))
                continue;
        }
        Names.emplace_back(Item->d_name);
        if (OnListed && Names.size() % CListedStep == 0)
            OnListed(std::span<const std::string>(Names).last(CListedStep));
    }
    if (OnListed && Names.size() % CListedStep != 0)
        OnListed(std::span<const std::string>(Names).last(Names.size() % CListedStep));
    return Names;
}

// The fewest files a part of a scan reads: below it a thread costs more to
// start than it saves.
constexpr size_t CFilesPerPart = 256;
// Bytes of head lines a file gives at most, mostly: an RFC's head lines
// take 2 to 3 KB.
constexpr size_t CTypicalHeadBytes = 4096;

// How many parts the files after part 0 are split into per thread besides
// the first: a thread the system starts late (or that shares a processor for
// a while) then leaves a small part to the others, not its whole share.
constexpr size_t CPartsPerThread = 4;

// The first file of each part of a scan of Count files on Threads threads,
// and Count after the last: part 0 a thread's share (it is read into the
// catalogue itself, so it is never copied), the rest in smaller parts that
// the threads take as they get free.
std::vector<size_t> PartBounds(size_t Count, size_t Threads)
{
    std::vector<size_t> Bounds{0};
    if (Threads > 1) {
        const size_t First = Count / Threads;
        const size_t Rest = Count - First;
        const size_t Parts = std::max<size_t>(1, std::min((Threads - 1) * CPartsPerThread, Rest / CFilesPerPart));
        for (size_t P = 0; P < Parts; ++P)
            Bounds.push_back(First + Rest * P / Parts);
    }
    Bounds.push_back(Count);
    return Bounds;
}

// Adds the files Names of Directory to Catalogue in their order, as AddFile
// does one by one: the files are read in parts on as many threads as there
// are processors, each part into a catalogue of its own, which are then
// appended in their order. The threads take the parts in turn as they get
// free (one thread per part would share the processors, and the largest
// part, part 0, would end alone, long after the others).
void AddFiles(const std::string& Directory, const std::vector<std::string>& Names, TRFCDirCatalogue& Catalogue)
{
    const size_t Threads = std::min<size_t>(UsableProcessors(), Names.size() / CFilesPerPart + 1);
    const std::vector<size_t> Bounds = PartBounds(Names.size(), Threads);
    const size_t Parts = Bounds.size() - 1;
    // Room for every file's usual head lines, so that part 0, read into
    // Catalogue itself, never moves its text to grow, and the others are
    // appended to it in place (room never written costs no memory).
    Catalogue.Reserve(Names.size() * CTypicalHeadBytes);
    // The parts of a scan whose catalogue is kept in small pages are too (a
    // part's few tens of megabytes would be as costly in large pages taken
    // anew).
    const bool SmallPages = Names.size() * CTypicalHeadBytes >= CPreparedRoomBytes;
    std::vector<TRFCDirCatalogue> PartCatalogues(Parts);
    // The files are opened by their names in the directory opened once (the
    // path to it is looked up once, not for every file).
    const int DirectoryHandle = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const THandleGuard DirectoryGuard(DirectoryHandle);
    std::atomic<size_t> NextPart{0};
    RunInParts(Threads, [&](size_t) {
        for (size_t Part = NextPart++; Part < Parts; Part = NextPart++) {
            TRFCDirCatalogue& Into = Part == 0 ? Catalogue : PartCatalogues[Part];
            const size_t First = Bounds[Part];
            const size_t End = Bounds[Part + 1];
            if (Part != 0) {
                Into.Reset(Catalogue.GetKey());
                if (SmallPages)
                    Into.ReserveInSmallPages((End - First) * CTypicalHeadBytes);
                else
                    Into.Reserve((End - First) * CTypicalHeadBytes);
            }
            for (size_t I = First; I < End; ++I)
                AddFile(Directory, DirectoryHandle, Names[I], Into);
        }
    });
    // Part 0 was read into Catalogue itself, and its catalogue stays empty.
    Catalogue.AppendAll(PartCatalogues);
}

// Appends to Keys the key of Name in natural order: bytes whose plain
// (unsigned) order is NaturalNameLess's up to names equal that way. Each
// run of digits becomes '0', the count of its digits without leading zeros
// (one byte below 255, else 255 and four bytes, high first), then those
// digits; other bytes stay as they are. A run meets another run at its
// '0', and a byte that is no digit as any digit does, on the same side of it.
void AppendNaturalKey(std::string_view Name, std::string& Keys)
{
    size_t I = 0;
    while (I < Name.size()) {
        if (!IsAsciiDigit(Name[I])) {
            Keys += Name[I++];
            continue;
        }
        while (I < Name.size() && Name[I] == '0')
            ++I;
        size_t End = I;
        while (End < Name.size() && IsAsciiDigit(Name[End]))
            ++End;
        const size_t Digits = End - I;
        Keys += '0';
        if (Digits < 255) {
            Keys += static_cast<char>(Digits);
        } else {
            Keys += static_cast<char>(255);
            for (int Shift = 24; Shift >= 0; Shift -= 8)
                Keys += static_cast<char>((static_cast<uint32_t>(Digits) >> Shift) & 0xFF);
        }
        Keys.append(Name.substr(I, End - I));
        I = End;
    }
}

// Eight bytes of Key from At on (zeros past its end) as a number whose
// order is that of the bytes.
uint64_t KeyWord(std::string_view Key, size_t At)
{
    uint64_t Word = 0;
    for (size_t K = 0; K < 8; ++K)
        Word = Word << 8 | (At + K < Key.size() ? static_cast<unsigned char>(Key[At + K]) : 0u);
    return Word;
}

// Sorts Names as NaturalNameLess orders them: by keys made once per name
// (comparing keys is a byte comparison, where NaturalNameLess parses the
// digit runs of both names at every comparison; their first sixteen bytes
// are kept as two numbers, which tell most pairs apart), ties by the names' bytes.
void SortNaturally(std::vector<std::string>& Names)
{
    std::string Keys;
    size_t Bytes = 0;
    for (const std::string& Name : Names)
        Bytes += Name.size() + 8;
    Keys.reserve(Bytes);
    struct TKeyed {
        uint64_t High;
        uint64_t Low;
        size_t Start;
        size_t Size;
        size_t Index;
    };
    std::vector<TKeyed> Keyed;
    Keyed.reserve(Names.size());
    for (size_t I = 0; I < Names.size(); ++I) {
        const size_t Start = Keys.size();
        AppendNaturalKey(Names[I], Keys);
        const std::string_view Key = std::string_view(Keys).substr(Start);
        Keyed.push_back({KeyWord(Key, 0), KeyWord(Key, 8), Start, Key.size(), I});
    }
    const std::string_view All(Keys);
    std::sort(Keyed.begin(), Keyed.end(), [&](const TKeyed& A, const TKeyed& B) {
        if (A.High != B.High)
            return A.High < B.High;
        if (A.Low != B.Low)
            return A.Low < B.Low;
        // (Zeros past a key's end: a shorter key ties here with a longer one
        // that has zero bytes there, which the whole keys tell apart.)
        const int Order = All.substr(A.Start, A.Size).compare(All.substr(B.Start, B.Size));
        return Order != 0 ? Order < 0 : Names[A.Index] < Names[B.Index];
    });
    std::vector<std::string> Sorted;
    Sorted.reserve(Names.size());
    for (const TKeyed& K : Keyed)
        Sorted.push_back(std::move(Names[K.Index]));
    Names = std::move(Sorted);
}

// A set of names for look-ups only, in one block: open addressing over
// views of names that outlive the set, at most half full (a new program
// run checks ten thousands of names against its cache; a node per name
// cost more than the look-ups).
class TNameSet final {
public:
    explicit TNameSet(size_t Count)
    {
        size_t Slots = 16;
        while (Slots / 2 < Count)
            Slots *= 2;
        FSlots.resize(Slots);
    }
    void Insert(std::string_view Name)
    {
        std::string_view& Slot = FSlots[Find(Name)];
        if (Slot.data() == nullptr)
            Slot = Name;
    }
    bool Contains(std::string_view Name) const { return FSlots[Find(Name)].data() != nullptr; }

private:
    // The slot holding Name, or the empty one where it would go. A name's
    // view never has a null start (it views a string), an empty slot's has.
    size_t Find(std::string_view Name) const
    {
        const size_t Mask = FSlots.size() - 1;
        size_t At = std::hash<std::string_view>{}(Name) & Mask;
        while (FSlots[At].data() != nullptr && FSlots[At] != Name)
            At = (At + 1) & Mask;
        return At;
    }

    std::vector<std::string_view> FSlots;
};

// Brings Catalogue, read from a cache, up to date with Names (the listing,
// in any order): entries whose file is gone are dropped, and new files are
// read and put in before the first kept entry that follows them in natural
// order (so a catalogue in that order stays in it). True when the entries
// changed. The listing needs no sorting for this: only the new names are
// put in natural order.
bool BringUpToDate(const std::string& Directory, const std::vector<std::string>& Names, TRFCDirCatalogue& Catalogue)
{
    TNameSet Cached(Catalogue.GetCount());
    for (size_t I = 0; I < Catalogue.GetCount(); ++I)
        Cached.Insert(Catalogue.GetFileName(I));
    std::vector<const std::string*> New;
    for (const std::string& Name : Names)
        if (!Cached.Contains(Name))
            New.push_back(&Name);
    // The listing's names differ from each other: when there are as many as
    // entries and each is an entry's, the entries are the listed files (the
    // common case of an unchanged directory, told without a second set).
    if (New.empty() && Names.size() == Catalogue.GetCount())
        return false;
    TNameSet Listed(Names.size());
    for (const std::string& Name : Names)
        Listed.Insert(Name);
    size_t Kept = 0;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I)
        if (Listed.Contains(Catalogue.GetFileName(I)))
            ++Kept;
    if (Kept == Catalogue.GetCount() && New.empty())
        return false;
    std::sort(New.begin(), New.end(), [](const std::string* A, const std::string* B) { return NaturalNameLess(*A, *B); });
    TRFCDirCatalogue Fresh;
    Fresh.Reset(Catalogue.GetKey());
    bool Changed = Kept != Catalogue.GetCount();
    size_t Next = 0;
    for (size_t I = 0; I <= Catalogue.GetCount(); ++I) {
        const bool End = I == Catalogue.GetCount();
        if (!End && !Listed.Contains(Catalogue.GetFileName(I)))
            continue;
        while (Next < New.size() && (End || NaturalNameLess(*New[Next], Catalogue.GetFileName(I))))
            Changed |= AddFile(Directory, -1, *New[Next++], Fresh);
        if (!End)
            Fresh.AddEntryFrom(Catalogue, I);
    }
    Fresh.SetComplete(Catalogue.IsComplete());
    Catalogue.Swap(Fresh);
    return Changed;
}

std::unique_ptr<TRFCDirCatalogue>& TheCatalogue()
{
    static std::unique_ptr<TRFCDirCatalogue> Catalogue;
    return Catalogue;
}

// What the last build or update of the program's catalogue has to say of
// its title cache, until taken.
std::string& CacheNote()
{
    static std::string Note;
    return Note;
}

// Writes the cache of Catalogue (UseFolder as for SaveRFCDirCache): a cache
// that can be written nowhere costs only the next run a scan, so the failure
// is a note, not an error. PassedOver names the file at the directory's place
// that is no cache, with why (empty when there is none).
void SaveCache(const std::string& Directory, const TRFCDirCatalogue& Catalogue, bool UseFolder,
               const std::string& PassedOver)
{
    const bool Link = IsRFCDirCacheLink(Directory);
    try {
        const std::string Written = SaveRFCDirCache(Directory, Catalogue, UseFolder);
        const std::string Where = "the titles are cached in \"" + PathToAnsi(Written) + "\"";
        if (Link)
            CacheNote() = "The title cache \"" + PathToAnsi(FolderRFCDirCachePath(Directory)) +
                          "\" is a symbolic link and is not used; " + Where;
        else if (!PassedOver.empty())
            CacheNote() = PassedOver + "; " + Where;
    } catch (const Exception& Error) {
        CacheNote() = "The titles could not be cached: " + Error.Message();
    }
}

// Builds the program's catalogue anew for Directory.
const TRFCDirCatalogue& Build(const std::string& Directory, TRFCDirCatalogue& Catalogue)
{
    Catalogue.Reset(Directory);
    if (Directory.empty()) {
        Catalogue.SetComplete(true);
        return Catalogue;
    }
    bool Changed = true;
    // The file at the directory's cache place when it turned out to be no
    // cache, with why: the catalogue is then scanned and kept elsewhere.
    std::string PassedOver;
    try {
        // The directory is listed while the cache is read: each takes a few
        // milliseconds of a new program run, and neither needs the other.
        // (Listed here when no thread can be started; the future waits for
        // the listing when the read fails.)
        std::future<std::vector<std::string>> Listing =
            std::async(std::launch::async | std::launch::deferred, [&Directory] { return ListTxtNames(Directory); });
        const std::string CacheFile = FindRFCDirCacheToRead(Directory);
        bool Read = false;
        if (!CacheFile.empty()) {
            try {
                ReadRFCDirCache(CacheFile, Catalogue);
                Read = true;
            } catch (const ERFCDirCacheError& Error) {
                // Some other file under the cache's name: passed over, and
                // never replaced when it stands in the directory.
                Catalogue.Reset(Directory);
                if (CacheFile == FolderRFCDirCachePath(Directory))
                    PassedOver = "\"" + PathToAnsi(CacheFile) + "\" is no title cache and is not used";
            }
        }
        if (Read) {
            Changed = BringUpToDate(Directory, Listing.get(), Catalogue);
        } else {
            std::vector<std::string> Names = Listing.get();
            SortNaturally(Names);
            AddFiles(Directory, Names, Catalogue);
        }
    } catch (...) {
        Catalogue.Reset(Directory);
        throw;
    }
    // The entries are all there; failing to write the cache costs only the
    // next program run a scan, so the catalogue stays complete.
    Catalogue.SetComplete(true);
    if (Changed)
        SaveCache(Directory, Catalogue, PassedOver.empty(), PassedOver);
    return Catalogue;
}

} // namespace

bool NaturalNameLess(std::string_view A, std::string_view B)
{
    // The bytes both names share are skipped, back to the start of a digit
    // run they end in: before it both split into the same runs.
    size_t Same = 0;
    const size_t Shorter = std::min(A.size(), B.size());
    while (Same < Shorter && A[Same] == B[Same])
        ++Same;
    while (Same > 0 && IsAsciiDigit(A[Same - 1]))
        --Same;
    size_t I = Same;
    size_t J = Same;
    while (I < A.size() && J < B.size()) {
        if (IsAsciiDigit(A[I]) && IsAsciiDigit(B[J])) {
            // Compare the two runs as numbers: without leading zeros, the
            // longer run is the larger number, runs of one length compare
            // digit by digit.
            while (I < A.size() && A[I] == '0')
                ++I;
            while (J < B.size() && B[J] == '0')
                ++J;
            size_t EndA = I;
            size_t EndB = J;
            while (EndA < A.size() && IsAsciiDigit(A[EndA]))
                ++EndA;
            while (EndB < B.size() && IsAsciiDigit(B[EndB]))
                ++EndB;
            if (EndA - I != EndB - J)
                return EndA - I < EndB - J;
            const int Order = A.substr(I, EndA - I).compare(B.substr(J, EndB - J));
            if (Order != 0)
                return Order < 0;
            I = EndA;
            J = EndB;
            continue;
        }
        if (A[I] != B[J])
            return static_cast<unsigned char>(A[I]) < static_cast<unsigned char>(B[J]);
        ++I;
        ++J;
    }
    if (I < A.size() || J < B.size())
        return J < B.size();
    return A < B;
}

std::vector<std::string> ListRFCDirNames(const std::string& Directory)
{
    return ListRFCDirNames(Directory, {});
}

std::vector<std::string> ListRFCDirNames(const std::string& Directory, const TListedFunc& OnListed)
{
    std::vector<std::string> Names = ListTxtNames(Directory, OnListed);
    SortNaturally(Names);
    return Names;
}

namespace {

// TryReadHeadLines of the file open as Handle, or of the error of its open
// (Handle -1 with Error).
int ReadHeadLinesOf(int Handle, int Error, TRFCDirCatalogue& Catalogue)
{
    if (Handle < 0)
        return Error;
    const THandleGuard Guard(Handle);
    // Every byte is looked at once: the search for a line feed goes on from
    // where the last one stopped, and the bytes read stay in one buffer of
    // CMaxHeadBytes, one per thread and kept (a scan reads ten thousands of
    // files; the buffer is never cleared, only read into).
    static thread_local const std::unique_ptr<char[]> Buffer(new char[CMaxHeadBytes]);
    const char* const Data = Buffer.get();
    size_t Size = 0;
    size_t LineStart = 0;
    size_t SearchFrom = 0;
    size_t Kept = 0;
    bool AtEnd = false;
    std::string Cleaned;
    while (Kept < CMaxHeadLines) {
        const void* Lf = std::memchr(Data + SearchFrom, '\n', Size - SearchFrom);
        if (Lf != nullptr) {
            const size_t At = static_cast<size_t>(static_cast<const char*>(Lf) - Data);
            if (!TakeLine(Data + LineStart, Data + At, Cleaned, Kept, Catalogue))
                return 0;
            LineStart = SearchFrom = At + 1;
            continue;
        }
        SearchFrom = Size;
        if (AtEnd || Size >= CMaxHeadBytes) {
            TakeLine(Data + LineStart, Data + Size, Cleaned, Kept, Catalogue);
            return 0;
        }
        const size_t Old = Size;
        const size_t Want = std::min(CReadBlock, CMaxHeadBytes - Old);
        errno = 0;
        const size_t Got = ReadHandle(Handle, Buffer.get() + Old, Want);
        if (Got < Want && errno != 0)
            return errno;
        Size = Old + Got;
        AtEnd = Got < Want;
        if (Old == 0 && Size >= 3 && std::memcmp(Data, "\xEF\xBB\xBF", 3) == 0)
            LineStart = SearchFrom = 3;
    }
    return 0;
}

} // namespace

int TryReadHeadLines(const std::string& FileName, TRFCDirCatalogue& Catalogue)
{
    int Error = 0;
    const int Handle = OpenRegularFile(FileName, Error);
    return ReadHeadLinesOf(Handle, Error, Catalogue);
}

void ReadHeadLines(const std::string& FileName, TRFCDirCatalogue& Catalogue)
{
    const int Error = TryReadHeadLines(FileName, Catalogue);
    if (Error != 0)
        throw EFOpenError(CannotOpenFileMessage(FileName, OpenErrorReason(Error)));
}

const TRFCDirCatalogue& GetRFCDirCatalogue(const std::string& Directory)
{
    std::unique_ptr<TRFCDirCatalogue>& Catalogue = TheCatalogue();
    if (!Catalogue)
        Catalogue = std::make_unique<TRFCDirCatalogue>();
    if (Catalogue->IsComplete() && Catalogue->GetKey() == Directory)
        return *Catalogue;
    return Build(Directory, *Catalogue);
}

const TRFCDirCatalogue& UpdateRFCDirCatalogue(const std::string& Directory)
{
    std::unique_ptr<TRFCDirCatalogue>& Catalogue = TheCatalogue();
    if (!Catalogue || !Catalogue->IsComplete() || Catalogue->GetKey() != Directory || Directory.empty())
        return GetRFCDirCatalogue(Directory);
    // The files that could not be read are tried again with the new ones.
    Catalogue->ClearUnreadable();
    if (BringUpToDate(Directory, ListTxtNames(Directory), *Catalogue))
        SaveCache(Directory, *Catalogue, true, {});
    return *Catalogue;
}

std::string TakeRFCDirCacheNote()
{
    return std::exchange(CacheNote(), std::string());
}

void ResetRFCDirCatalogue()
{
    TheCatalogue().reset();
    CacheNote().clear();
}
