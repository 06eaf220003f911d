#include "search/RFCTextSearch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "platform/Exceptions.h"
#include "platform/Guards.h"
#include "platform/Parallel.h"
#include "search/StreamingSearch.h"
#include "selection/RFCDirCatalogue.h"

namespace {

// How many files a worker reads between two deliveries of progress alone:
// often enough for a progress bar, seldom enough not to flood the receiver;
// also the most files whose results one delivery hands over.
constexpr size_t CProgressStep = 64;
// A worker's read buffer is made this large at once (room is only reserved:
// pages are used as files fill it), so that it does not move and fault in
// fresh memory again and again as longer files come; the largest RFC is
// under 2 MB. One grown beyond CKeptBufferBytes for a longer file is given
// back after it, so the memory held stays that of ordinary RFC files.
constexpr size_t CInitialBufferBytes = size_t(4) << 20;
constexpr size_t CKeptBufferBytes = size_t(8) << 20;
// A search's workers read files up to this long into buffers of their own;
// a longer one (a few in a thousand RFCs) into one of a few buffers they
// share, one worker at a time each: a page of a buffer once filled stays
// in the program's memory, and so the memory of a search on many
// processors is not that of as many of the longest files.
constexpr size_t COwnBufferBytes = size_t(256) << 10;
// How much a read buffer grows when a file is longer than its size said.
constexpr size_t CReadGrowth = size_t(64) << 10;
// The most bytes of results found and not yet handed over before the workers
// wait for the receiver: a common word gives a text block of most lines of
// every file, faster than a receiver that prints them takes them.
constexpr size_t CMaxPendingBytes = size_t(8) << 20;

// What TRun::Done tells of a file.
enum : unsigned char { ddNotYet, ddNone, ddResult };

// The memory a result holds.
size_t ResultBytes(const TSearchFileResult& Result)
{
    return sizeof Result + Result.HitText.capacity() + Result.Hits.capacity() * sizeof(TSearchHit) +
           Result.FileName.capacity() + Result.Error.capacity() + Result.Title.capacity() +
           Result.Formatted.capacity();
}

std::string ReadError(const std::string& Path, const std::string& Reason)
{
    return "Cannot read file \"" + PathToAnsi(Path) + "\". " + Reason;
}

// A file to read: Name in the directory DirFd (AT_FDCWD for the current
// one), or the whole path Prefix + Name when DirFd is negative; messages
// name it by that path.
struct TFileToRead {
    int DirFd = -1;
    std::string_view Prefix;
    const std::string& Name;

    std::string Path() const { return std::string(Prefix) + Name; }
    int Open(int Flags) const
    {
        return DirFd >= 0 || DirFd == AT_FDCWD ? ::openat(DirFd, Name.c_str(), Flags) : ::open(Path().c_str(), Flags);
    }
};

// Reads the regular file File into Buffer (grown when needed, never
// shrunk); Bytes receives the content. After each read, while it keeps
// returning true, Piece(bytes read so far, how many of them it was given
// before) looks at the new bytes while they are still in the processor's
// cache: reads are then at most CReadPieceBytes long; once Piece has
// returned false the rest of the file is read at once. Returns an error
// message or empty. A file larger than WholeFileBytes is not read into
// Buffer: it is given open to SearchLarge, which returns the system's
// reason of a failed read or empty (without it, it is an error). A file
// of more than COwnBufferBytes (with its byte more) is read into the
// buffer LongBuffer gives instead, where it is set and gives one.
using TSearchLargeFunc = std::function<std::string(int Fd)>;
using TLongBufferFunc = std::function<std::string*()>;
template <class TPiece>
std::string ReadInto(const TFileToRead& File, std::string& OwnBuffer, std::string_view& Bytes, TPiece&& Piece,
                     std::mutex* LargeFiles = nullptr, std::unique_lock<std::mutex>* LargeFile = nullptr,
                     uint64_t WholeFileBytes = CMaxSearchFileBytes, const TSearchLargeFunc& SearchLarge = {},
                     const TLongBufferFunc& LongBuffer = {})
{
    Bytes = {};
    const int Fd = File.Open(O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return ReadError(File.Path(), SystemErrorText(errno));
    const THandleGuard Guard(Fd);
    struct stat St;
    if (::fstat(Fd, &St) != 0)
        return ReadError(File.Path(), SystemErrorText(errno));
    if (!S_ISREG(St.st_mode))
        return ReadError(File.Path(), "Not a regular file.");
    if (static_cast<uint64_t>(St.st_size) > WholeFileBytes) {
        if (!SearchLarge)
            return ReadError(File.Path(), "The file is larger than " + std::to_string(WholeFileBytes >> 20) + " MiB.");
        const std::string Reason = SearchLarge(Fd);
        return Reason.empty() ? std::string() : ReadError(File.Path(), Reason);
    }
    // One byte more than the size, so that reaching the end needs no growth.
    const size_t Expected = static_cast<size_t>(St.st_size) + 1;
    // A file far larger than any RFC is held whole by one worker at a time,
    // so the memory of a search stays that of the largest such file.
    if (LargeFiles != nullptr && Expected > CKeptBufferBytes)
        *LargeFile = std::unique_lock<std::mutex>(*LargeFiles);
    std::string* Long = Expected > COwnBufferBytes && LongBuffer ? LongBuffer() : nullptr;
    std::string& Buffer = Long != nullptr ? *Long : OwnBuffer;
    if (Buffer.size() < Expected)
        Buffer.resize(Expected);
    size_t Got = 0;
    bool Looking = true;
    for (;;) {
        if (Got == Buffer.size())
            Buffer.resize(Buffer.size() + CReadGrowth);
        size_t Want = Buffer.size() - Got;
        // The last piece asks for the rest and the byte more, so that its
        // read comes back short and ends the file.
        if (Looking && Got + CReadPieceBytes < Expected)
            Want = std::min(Want, CReadPieceBytes);
        const ssize_t N = ::read(Fd, Buffer.data() + Got, Want);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return ReadError(File.Path(), SystemErrorText(errno));
        }
        if (N == 0)
            break;
        const bool Short = static_cast<size_t>(N) < Want;
        Got += static_cast<size_t>(N);
        if (Looking)
            Looking = Piece(std::string_view(Buffer.data(), Got), Got - static_cast<size_t>(N));
        // A regular file reads short only at its end: no call more to see it.
        if (Short)
            break;
    }
    Bytes = std::string_view(Buffer.data(), Got);
    return {};
}

// The directory a search reads its files from, open for the time of the
// search so that each file is opened by its name alone, without the path
// of the directory walked again; closed when the guard goes.
class TDirectoryGuard final {
public:
    explicit TDirectoryGuard(const std::string& Directory)
        : FFd(Directory.empty() ? AT_FDCWD : ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), FClose(FFd)
    {
    }

