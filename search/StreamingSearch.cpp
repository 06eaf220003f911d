#include "search/StreamingSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/TextFiles.h"

namespace {

// The bytes of a line a hit's excerpt and the whole-word rule look at
// before the hit: the excerpt's lead (at most CExcerptLead, kept with room
// to spare) and one character.
constexpr size_t CBeforeHit = CMaxExcerptBytes + 8;

bool IsLayoutByte(char C)
{
    return C == ' ' || C == '\t' || C == '\f';
}

bool HasText(std::string_view Line)
{
    return std::any_of(Line.begin(), Line.end(), [](char C) { return !IsLayoutByte(C); });
}

bool IsContinuation(char C)
{
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// The most bytes a hit of Query can span in a text: each UTF-16 unit is at
// most three characters once folded, of at most three bytes each, and each
// byte of the folded form stands for at most a character of four bytes.
size_t MaxHitBytes(const TTextQuery& Query)
{
    return 36 * Query.Text.size() + 4;
}

// The bytes a long line keeps in the buffer after the place up to which
// every hit has been decided.
size_t LongLineMargin(const TTextQuery& Query)
{
    return MaxHitBytes(Query) + CMaxExcerptBytes + 8;
}

size_t EffectiveBlock(size_t BlockBytes, const TTextQuery& Query)
{
    return std::max(BlockBytes, 8 * (LongLineMargin(Query) + CBeforeHit));
}

// Takes the NUL bytes out of the Size bytes at Data, in place; returns how
// many bytes are left. Runs of NUL bytes (a sparse file's holes) are passed
// over eight bytes at a time.
size_t RemoveNulBytes(char* Data, size_t Size)
{
    const char* const End = Data + Size;
    char* Out = static_cast<char*>(std::memchr(Data, 0, Size));
    if (Out == nullptr)
        return Size;
    const char* In = Out;
    while (In < End) {
        uint64_t Word = 0;
        while (End - In >= 8 && (std::memcpy(&Word, In, 8), Word == 0))
            In += 8;
        while (In < End && *In == 0)
            ++In;
        const void* Nul = std::memchr(In, 0, static_cast<size_t>(End - In));
        const char* const Stop = Nul == nullptr ? End : static_cast<const char*>(Nul);
        std::memmove(Out, In, static_cast<size_t>(Stop - In));
        Out += Stop - In;
        In = Stop;
    }
    return static_cast<size_t>(Out - Data);
}

// The title DocumentTitleLine takes from a long line, of which Part is the
// first half block at least: its text from the first byte that is no blank,
// cut at CMaxTitleLineBytes (before a character of Encoding) when more text
// follows; trimmed when it ends sooner, as far as Part shows.
std::string LongLineTitle(std::string_view Part, TTextEncoding Encoding)
{
    const auto First = std::find_if(Part.begin(), Part.end(), [](char C) { return !IsLayoutByte(C); });
    const std::string_view Text = Part.substr(static_cast<size_t>(First - Part.begin()));
    if (Text.size() <= CMaxTitleLineBytes || !HasText(Text.substr(CMaxTitleLineBytes))) {
        const std::vector<std::string_view> Lines{"-", "", Text.substr(0, std::min(Text.size(), CMaxTitleLineBytes))};
        return std::string(DocumentTitleLine(Lines, Encoding));
    }
    size_t End = CMaxTitleLineBytes;
    if (Encoding == TTextEncoding::teUtf8)
        while (End > 0 && IsContinuation(Text[End]))
            --End;
    return std::string(Text.substr(0, End));
}

// DetectTextEncoding of a file's bytes seen piece by piece (without the
// byte-order mark test, made on the file's first bytes): whether they hold a
// byte above 127 and are valid UTF-8. A character cut at a piece's end is
// carried over to the next.
class TUtf8Check final {
public:
    void Add(std::string_view Bytes)
    {
        if (!FValid || Bytes.empty())
            return;
        if (!FCarry.empty()) {
            const size_t Take = std::min(SequenceLength(FCarry[0]) - FCarry.size(), Bytes.size());
            FCarry.append(Bytes.substr(0, Take));
            Bytes.remove_prefix(Take);
            if (FCarry.size() < SequenceLength(FCarry[0]))
                return;
            FValid = IsValidUtf8(FCarry);
            FCarry.clear();
            if (!FValid)
                return;
        }
        // The bytes up to the last character's start, unless the bytes end in a whole one.
        size_t End = Bytes.size();
        for (size_t I = Bytes.size(); I > 0 && Bytes.size() - I < 4; --I) {
            const auto C = static_cast<unsigned char>(Bytes[I - 1]);
            if (C < 0x80)
                break;
            if (C >= 0xC0) {
                End = I - 1;
                break;
            }
        }
        const std::string_view Whole = Bytes.substr(0, End);
        FHigh = FHigh || End < Bytes.size() || HasHighBytes(Whole);
        FValid = IsValidUtf8(Whole);
        FCarry.assign(Bytes.substr(End));
    }

    // Whether all the bytes given make a UTF-8 text.
    bool IsUtf8() const { return FValid && FHigh && FCarry.empty(); }

private:
    static size_t SequenceLength(char Lead)
    {
        const auto C = static_cast<unsigned char>(Lead);
        return C >= 0xF8 ? 1 : C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : 2;
    }

    std::string FCarry;
    bool FHigh = false;
    bool FValid = true;
};

// The title line (DocumentTitleLine) of lines given one after the other.
class TTitleFinder final {
public:
    bool Wants() const { return FPhase != phDone; }
    // The next line: whether it has text, and (when Wants says so) the line
    // or its first part the title would be taken from.
    void Add(bool LineHasText, std::string_view Line, TTextEncoding Encoding)
    {
        switch (FPhase) {
        case phLead:
            if (LineHasText)
                FPhase = phHeader;
            break;
        case phHeader:
            if (!LineHasText)
                FPhase = phGap;
            break;
        case phGap:
            if (LineHasText) {
                // The rule of DocumentTitleLine applied to this line as the
                // first after a header and a blank line.
                const std::vector<std::string_view> Lines{"-", "", Line};
                FTitle = DocumentTitleLine(Lines, Encoding);
                FPhase = phDone;
            }
            break;
        case phDone:
            break;
        }
    }
    const std::string& Title() const { return FTitle; }

private:
    enum { phLead, phHeader, phGap, phDone } FPhase = phLead;
    std::string FTitle;
};

// One reading of the file in one encoding.
class TBlockSearch final {
public:
    TBlockSearch(int Fd, const TQueryMatcher& Matcher, TSearchFileResult& Result, size_t BlockBytes,
                 const std::atomic<bool>* Stopped)
        : FFd(Fd), FMatcher(Matcher), FResult(Result), FBlock(EffectiveBlock(BlockBytes, Matcher.Query())),
          FMargin(LongLineMargin(Matcher.Query())), FStopped(Stopped)
    {
        FBuffer.resize(BlockSearchBufferBytes(FBlock));
    }

    // Searches the file as a text in Encoding; Check, when given, sees all
    // of its bytes. Returns the system's reason of a failed read, or empty.
    std::string Run(TTextEncoding Encoding, TUtf8Check* Check);

private:
    bool IsStopped() const { return FStopped != nullptr && FStopped->load(); }
    std::string Read(TUtf8Check* Check);
    void SearchCompleteLines();
    bool SearchLongLine();
    void AddHit(std::string_view Part, size_t PartStart, size_t LineSize, size_t Line, size_t Position, size_t Length,
                size_t Utf16Position, size_t Utf16Length);
    // The next line break in the buffer at or after From, or FLength.
    size_t NextBreak(size_t From);
    // Moves the bytes from From on to the buffer's start.
    void Drop(size_t From);

    const int FFd;
    const TQueryMatcher& FMatcher;
    TSearchFileResult& FResult;
    const size_t FBlock;
    const size_t FMargin;
    const std::atomic<bool>* const FStopped;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;

    // The text read and not yet searched: FBuffer[FBegin, FLength), the file's
    // bytes without NUL bytes (and without a byte-order mark at its start).
    std::string FBuffer;
    size_t FLength = 0;
    size_t FBegin = 0;
    bool FAtStart = true;
    bool FEnd = false;
    // A CR ended the last bytes read: an LF at the start of the next ones ends no line.
    bool FAfterCr = false;
    // The index of the line FBegin starts.
    size_t FLine = 0;
    TTitleFinder FTitle;
    std::vector<std::string_view> FLines;
    std::vector<TLinesMatch> FMatches;

    // A line longer than half a block, searched piece by piece: the buffer
    // holds it from its byte FLongBase on, the bytes before are FLongUnits
    // UTF-16 units; hits are looked for from FFrom in the buffer.
    bool FLong = false;
    size_t FLongBase = 0;
    size_t FLongUnits = 0;
    size_t FFrom = 0;
    bool FLongHasText = false;
    bool FLongTitleSeen = false;
    std::string FLongTitleText;
    // The line's first hit, once found: its place and the line's bytes around it.
    bool FLongHit = false;
    TLineMatch FHitMatch;
    size_t FHitUnits = 0;
    size_t FHitUnitLength = 0;
    std::string FAround;
    size_t FAroundStart = 0;
};

std::string TBlockSearch::Run(TTextEncoding Encoding, TUtf8Check* Check)
{
    FEncoding = Encoding;
    FResult.Encoding = Encoding;
    FResult.Hits.clear();
    FResult.HitText.clear();
    FResult.Title.clear();
    if (::lseek(FFd, 0, SEEK_SET) < 0)
        return SystemErrorText(errno);
    while (!FEnd) {
        if (IsStopped())
            return {};
        if (std::string Error = Read(Check); !Error.empty())
            return Error;
        if (FLong && !SearchLongLine())
            continue;
        SearchCompleteLines();
        if (!FEnd && FLength - FBegin > FBlock / 2) {
            Drop(FBegin);
            FLong = true;
            FLongBase = 0;
            FLongUnits = 0;
            FFrom = 0;
            FLongHasText = false;
            FLongTitleSeen = false;
            FLongHit = false;
            SearchLongLine();
        }
    }
    if (!FResult.Hits.empty())
        FResult.Title = FTitle.Title();
    return {};
}

void TBlockSearch::Drop(size_t From)
{
    std::memmove(FBuffer.data(), FBuffer.data() + From, FLength - From);
    FLength -= From;
    FBegin -= std::min(FBegin, From);
}

std::string TBlockSearch::Read(TUtf8Check* Check)
{
    if (FBegin > 0)
        Drop(FBegin);
    const size_t Start = FLength;
    while (FLength < FBuffer.size()) {
        const ssize_t N = ::read(FFd, FBuffer.data() + FLength, FBuffer.size() - FLength);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return SystemErrorText(errno);
        }
        if (N == 0) {
            FEnd = true;
            break;
        }
        FLength += static_cast<size_t>(N);
    }
    std::string_view New(FBuffer.data() + Start, FLength - Start);
    if (Check != nullptr)
        Check->Add(New);
    if (FAtStart && New.starts_with(CUtf8Bom)) {
        std::memmove(FBuffer.data() + Start, FBuffer.data() + Start + CUtf8Bom.size(), New.size() - CUtf8Bom.size());
        FLength -= CUtf8Bom.size();
    }
    FAtStart = false;
    // NUL bytes are not part of the text.
    FLength = Start + RemoveNulBytes(FBuffer.data() + Start, FLength - Start);
    if (FAfterCr && FBegin < FLength) {
        if (FBuffer[FBegin] == '\n')
            ++FBegin;
        FAfterCr = false;
    }
    return {};
}

size_t TBlockSearch::NextBreak(size_t From)
{
    const char* const Data = FBuffer.data();
    const auto Find = [&](char C) {
        const void* At = std::memchr(Data + From, C, FLength - From);
        return At == nullptr ? FLength : static_cast<size_t>(static_cast<const char*>(At) - Data);
    };
    const size_t Lf = Find('\n');
    // A CR is looked for only before the LF (most files have none or one before each LF).
    const void* Cr = std::memchr(Data + From, '\r', Lf - From);
    return Cr == nullptr ? Lf : static_cast<size_t>(static_cast<const char*>(Cr) - Data);
}

void TBlockSearch::SearchCompleteLines()
{
    FLines.clear();
    size_t At = FBegin;
    while (At < FLength) {
        const size_t Break = NextBreak(At);
        if (Break == FLength) {
            // A text that does not end in a line break ends in a line without one.
            if (FEnd) {
                FLines.emplace_back(FBuffer.data() + At, FLength - At);
                At = FLength;
            }
            break;
        }
        FLines.emplace_back(FBuffer.data() + At, Break - At);
        At = Break + 1;
        if (FBuffer[Break] == '\r') {
            if (At < FLength)
                At += FBuffer[At] == '\n';
            else
                FAfterCr = true;
        }
    }
    FBegin = At;
    if (FLines.empty())
        return;
    const char* const First = FLines.front().data();
    const std::string_view Text(First, static_cast<size_t>(FLines.back().data() + FLines.back().size() - First));
    FMatcher.FindInLines(Text, FLines, FEncoding, FMatches);
    for (const TLinesMatch& Match : FMatches) {
        const std::string_view Line = FLines[Match.Line];
        const TLineMatch Hit = Match.Match;
        AddHit(Line, 0, Line.size(), FLine + Match.Line, Hit.Position, Hit.Length,
               Utf16Units(Line.substr(0, Hit.Position), FEncoding),
               Utf16Units(Line.substr(Hit.Position, Hit.Length), FEncoding));
    }
    for (size_t I = 0; I < FLines.size() && FTitle.Wants(); ++I)
        FTitle.Add(HasText(FLines[I]), FLines[I], FEncoding);
    FLine += FLines.size();
}

bool TBlockSearch::SearchLongLine()
{
    // The buffer holds the line from FLongBase on (FBegin is 0).
    const size_t Break = NextBreak(0);
    const bool Ends = Break < FLength || FEnd;
    const std::string_view Part(FBuffer.data(), Break);
    if (!FLongHasText)
        FLongHasText = HasText(Part);
    if (FLongBase == 0 && FTitle.Wants() && !FLongTitleSeen) {
        FLongTitleText = LongLineTitle(Part, FEncoding);
        FLongTitleSeen = true;
    }
    // Every hit starting before Decided is judged here: its bytes, the
    // character after it and its excerpt's end lie in the buffer.
    const size_t Decided = Ends ? Break : (Break > FMargin ? Break - FMargin : 0);
    if (!FLongHit && FFrom < Decided) {
        if (FEncoding == TTextEncoding::teUtf8)
            while (FFrom < Decided && IsContinuation(Part[FFrom]))
                ++FFrom;
        const TLineMatch Match = FMatcher.FindInLine(Part, FEncoding, FFrom);
        if (Match.IsFound() && Match.Position < Decided) {
            FLongHit = true;
            FHitMatch = {FLongBase + Match.Position, Match.Length};
            FHitUnits = FLongUnits + Utf16Units(Part.substr(0, Match.Position), FEncoding);
            FHitUnitLength = Utf16Units(Part.substr(Match.Position, Match.Length), FEncoding);
            const size_t From = Match.Position > CMaxExcerptBytes ? Match.Position - CMaxExcerptBytes : 0;
            FAround.assign(Part.substr(From, std::min(Part.size(), Match.Position + CMaxExcerptBytes + 1) - From));
            FAroundStart = FLongBase + From;
        }
    }
    if (Ends) {
        const size_t LineSize = FLongBase + Break;
        if (FLongHit)
            AddHit(FAround, FAroundStart, LineSize, FLine, FHitMatch.Position, FHitMatch.Length, FHitUnits,
                   FHitUnitLength);
        if (FTitle.Wants()) {
            // (A title whose text starts beyond the part kept is not seen.)
            const std::string_view Title = FLongTitleSeen ? std::string_view(FLongTitleText) : std::string_view();
            FTitle.Add(FLongHasText, HasText(Title) ? Title : std::string_view(), FEncoding);
        }
        ++FLine;
        FLong = false;
        FBegin = Break;
        if (Break < FLength) {
            FBegin = Break + 1;
            if (FBuffer[Break] == '\r') {
                if (FBegin < FLength)
                    FBegin += FBuffer[FBegin] == '\n';
                else
                    FAfterCr = true;
            }
        }
        return true;
    }
    // Keep what the next hits' whole-word rule and excerpts need; nothing once the line's hit is found.
    const size_t Keep = FLongHit ? FLength : (Decided > CBeforeHit ? Decided - CBeforeHit : 0);
    FLongUnits += Utf16Units(std::string_view(FBuffer.data(), Keep), FEncoding);
    FLongBase += Keep;
    FFrom = Decided - std::min(Decided, Keep);
    Drop(Keep);
    return false;
}

void TBlockSearch::AddHit(std::string_view Part, size_t PartStart, size_t LineSize, size_t Line, size_t Position,
                          size_t Length, size_t Utf16Position, size_t Utf16Length)
{
    const TExcerptRange Excerpt = HitExcerpt(Part, PartStart, LineSize, Position, FEncoding);
    TSearchHit Hit;
    Hit.Line = Line;
    Hit.FileLine = Line;
    Hit.TextStart = FResult.HitText.size();
    Hit.TextSize = Excerpt.Size;
    Hit.Position = Position - Excerpt.Start;
    Hit.Length = std::min(Length, Excerpt.Start + Excerpt.Size - Position);
    Hit.LinePosition = Position;
    Hit.LineSize = LineSize;
    Hit.Utf16Position = Utf16Position;
    Hit.Utf16Length = Utf16Length;
    FResult.Hits.push_back(Hit);
    FResult.HitText += Part.substr(Excerpt.Start - PartStart, Excerpt.Size);
}

} // namespace

