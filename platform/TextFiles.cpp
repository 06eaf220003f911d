#include "platform/TextFiles.h"

#include <algorithm>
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

bool LooksLikeText(std::string_view Bytes)
{
    // The share of such bytes above which a file is taken for binary data.
    constexpr size_t CMaxControlPercent = 1;
    const size_t Controls = static_cast<size_t>(std::count_if(Bytes.begin(), Bytes.end(), [](char C) {
        const auto B = static_cast<unsigned char>(C);
        return (B < 32 && B != '\t' && B != '\n' && B != '\f' && B != '\r') || B == 127;
    }));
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