    // The file Name of the directory, whose path is Prefix + Name: opened
    // from the open directory, or by the whole path when the directory
    // could not be opened (the file's own error is then told) or Name is an
    // absolute path.
    TFileToRead File(std::string_view Prefix, const std::string& Name) const
    {
        const bool Relative = FFd == AT_FDCWD || (FFd >= 0 && !Name.starts_with('/'));
        return {Relative ? FFd : -1, Prefix, Name};
    }

private:
    int FFd;
    THandleGuard FClose; // (AT_FDCWD and a failed open are below 0: nothing to close)
};

// Gives the calling thread a table of open files of its own (a copy of the
// process's): the files it opens and closes then take no lock that the
// other threads wait for (opening and closing tens of thousands of files
// on every processor otherwise spends most of its time there). Where the
// system refuses, the thread goes on with the process's table.
void UseOwnFileTable()
{
#if defined(__linux__)
    ::unshare(CLONE_FILES);
#endif
}

// Reads File into Buffer as ReadInto does, its raw bytes tested for
// Matcher piece by piece as they come (NUL bytes and queries whose bytes
// depend on the encoding leave it to the test of the whole file); MayHit
// tells whether a hit may lie in them. Returns an error message or empty.
std::string ReadTested(const TFileToRead& File, std::string& Buffer, std::string_view& Bytes,
                       const TQueryMatcher& Matcher, bool& MayHit, std::mutex* LargeFiles = nullptr,
                       std::unique_lock<std::mutex>* LargeFile = nullptr, uint64_t WholeFileBytes = CMaxSearchFileBytes,
                       const TSearchLargeFunc& SearchLarge = {}, const TLongBufferFunc& LongBuffer = {})
{
    TQueryMatcher::TPieceTest Test = TQueryMatcher::TPieceTest::ptNone;
    std::string Error = ReadInto(
        File, Buffer, Bytes,
        [&](std::string_view Read, size_t Tested) {
            Test = Matcher.TestPiece(Read, Tested);
            return Test == TQueryMatcher::TPieceTest::ptNone;
        },
        LargeFiles, LargeFile, WholeFileBytes, SearchLarge, LongBuffer);
    MayHit = Test == TQueryMatcher::TPieceTest::ptHit ||
             (Test == TQueryMatcher::TPieceTest::ptWhole && Matcher.MayContain(Bytes));
    return Error;
}

} // namespace

std::string ReadSearchFile(const std::string& Path, std::string& Bytes)
{
    std::string Buffer;
    std::string_view Content;
    const TFileToRead File{-1, {}, Path};
    std::string Error = ReadInto(File, Buffer, Content, [](std::string_view, size_t) { return false; });
    Buffer.resize(Content.size());
    Bytes = std::move(Buffer);
    return Error;
}