size_t BlockSearchBufferBytes(size_t BlockBytes)
{
    // A block read after at most half a block of a line carried over.
    return BlockBytes + BlockBytes / 2;
}

std::string SearchFileInBlocks(int Fd, const TQueryMatcher& Matcher, TSearchFileResult& Result, size_t BlockBytes,
                               const std::atomic<bool>* Stopped)
{
    Result.Hits.clear();
    Result.HitText.clear();
    Result.Title.clear();
    if (Matcher.IsBlank())
        return {};
    BlockBytes = EffectiveBlock(BlockBytes, Matcher.Query());
    char Head[3];
    ssize_t HeadSize;
    while ((HeadSize = ::pread(Fd, Head, sizeof Head, 0)) < 0 && errno == EINTR)
        ;
    if (HeadSize < 0)
        return SystemErrorText(errno);
    if (std::string_view(Head, static_cast<size_t>(HeadSize)) == CUtf8Bom)
        return TBlockSearch(Fd, Matcher, Result, BlockBytes, Stopped).Run(TTextEncoding::teUtf8, nullptr);
    // Most large files are ASCII or Windows-1251: searched as such while
    // their encoding is judged, and once more as UTF-8 when they are that.
    TUtf8Check Check;
    std::string Error = TBlockSearch(Fd, Matcher, Result, BlockBytes, Stopped).Run(TTextEncoding::teAnsi, &Check);
    if (!Error.empty() || !Check.IsUtf8() || (Stopped != nullptr && Stopped->load()))
        return Error;
    return TBlockSearch(Fd, Matcher, Result, BlockBytes, Stopped).Run(TTextEncoding::teUtf8, nullptr);
}
