#include "platform/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Streams.h"

namespace {

// The first Byte at or after P, or End when there is none.
const char* FindByte(const char* P, const char* End, char Byte)
{
    const void* Found = std::memchr(P, Byte, static_cast<size_t>(End - P));
    return Found ? static_cast<const char*>(Found) : End;
}

// Splits text without NUL bytes into lines. Line ends are found with block
// searches: the next LF, then a CR before it (a lone CR ends a line too, CR
// LF ends one line). The LF found is kept until the lines before it are
// taken, so text of lone CRs stays linear.
std::vector<std::string> SplitLines(std::string_view Bytes)
{
    std::vector<std::string> Lines;
    Lines.reserve(static_cast<size_t>(std::count(Bytes.begin(), Bytes.end(), '\n')) + 1);

    const char* P = Bytes.data();
    const char* const End = P + Bytes.size();
    const char* Lf = FindByte(P, End, '\n');
    while (P < End) {
        if (Lf < P)
            Lf = FindByte(P, End, '\n');
        const char* const Cr = FindByte(P, Lf, '\r');
        Lines.emplace_back(P, Cr);
        if (Cr + 1 < Lf || (Cr < Lf && Lf == End)) {
            // A lone CR: before the next LF (not right before it), or with no LF after it.
            P = Cr + 1;
        } else if (Lf == End) {
            break;
        } else {
            P = Lf + 1;
        }
    }
    return Lines;
}

} // namespace

std::vector<std::string> SplitTextLines(std::string_view Bytes)
{
    if (Bytes.starts_with(CUtf8Bom))
        Bytes.remove_prefix(CUtf8Bom.size());
    if (Bytes.find('\0') == std::string_view::npos)
        return SplitLines(Bytes);
    // Rare: NUL bytes are not part of the text; the lines are those of the
    // text without them, so a run of NUL bytes at the end adds no line.
    std::string Text;
    Text.reserve(Bytes.size());
    for (const char C : Bytes)
        if (C != '\0')
            Text.push_back(C);
    return SplitLines(Text);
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