void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result)
{
    TDocumentSearchLists Lists;
    SearchDocumentBytes(Bytes, Matcher, Result, Lists);
}

namespace {

// How many LF bytes Text holds: sixteen bytes at a time where the vector
// unit is SSE2 (each block's LF bytes counted down in bytes, up to 255
// blocks, then summed), then eight at a time, each word's LF bytes turned
// into its zero bytes, and those marked by a 1 in their byte and summed
// into the top byte by a multiplication.
size_t CountLineFeeds(std::string_view Text)
{
    constexpr uint64_t CLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t CLineFeeds = 0x0A0A0A0A0A0A0A0Aull;
    size_t Count = 0;
    size_t I = 0;
#if defined(__SSE2__)
    const __m128i LineFeeds = _mm_set1_epi8('\n');
    while (I + 16 <= Text.size()) {
        const size_t Blocks = std::min<size_t>((Text.size() - I) / 16, 255);
        __m128i Counts = _mm_setzero_si128();
        for (size_t B = 0; B < Blocks; ++B, I += 16) {
            const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + I));
            Counts = _mm_sub_epi8(Counts, _mm_cmpeq_epi8(X, LineFeeds));
        }
        const __m128i Sums = _mm_sad_epu8(Counts, _mm_setzero_si128());
        Count += static_cast<size_t>(_mm_cvtsi128_si64(Sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(Sums, Sums)));
    }
#endif
    for (; I + 8 <= Text.size(); I += 8) {
        uint64_t Word;
        std::memcpy(&Word, Text.data() + I, sizeof Word);
        const uint64_t X = Word ^ CLineFeeds;
        // A byte's high bit is set here exactly when the byte of X is zero.
        const uint64_t Zero = ~(((X & CLow7) + CLow7) | X | CLow7);
        Count += static_cast<size_t>(((Zero >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; I < Text.size(); ++I)
        Count += Text[I] == '\n';
    return Count;
}

} // namespace

TDocumentHits FindDocumentHits(std::string_view Bytes, const TQueryMatcher& Matcher, TDocumentSearchLists& Lists)
{
    // The lines the viewer would show, as views of Bytes: no line is copied.
    TDocumentLineViews& Lines = Lists.Lines;
    Lines.LoadFromBytes(Bytes);
    NormaliseDocument(Lines);
    Matcher.FindInLines(Lines.Text(), Lines.Lines(), Lines.GetEncoding(), Lists.Matches);
    return {Lines.Text(), Lines.Lines(), Lists.Matches, Lines.GetEncoding()};
}

TFileLineCounter::TFileLineCounter(std::string_view Text) : FText(Text), FNextCr(Text.find('\r'))
{
}

size_t TFileLineCounter::LineAt(size_t Offset)
{
    // The LFs by a vector count, then the CRs no LF follows; the next CR
    // is kept from call to call, so no byte is searched for one twice.
    if (FCounted < Offset) {
        FLine += CountLineFeeds(FText.substr(FCounted, Offset - FCounted));
        for (; FNextCr < Offset; FNextCr = FText.find('\r', FNextCr + 1))
            if (FNextCr + 1 >= FText.size() || FText[FNextCr + 1] != '\n')
                ++FLine;
        FCounted = Offset;
    }
    return FLine;
}

void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result,
                         TDocumentSearchLists& Lists)
{
    // No line is copied but the hit lines, into the result's one text block.
    const TDocumentHits Found = FindDocumentHits(Bytes, Matcher, Lists);
    Result.Encoding = Found.Encoding;
    size_t TextSize = 0;
    for (const TLinesMatch& Match : Found.Matches)
        TextSize += std::min(Found.Lines[Match.Line].size(), CMaxExcerptBytes);
    Result.Hits.clear();
    Result.Hits.reserve(Found.Matches.size());
    Result.HitText.clear();
    Result.HitText.reserve(TextSize);
    Result.Title.clear();
    if (Found.Matches.empty())
        return;
    Result.Title = DocumentTitleLine(Found.Lines, Result.Encoding);
    TFileLineCounter FileLines(Found.Text);
    for (const TLinesMatch& Match : Found.Matches) {
        const std::string_view Line = Found.Lines[Match.Line];
        const size_t Position = Match.Match.Position;
        const TExcerptRange Excerpt = HitExcerpt(Line, Position, Result.Encoding);
        TSearchHit Hit;
        Hit.Line = Match.Line;
        Hit.TextStart = Result.HitText.size();
        Hit.TextSize = Excerpt.Size;
        Hit.Position = Position - Excerpt.Start;
        Hit.Length = std::min(Match.Match.Length, Excerpt.Start + Excerpt.Size - Position);
        Hit.LinePosition = Position;
        Hit.LineSize = Line.size();
        Hit.Utf16Position = Utf16Units(Line.substr(0, Position), Result.Encoding);
        Hit.Utf16Length = Utf16Units(Line.substr(Position, Match.Match.Length), Result.Encoding);
        Hit.FileLine = FileLines.LineAt(static_cast<size_t>(Line.data() - Found.Text.data()));
        Result.Hits.push_back(Hit);
        Result.HitText += Line.substr(Excerpt.Start, Excerpt.Size);
    }
}

