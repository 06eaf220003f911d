#include "platform/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Streams.h"

namespace {

// How many bytes the line split looks at in one step.
constexpr size_t CSplitBlock = 64;

// Bit I set where byte I of the CSplitBlock bytes at At is a CR or an LF.
inline uint64_t LineBreakBits(const char* At)
{
#if defined(__SSE2__)
    const __m128i Cr = _mm_set1_epi8('\r');
    const __m128i Lf = _mm_set1_epi8('\n');
    uint64_t Bits = 0;
    for (size_t Part = 0; Part < CSplitBlock; Part += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Part));
        const __m128i Breaks = _mm_or_si128(_mm_cmpeq_epi8(Bytes, Cr), _mm_cmpeq_epi8(Bytes, Lf));
        Bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(Breaks))) << Part;
    }
    return Bits;
#else
    uint64_t Bits = 0;
    for (size_t I = 0; I < CSplitBlock; ++I)
        if (At[I] == '\r' || At[I] == '\n')
            Bits |= uint64_t(1) << I;
    return Bits;
#endif
}

// Splits text without NUL bytes into lines, added to Lines: CR LF, a lone LF
// and a lone CR each end a line. The line breaks are found block by block
// (all CRs and LFs of sixty-four bytes at once), so the text is looked at once
// whatever its line ends.
template <class TLine>
void SplitLines(std::string_view Bytes, std::vector<TLine>& Lines)
{
    const char* const Data = Bytes.data();
    const size_t Size = Bytes.size();
    // Where the line being read starts; a break before it is the LF of a CR LF taken already.
    size_t Start = 0;
    // The last bytes, padded with bytes that are no line breaks.
    char Tail[CSplitBlock] = {};
    for (size_t Block = 0; Block < Size; Block += CSplitBlock) {
        const char* At = Data + Block;
        if (Size - Block < CSplitBlock)
            At = static_cast<const char*>(std::memcpy(Tail, At, Size - Block));
        for (uint64_t Bits = LineBreakBits(At); Bits != 0; Bits &= Bits - 1) {
            const size_t Break = Block + static_cast<size_t>(__builtin_ctzll(Bits));
            if (Break < Start)
                continue;
            Lines.emplace_back(Data + Start, Break - Start);
            Start = Break + (Data[Break] == '\r' && Break + 1 < Size && Data[Break + 1] == '\n' ? 2 : 1);
        }
    }
    // A text that does not end in a line break ends in a line without one.
    if (Start < Size)
        Lines.emplace_back(Data + Start, Size - Start);
}

// The text of Bytes that is split into lines: without a byte-order mark at
// the start and without NUL bytes; when there are NUL bytes (rare), the text
// is copied into Storage without them, run by run.
std::string_view TextToSplit(std::string_view Bytes, std::string& Storage)
{
    if (Bytes.starts_with(CUtf8Bom))
        Bytes.remove_prefix(CUtf8Bom.size());
    if (Bytes.empty() || std::memchr(Bytes.data(), '\0', Bytes.size()) == nullptr)
        return Bytes;
    Storage.clear();
    Storage.reserve(Bytes.size());
    for (size_t Start = 0; Start < Bytes.size();) {
        const size_t Nul = std::min(Bytes.find('\0', Start), Bytes.size());
        Storage.append(Bytes.data() + Start, Nul - Start);
        Start = Nul + 1;
    }
    return Storage;
}

} // namespace

