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

// What the split saw besides the line breaks: NUL bytes (the text must be
// split again without them) and bytes above 127.
struct TSplitSeen {
    bool Nul = false;
    bool High = false;
};

// Finds the CRs and LFs of the text block by block, and notes whether it
// holds NUL bytes and bytes above 127 on the way.
class TBlockScan final {
public:
    // Bit I set where byte I of the CSplitBlock bytes at At is a CR or an LF.
    uint64_t LineBreaks(const char* At)
    {
#if defined(__SSE2__)
        const __m128i B0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
        const __m128i B1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + 16));
        const __m128i B2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + 32));
        const __m128i B3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + 48));
        FNuls = _mm_or_si128(FNuls, _mm_or_si128(_mm_or_si128(IsNul(B0), IsNul(B1)), _mm_or_si128(IsNul(B2), IsNul(B3))));
        FHigh = _mm_or_si128(FHigh, _mm_or_si128(_mm_or_si128(B0, B1), _mm_or_si128(B2, B3)));
        return Breaks(B0) | Breaks(B1) << 16 | Breaks(B2) << 32 | Breaks(B3) << 48;
#else
        uint64_t Bits = 0;
        for (size_t I = 0; I < CSplitBlock; ++I) {
            const auto C = static_cast<unsigned char>(At[I]);
            if (C == '\r' || C == '\n')
                Bits |= uint64_t(1) << I;
            FNul = FNul || C == 0;
            FHigh = FHigh || C >= 0x80;
        }
        return Bits;
#endif
    }

    TSplitSeen Seen() const
    {
#if defined(__SSE2__)
        return {_mm_movemask_epi8(FNuls) != 0, _mm_movemask_epi8(FHigh) != 0};
#else
        return {FNul, FHigh};
#endif
    }

private:
#if defined(__SSE2__)
    static __m128i IsNul(__m128i Bytes) { return _mm_cmpeq_epi8(Bytes, _mm_setzero_si128()); }
    static uint64_t Breaks(__m128i Bytes)
    {
        const __m128i Found =
            _mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\n')));
        return static_cast<unsigned>(_mm_movemask_epi8(Found));
    }

    __m128i FNuls = _mm_setzero_si128();
    __m128i FHigh = _mm_setzero_si128();
#else
    bool FNul = false;
    bool FHigh = false;
#endif
};

// Splits text into lines, each given to Add(Start, Size): CR LF, a lone LF
// and a lone CR each end a line. The line breaks are found block by block (all CRs and
// LFs of sixty-four bytes at once), so the text is looked at once whatever
// its line ends. The lines are those of a text without NUL bytes only when
// the result says it saw none.
template <class TAdd>
TSplitSeen SplitLines(std::string_view Bytes, TAdd&& Add)
{
    const char* const Data = Bytes.data();
    const size_t Size = Bytes.size();
    TBlockScan Scan;
    // Where the line being read starts; a break before it is the LF of a CR LF taken already.
    size_t Start = 0;
    // The last bytes, padded with bytes that are no line breaks (and that count as no NUL bytes).
    char Tail[CSplitBlock];
    for (size_t Block = 0; Block < Size; Block += CSplitBlock) {
        const char* At = Data + Block;
        if (Size - Block < CSplitBlock) {
            std::memset(Tail, ' ', sizeof Tail);
            At = static_cast<const char*>(std::memcpy(Tail, At, Size - Block));
        }
        for (uint64_t Bits = Scan.LineBreaks(At); Bits != 0; Bits &= Bits - 1) {
            const size_t Break = Block + static_cast<size_t>(__builtin_ctzll(Bits));
            if (Break < Start)
                continue;
            Add(Data + Start, Break - Start);
            Start = Break + (Data[Break] == '\r' && Break + 1 < Size && Data[Break + 1] == '\n' ? 2 : 1);
        }
    }
    // A text that does not end in a line break ends in a line without one.
    if (Start < Size)
        Add(Data + Start, Size - Start);
    return Scan.Seen();
}

// Splits Bytes as SplitTextLines does into Lines (emptied first); returns
// the text split (Bytes without the byte-order mark, or their copy without
// NUL bytes in Storage) and whether it holds a byte above 127.
template <class TLine>
std::string_view SplitText(std::string_view Bytes, std::vector<TLine>& Lines, std::string& Storage, bool& High)
{
    if (Bytes.starts_with(CUtf8Bom))
        Bytes.remove_prefix(CUtf8Bom.size());
    Lines.clear();
    const auto Add = [&Lines](const char* Start, size_t Size) { Lines.emplace_back(Start, Size); };
    const TSplitSeen Seen = SplitLines(Bytes, Add);
    High = Seen.High;
    if (!Seen.Nul)
        return Bytes;
    // Rare: NUL bytes are not part of the text; the lines are those of the
    // text without them, so a run of NUL bytes at the end adds no line.
    const std::string_view Text = WithoutNulBytes(Bytes, Storage);
    Lines.clear();
    SplitLines(Text, Add);
    return Text;
}

} // namespace

void SplitLinesTo(std::string_view Text, TLineSink Sink, void* Context)
{
    SplitLines(Text, [Sink, Context](const char* Start, size_t Size) { Sink(Context, std::string_view(Start, Size)); });
}

std::string_view WithoutNulBytes(std::string_view Bytes, std::string& Storage)
{
    Storage.clear();
    Storage.reserve(Bytes.size());
    for (size_t Start = 0; Start < Bytes.size();) {
        const size_t Nul = std::min(Bytes.find('\0', Start), Bytes.size());
        Storage.append(Bytes.data() + Start, Nul - Start);
        Start = Nul + 1;
    }
    return Storage;
}

std::vector<std::string> SplitTextLines(std::string_view Bytes)
{
    std::vector<std::string> Lines;
    Lines.reserve(static_cast<size_t>(std::count(Bytes.begin(), Bytes.end(), '\n')) + 1);
    std::string Storage;
    bool High = false;
    SplitText(Bytes, Lines, Storage, High);
    return Lines;
}

std::string_view SplitTextLineViews(std::string_view Bytes, std::vector<std::string_view>& Lines, std::string& Storage,
                                    bool* HighBytes)
{
    bool High = false;
    const std::string_view Text = SplitText(Bytes, Lines, Storage, High);
    if (HighBytes != nullptr)
        *HighBytes = High;
    return Text;
}

TTextEncoding DetectTextEncoding(std::string_view Bytes)
{
    return DetectTextEncoding(Bytes, HasHighBytes(Bytes));
}

TTextEncoding DetectTextEncoding(std::string_view Bytes, bool HighBytes)
{
    if (Bytes.starts_with(CUtf8Bom))
        return TTextEncoding::teUtf8;
    if (HighBytes && IsValidUtf8(Bytes))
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