namespace {

// The most bytes a hit line of FileName takes as text: the name, two
// colons, a line number, twice "..." and the LF around an excerpt.
size_t HitLineBytes(std::string_view FileName, size_t ExcerptSize)
{
    return FileName.size() + 2 + 20 + 6 + ExcerptSize + 1;
}

// Writes one hit line at At (room for HitLineBytes); returns its end.
char* WriteHitLine(char* At, std::string_view FileName, size_t Number, std::string_view Excerpt, bool CutBefore,
                   bool CutAfter)
{
    std::memcpy(At, FileName.data(), FileName.size());
    At += FileName.size();
    *At++ = ':';
    At = std::to_chars(At, At + 20, Number).ptr;
    *At++ = ':';
    if (CutBefore)
        At = std::copy_n("...", 3, At);
    std::memcpy(At, Excerpt.data(), Excerpt.size());
    At += Excerpt.size();
    if (CutAfter)
        At = std::copy_n("...", 3, At);
    *At++ = '\n';
    return At;
}

} // namespace

// The room for every line is made once, then the bytes are written in
// place, as a common word gives most lines of every file.
void AppendHitLines(const TSearchFileResult& Result, bool FileLines, std::string& Out)
{
    const std::string& Name = Result.FileName;
    size_t Size = 0;
    for (const TSearchHit& Hit : Result.Hits)
        Size += HitLineBytes(Name, Hit.TextSize);
    const size_t Start = Out.size();
    Out.resize(Start + Size);
    char* At = Out.data() + Start;
    for (const TSearchHit& Hit : Result.Hits)
        At = WriteHitLine(At, Name, (FileLines ? Hit.FileLine : Hit.Line) + 1, Result.LineText(Hit), Hit.CutBefore(),
                          Hit.CutAfter());
    Out.resize(static_cast<size_t>(At - Out.data()));
}

void AppendHitLines(std::string_view Name, const TDocumentHits& Hits, bool FileLines, std::string& Out)
{
    size_t Size = 0;
    for (const TLinesMatch& Match : Hits.Matches)
        Size += HitLineBytes(Name, std::min(Hits.Lines[Match.Line].size(), CMaxExcerptBytes));
    const size_t Start = Out.size();
    Out.resize(Start + Size);
    char* At = Out.data() + Start;
    // The file lines are counted only when they are printed.
    TFileLineCounter Counter(FileLines ? Hits.Text : std::string_view());
    for (const TLinesMatch& Match : Hits.Matches) {
        const std::string_view Line = Hits.Lines[Match.Line];
        const TExcerptRange Excerpt = HitExcerpt(Line, Match.Match.Position, Hits.Encoding);
        const size_t Number =
            FileLines ? Counter.LineAt(static_cast<size_t>(Line.data() - Hits.Text.data())) : Match.Line;
        At = WriteHitLine(At, Name, Number + 1, Line.substr(Excerpt.Start, Excerpt.Size), Excerpt.Start > 0,
                          Excerpt.Start + Excerpt.Size < Line.size());
    }
    Out.resize(static_cast<size_t>(At - Out.data()));
}

namespace {

bool IsLayoutSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\f';
}

std::string_view TrimmedLine(std::string_view Line)
{
    while (!Line.empty() && IsLayoutSpace(Line.front()))
        Line.remove_prefix(1);
    while (!Line.empty() && IsLayoutSpace(Line.back()))
        Line.remove_suffix(1);
    return Line;
}

bool SameLetters(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
           });
}

bool IsUtf8Continuation(char C)
{
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

} // namespace

TExcerptRange HitExcerpt(std::string_view Line, size_t Position, TTextEncoding Encoding)
{
    return HitExcerpt(Line, 0, Line.size(), Position, Encoding);
}

TExcerptRange HitExcerpt(std::string_view Part, size_t PartStart, size_t LineSize, size_t Position,
                         TTextEncoding Encoding)
{
    if (LineSize <= CMaxExcerptBytes)
        return {0, LineSize};
    size_t Start = Position > CExcerptLead ? Position - CExcerptLead : 0;
    size_t End = std::min(Start + CMaxExcerptBytes, LineSize);
    // A character is never cut in two: the excerpt starts after a partial
    // one and ends before one (but always holds the hit's first byte).
    if (Encoding == TTextEncoding::teUtf8) {
        const auto Continues = [&](size_t I) { return IsUtf8Continuation(Part[I - PartStart]); };
        while (Start < Position && Continues(Start))
            ++Start;
        while (End > Position + 1 && End < LineSize && Continues(End))
            --End;
    }
    return {Start, End - Start};
}