std::vector<std::string> SplitTextLines(std::string_view Bytes)
{
    std::string Storage;
    const std::string_view Text = TextToSplit(Bytes, Storage);
    std::vector<std::string> Lines;
    Lines.reserve(static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')) + 1);
    SplitLines(Text, Lines);
    return Lines;
}

std::string_view SplitTextLineViews(std::string_view Bytes, std::vector<std::string_view>& Lines, std::string& Storage)
{
    const std::string_view Text = TextToSplit(Bytes, Storage);
    Lines.clear();
    SplitLines(Text, Lines);
    return Text;
}

TTextEncoding DetectTextEncoding(std::string_view Bytes)
{
    if (Bytes.starts_with(CUtf8Bom))
        return TTextEncoding::teUtf8;
    if (HasHighBytes(Bytes) && IsValidUtf8(Bytes))
        return TTextEncoding::teUtf8;
    return TTextEncoding::teAnsi;
}

namespace {

constexpr uint64_t COnes = 0x0101010101010101ull;
constexpr uint64_t CLowBits = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t CHighBits = 0x8080808080808080ull;

// The high bit of each byte of Word that equals C.
uint64_t BytesEqual(uint64_t Word, unsigned char C)
{
    const uint64_t X = Word ^ (COnes * C);
    return ~(((X & CLowBits) + CLowBits) | X) & CHighBits;
}

// The number of control bytes of the eight in Word: below 32 but tab, LF,
// form feed and CR, and 127.
int ControlsInWord(uint64_t Word)
{
    // The high bit of each byte that is 32 or above.
    const uint64_t AtLeast32 = ((Word & CLowBits) + COnes * (128 - 32)) | Word;
    const uint64_t Below32 = ~AtLeast32 & CHighBits;
    const uint64_t Deletes = BytesEqual(Word, 127);
    // Most words of a text hold no byte below 32.
    if ((Below32 | Deletes) == 0)
        return 0;
    const uint64_t Allowed = BytesEqual(Word, '\t') | BytesEqual(Word, '\n') | BytesEqual(Word, '\f') |
                             BytesEqual(Word, '\r');
    const uint64_t Controls = (Below32 & ~Allowed) | Deletes;
    // The high bits counted by one multiplication (no population-count instruction is assumed).
    return static_cast<int>(((Controls >> 7) * COnes) >> 56);
}

} // namespace

bool LooksLikeText(std::string_view Bytes)
{
    // The share of such bytes above which a file is taken for binary data.
    constexpr size_t CMaxControlPercent = 1;
    // Eight bytes at a time, counted without a branch per byte.
    size_t Controls = 0;
    size_t I = 0;
    for (; I + 8 <= Bytes.size(); I += 8) {
        uint64_t Word;
        std::memcpy(&Word, Bytes.data() + I, 8);
        Controls += static_cast<size_t>(ControlsInWord(Word));
    }
    if (I < Bytes.size()) {
        uint64_t Word = COnes * ' ';
        std::memcpy(&Word, Bytes.data() + I, Bytes.size() - I);
        Controls += static_cast<size_t>(ControlsInWord(Word));
    }
    return Controls * 100 <= Bytes.size() * CMaxControlPercent;
}

std::string ReadFileBytes(const std::string& FileName)
{
    // A FIFO would wait for a writer and a device such as /dev/zero never ends.
    TFileStream Stream(FileName, TFileMode::fmOpenReadRegular);
    // The size from the file system is read in one piece, so that a failing
    // read surfaces; anything the file has grown by since is read after it.
    std::string Bytes;
    const int64_t Size = Stream.GetSize();
    if (Size > 0) {
        Bytes.resize(static_cast<size_t>(Size));
        Stream.ReadBuffer(Bytes.data(), Bytes.size());
    }
    char Buffer[65536];
    for (;;) {
        const size_t N = Stream.Read(Buffer, sizeof Buffer);
        if (N == 0)
            break;
        Bytes.append(Buffer, N);
    }
    return Bytes;
}

TTextFileLines ReadTextBytes(std::string_view Bytes)
{
    TTextFileLines Result;
    Result.Encoding = DetectTextEncoding(Bytes);
    Result.Lines = SplitTextLines(Bytes);
    Result.LooksLikeText = LooksLikeText(Bytes);
    return Result;
}

TTextFileLines ReadTextFile(const std::string& FileName)
{
    return ReadTextBytes(ReadFileBytes(FileName));
}