std::string_view DocumentTitleLine(const std::vector<std::string_view>& Lines, TTextEncoding Encoding)
{
    size_t I = 0;
    const auto HasText = [&Lines](size_t Index) { return !TrimmedLine(Lines[Index]).empty(); };
    while (I < Lines.size() && !HasText(I))
        ++I;
    while (I < Lines.size() && HasText(I))
        ++I;
    while (I < Lines.size() && !HasText(I))
        ++I;
    if (I == Lines.size())
        return {};
    const std::string_view Line = TrimmedLine(Lines[I]);
    if (Line.size() <= CMaxTitleLineBytes)
        return Line;
    // A long line is cut before the character the bound falls in.
    size_t End = CMaxTitleLineBytes;
    if (Encoding == TTextEncoding::teUtf8)
        while (End > 0 && IsUtf8Continuation(Line[End]))
            --End;
    return Line.substr(0, End);
}

bool IsRFCDirMetadataName(std::string_view Name)
{
    for (const std::string_view Metadata : {std::string_view("rfc-index.txt"), std::string_view("errata.json"),
                                             std::string_view(CRFCDirCacheFileName)})
        if (SameLetters(Name, Metadata))
            return true;
    return false;
}

std::vector<std::string> WithoutMetadataNames(std::vector<std::string> Names)
{
    std::erase_if(Names, [](const std::string& Name) { return IsRFCDirMetadataName(Name); });
    return Names;
}

size_t Utf16Units(std::string_view Bytes, TTextEncoding Encoding)
{
    if (Encoding != TTextEncoding::teUtf8)
        return Bytes.size();
    // One unit per character, two for one beyond the basic plane (a lead
    // byte of four); the text is valid UTF-8, as its encoding was judged.
    size_t Units = 0;
    for (const char C : Bytes) {
        const auto Byte = static_cast<unsigned char>(C);
        Units += (Byte & 0xC0) != 0x80;
        Units += Byte >= 0xF0;
    }
    return Units;
}

struct TRFCTextSearch::TRun {
    TRun(std::string Dir, std::vector<std::string> Names, TTextQuery Query, TBatchFunc Sink)
        : Directory(std::move(Dir)), FileNames(std::move(Names)), Matcher(std::move(Query)), OnBatch(std::move(Sink)),
          Done(FileNames.size()), Results(FileNames.size())
    {
    }

    // Files larger than this are searched in blocks of BlockBytes.
    uint64_t WholeFileBytes = CMaxSearchFileBytes;
    size_t BlockBytes = CSearchBlockBytes;

    const std::string Directory;
    const std::vector<std::string> FileNames;
    const TQueryMatcher Matcher;
    const TBatchFunc OnBatch;
    TFinishFunc Finish;
    TWriteFunc Write;
    bool OwnFileTables = false;
    std::atomic<size_t> Next{0};
    std::atomic<bool> Stopped{false};
    std::atomic<bool> Finished{false};

    // Each file's worker puts its result (if any) into Results and then
    // marks the file done (ddNone, ddResult); no lock is taken for that.
    std::vector<std::atomic<unsigned char>> Done;
    // (A slot is made only for a file with a result: a list of 93,000
    // files needs no 93,000 empty results.)
    std::vector<std::unique_ptr<TSearchFileResult>> Results;
    // One worker at a time hands over (Delivering), so the calls of OnBatch
    // come in order; the others go on searching. Only the worker handing
    // over changes the first file not yet handed over (Frontier) and the
    // progress last handed over.
    std::atomic<bool> Delivering{false};
    std::atomic<size_t> Frontier{0};
    size_t Reported = 0;
    // The memory of the results not yet handed over; workers wait on Drained
    // (with Mutex) while it is too much.
    std::atomic<size_t> Pending{0};
    std::mutex Mutex;
    std::condition_variable Drained;
    // Held by the worker reading a file larger than CKeptBufferBytes.
    std::mutex LargeFiles;
    // The buffers for files longer than COwnBufferBytes not lent to a
    // worker (with LongBuffersMutex); a worker waits on LongBufferFree for one.
    std::mutex LongBuffersMutex;
    std::condition_variable LongBufferFree;
    // (The lists of such a file's search go with its buffer.)
    struct TLongFileRoom {
        TLongFileRoom() { Buffer.reserve(CInitialBufferBytes); }
        std::string Buffer;
        TDocumentSearchLists Lists;
    };
    std::vector<std::unique_ptr<TLongFileRoom>> LongBuffers;

    std::unique_ptr<TLongFileRoom> LendLongBuffer()
    {
        std::unique_lock<std::mutex> Lock(LongBuffersMutex);
        LongBufferFree.wait(Lock, [this] { return !LongBuffers.empty(); });
        std::unique_ptr<TLongFileRoom> Buffer = std::move(LongBuffers.back());
        LongBuffers.pop_back();
        return Buffer;
    }
    // Takes back a buffer lent (given back to the system with its lists
    // when a file far longer than an RFC made it large).
    void TakeBackLongBuffer(std::unique_ptr<TLongFileRoom> Buffer)
    {
        if (Buffer->Buffer.size() > CKeptBufferBytes)
            Buffer = std::make_unique<TLongFileRoom>();
        {
            const std::lock_guard<std::mutex> Lock(LongBuffersMutex);
            LongBuffers.push_back(std::move(Buffer));
        }
        LongBufferFree.notify_one();
    }
    // The bytes of the workers' read buffers, now and at most.
    std::atomic<size_t> HeldBytes{0};
    std::atomic<size_t> PeakHeldBytes{0};
};

TRFCTextSearch::~TRFCTextSearch()
{
    Stop();
}

void TRFCTextSearch::Start(std::string Directory, std::vector<std::string> FileNames, TTextQuery Query,
                           TBatchFunc OnBatch, unsigned Threads)
{
    Stop();
    if (IsBlankQueryText(Query.Text) || FileNames.empty())
        return;
    FRun = std::make_shared<TRun>(std::move(Directory), std::move(FileNames), std::move(Query), std::move(OnBatch));
    FRun->WholeFileBytes = FWholeFileBytes;
    FRun->BlockBytes = FBlockBytes == 0 ? CSearchBlockBytes : FBlockBytes;
    FRun->Finish = FFinish;
    FRun->Write = FWrite;
    FRun->OwnFileTables = FOwnFileTables;
    // One worker per processor the program may run on: a program kept to
    // two cores of many gets two workers, not one per core of the machine.
    if (Threads == 0)
        Threads = UsableProcessors();
    Threads = static_cast<unsigned>(std::min<size_t>(Threads, FRun->FileNames.size()));
    // One buffer for long files per four workers: such files are seldom
    // read by more at a time.
    for (unsigned I = 0; I < std::max(1u, (Threads + 3) / 4); ++I)
        FRun->LongBuffers.push_back(std::make_unique<TRun::TLongFileRoom>());
    FWorkers.reserve(Threads);
    for (unsigned I = 0; I < Threads; ++I)
        FWorkers.emplace_back([Run = FRun] { Work(*Run); });
}

void TRFCTextSearch::Wait()
{
    for (std::thread& Worker : FWorkers)
        Worker.join();
    FWorkers.clear();
    if (FRun)
        FPeakHeldBytes = FRun->PeakHeldBytes;
}

void TRFCTextSearch::Stop()
{
    if (FRun) {
        {
            const std::lock_guard<std::mutex> Lock(FRun->Mutex);
            FRun->Stopped = true;
        }
        FRun->Drained.notify_all();
    }
    Wait();
    FRun.reset();
}

void TRFCTextSearch::SetLargeFiles(uint64_t WholeFileBytes, size_t BlockBytes)
{
    FWholeFileBytes = WholeFileBytes;
    FBlockBytes = BlockBytes;
}

bool TRFCTextSearch::IsRunning() const
{
    return FRun && !FRun->Stopped && !FRun->Finished;
}

void TRFCTextSearch::Work(TRun& Run)
{
    if (Run.OwnFileTables)
        UseOwnFileTable();
    std::string OwnBuffer;
    OwnBuffer.reserve(COwnBufferBytes);
    auto Lists = std::make_unique<TDocumentSearchLists>();
    const std::string Prefix = Run.Directory.empty() ? std::string() : Run.Directory + "/";
    const TDirectoryGuard Directory(Run.Directory);
    while (!Run.Stopped) {
        if (Run.Pending > CMaxPendingBytes) {
            std::unique_lock<std::mutex> Lock(Run.Mutex);
            Run.Drained.wait(Lock, [&] { return Run.Stopped || Run.Pending <= CMaxPendingBytes; });
            if (Run.Stopped)
                break;
        }
        const size_t Index = Run.Next++;
        if (Index >= Run.FileNames.size())
            break;
        TSearchFileResult Result;
        std::string_view Bytes;
        const std::string& Name = Run.FileNames[Index];
        std::unique_lock<std::mutex> LargeFile;
        // A file too large to be held whole is searched in blocks as it is
        // read (not one at a time: each worker holds only its blocks).
        bool InBlocks = false;
        const auto SearchLarge = [&](int Fd) {
            InBlocks = true;
            const size_t BlockBuffer = BlockSearchBufferBytes(Run.BlockBytes);
            const size_t Held = Run.HeldBytes += BlockBuffer;
            for (size_t Peak = Run.PeakHeldBytes; Held > Peak && !Run.PeakHeldBytes.compare_exchange_weak(Peak, Held);)
                ;
            std::string Reason = SearchFileInBlocks(Fd, Run.Matcher, Result, Run.BlockBytes, &Run.Stopped);
            Run.HeldBytes -= BlockBuffer;
            return Reason;
        };
        std::unique_ptr<TRun::TLongFileRoom> Lent;
        const auto LongBuffer = [&] {
            Lent = Run.LendLongBuffer();
            return &Lent->Buffer;
        };
        bool MayHit = false;
        Result.Error = ReadTested(Directory.File(Prefix, Name), OwnBuffer, Bytes, Run.Matcher, MayHit,
                                  &Run.LargeFiles, &LargeFile, Run.WholeFileBytes, SearchLarge, LongBuffer);
        const std::string& Buffer = Lent ? Lent->Buffer : OwnBuffer;
        TDocumentSearchLists& UsedLists = Lent ? Lent->Lists : *Lists;
        const size_t Held = Run.HeldBytes += Buffer.size();
        for (size_t Peak = Run.PeakHeldBytes; Held > Peak && !Run.PeakHeldBytes.compare_exchange_weak(Peak, Held);)
            ;
        // With a writer the hits are written while the file's bytes are held.
        bool Written = false;
        if (!Result.IsError() && MayHit && !InBlocks) {
            if (Run.Write) {
                const TDocumentHits Hits = FindDocumentHits(Bytes, Run.Matcher, UsedLists);
                Written = !Hits.Matches.empty();
                if (Written) {
                    Result.Index = Index;
                    Result.FileName = Name;
                    Result.Encoding = Hits.Encoding;
                    Run.Write(Hits, Result);
                }
            } else {
                SearchDocumentBytes(Bytes, Run.Matcher, Result, UsedLists);
            }
        }
        Run.HeldBytes -= Buffer.size();
        if (Lent)
            Run.TakeBackLongBuffer(std::move(Lent));
        if (OwnBuffer.size() > CKeptBufferBytes) {
            std::string().swap(OwnBuffer);
            OwnBuffer.reserve(COwnBufferBytes);
            Lists = std::make_unique<TDocumentSearchLists>();
        }
        if (LargeFile.owns_lock())
            LargeFile.unlock();
        if (Run.Stopped)
            break;
        const bool Found = Result.IsError() || !Result.Hits.empty() || Written;
        if (Found && !Written) {
            Result.Index = Index;
            Result.FileName = Name;
            if (Run.Finish && !Result.IsError())
                Run.Finish(Result);
        }
        Deliver(Run, Index, Found ? &Result : nullptr);
    }
}

void TRFCTextSearch::Deliver(TRun& Run, size_t Index, TSearchFileResult* Result)
{
    if (Result != nullptr) {
        Run.Pending += ResultBytes(*Result);
        Run.Results[Index] = std::make_unique<TSearchFileResult>(std::move(*Result));
    }
    Run.Done[Index].store(Result != nullptr ? ddResult : ddNone);
    // Whoever finds no other worker handing over hands over; one that finds
    // one leaves its file to it: that worker looks at the first file not
    // handed over again after it has stopped handing over.
    const size_t Count = Run.FileNames.size();
    for (;;) {
        if (Run.Delivering.exchange(true))
            return;
        HandOver(Run);
        Run.Delivering.store(false);
        const size_t Frontier = Run.Frontier.load();
        if (Run.Stopped || Frontier == Count || Run.Done[Frontier].load() == ddNotYet)
            return;
    }
}

void TRFCTextSearch::HandOver(TRun& Run)
{
    const size_t Count = Run.FileNames.size();
    for (;;) {
        std::vector<TSearchFileResult> Batch;
        size_t BatchBytes = 0;
        // At most CProgressStep files a call: the workers finish files
        // while they are collected, and a batch must not wait for them all.
        size_t Frontier = Run.Frontier.load();
        const size_t BatchEnd = std::min(Count, Frontier + CProgressStep);
        for (; Frontier < BatchEnd; ++Frontier) {
            const unsigned char Done = Run.Done[Frontier].load();
            if (Done == ddNotYet)
                break;
            if (Done == ddResult) {
                BatchBytes += ResultBytes(*Run.Results[Frontier]);
                Batch.push_back(std::move(*Run.Results[Frontier]));
                Run.Results[Frontier].reset();
            }
        }
        Run.Frontier.store(Frontier);
        const bool AllDone = Frontier == Count;
        if (Run.Stopped || Frontier == Run.Reported ||
            (Batch.empty() && !AllDone && Frontier - Run.Reported < CProgressStep))
            return;
        Run.Reported = Frontier;
        Run.OnBatch(std::move(Batch), Frontier);
        Batch.clear();
        if (Run.Pending.fetch_sub(BatchBytes) > CMaxPendingBytes) {
            // Workers may wait for this: taking the lock once makes sure each
            // either sees the new amount or waits already when woken.
            Run.Mutex.lock();
            Run.Mutex.unlock();
            Run.Drained.notify_all();
        }
        if (AllDone) {
            Run.Finished = true;
            return;
        }
    }
}

void SearchRFCFiles(const std::string& Directory, std::vector<std::string> FileNames, const TTextQuery& Query,
                    const TRFCTextSearch::TBatchFunc& Sink, unsigned Threads,
                    const TRFCTextSearch::TFinishFunc& Finish, const TRFCTextSearch::TWriteFunc& Write)
{
    TRFCTextSearch Search;
    Search.SetFinisher(Finish);
    Search.SetWriter(Write);
    Search.Start(Directory, std::move(FileNames), Query, Sink, Threads);
    Search.Wait();
}

struct TNoHitPreCheck::TState {
    TState(std::string Dir, TTextQuery Query) : Directory(std::move(Dir)), Matcher(std::move(Query)) {}

    const std::string Directory;
    const TQueryMatcher Matcher;
    std::mutex Mutex;
    std::condition_variable Listed;
    // The names given, and how many of them a thread has taken.
    std::vector<std::string> Names;
    size_t Next = 0;
    // Stopped: the threads end once their names are checked; with
    // AllNames once every name given is.
    bool Stopped = false;
    bool AllNames = false;
    // Each thread's names found hit-free.
    std::vector<std::vector<std::string>> HitFree;
};

TNoHitPreCheck::TNoHitPreCheck(std::string Directory, TTextQuery Query, unsigned Threads)
{
    if (IsBlankQueryText(Query.Text))
        return;
    // The lister keeps a processor of its own.
    if (Threads == 0)
        Threads = UsableProcessors() - 1;
    FState = std::make_unique<TState>(std::move(Directory), std::move(Query));
    FState->HitFree.resize(Threads);
    for (unsigned I = 0; I < Threads; ++I)
        FThreads.emplace_back([this, I] { Check(*FState, FState->HitFree[I]); });
}

TNoHitPreCheck::~TNoHitPreCheck()
{
    Finish();
}

void TNoHitPreCheck::Add(std::span<const std::string> Names)
{
    if (!FState || FThreads.empty())
        return;
    {
        const std::lock_guard<std::mutex> Lock(FState->Mutex);
        FState->Names.insert(FState->Names.end(), Names.begin(), Names.end());
    }
    FState->Listed.notify_all();
}

std::vector<std::string> TNoHitPreCheck::Finish(bool AllNames)
{
    std::vector<std::string> HitFree;
    if (!FState)
        return HitFree;
    {
        const std::lock_guard<std::mutex> Lock(FState->Mutex);
        FState->Stopped = true;
        FState->AllNames = AllNames;
    }
    FState->Listed.notify_all();
    for (std::thread& Thread : FThreads)
        Thread.join();
    FThreads.clear();
    for (std::vector<std::string>& Names : FState->HitFree)
        for (std::string& Name : Names)
            HitFree.push_back(std::move(Name));
    FState.reset();
    return HitFree;
}

void TNoHitPreCheck::Check(TState& State, std::vector<std::string>& HitFree)
{
    // Names are taken a few at a time, so that the lock is seldom taken.
    constexpr size_t CTaken = 16;
    // (The thread opens no file that outlives the one it reads.)
    UseOwnFileTable();
    std::string Buffer;
    Buffer.reserve(CInitialBufferBytes);
    const std::string Prefix = State.Directory.empty() ? std::string() : State.Directory + "/";
    const TDirectoryGuard Directory(State.Directory);
    std::vector<std::string> Taken;
    for (;;) {
        Taken.clear();
        {
            std::unique_lock<std::mutex> Lock(State.Mutex);
            State.Listed.wait(Lock, [&] { return State.Stopped || State.Next < State.Names.size(); });
            if (State.Stopped && (!State.AllNames || State.Next == State.Names.size()))
                return;
            const size_t End = std::min(State.Names.size(), State.Next + CTaken);
            for (; State.Next < End; ++State.Next)
                Taken.push_back(State.Names[State.Next]);
        }
        for (const std::string& Name : Taken) {
            // A file far larger than any RFC is left to the search (which
            // holds one such file at a time).
            std::string_view Bytes;
            bool MayHit = true;
            const std::string Error =
                ReadTested(Directory.File(Prefix, Name), Buffer, Bytes, State.Matcher, MayHit, nullptr, nullptr,
                           CKeptBufferBytes - 1);
            if (Error.empty() && !MayHit)
                HitFree.push_back(Name);
            if (Buffer.size() > CKeptBufferBytes)
                std::string().swap(Buffer);
        }
    }
}
