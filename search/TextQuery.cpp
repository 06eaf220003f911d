#include "search/TextQuery.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/TextFiles.h"

namespace {

bool IsBlankChar(char16_t C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f' || C == u'\v' || C == 0xA0;
}

bool IsAsciiText(std::u16string_view Text)
{
    for (const char16_t C : Text)
        if (C >= 0x80)
            return false;
    return true;
}

unsigned char AsciiUpper(unsigned char C)
{
    return C >= 'a' && C <= 'z' ? static_cast<unsigned char>(C - 'a' + 'A') : C;
}

// Code points of two UTF-8 bytes (U+0080 to U+07FF): the upper-case form of
// each letter of the code page there (itself for the others), and whether it
// is a letter of the code page.
struct TUtf8Tables {
    std::array<char16_t, 0x800> Upper{};
    std::array<bool, 0x800> Letter{};

    TUtf8Tables()
    {
        for (size_t C = 0; C < Upper.size(); ++C)
            Upper[C] = static_cast<char16_t>(C);
        for (unsigned B = 0x80; B < 0x100; ++B) {
            const auto Byte = static_cast<unsigned char>(B);
            const char16_t Code = AnsiCharToUtf16(Byte);
            const char16_t UpperCode = AnsiCharToUtf16(AnsiUpperChar(Byte));
            if (Code < 0x80 || Code >= 0x800 || !IsAnsiAlpha(Byte))
                continue;
            Letter[Code] = true;
            // Both forms of two bytes, so a folded text keeps its offsets.
            if (UpperCode >= 0x80 && UpperCode < 0x800)
                Upper[Code] = UpperCode;
        }
    }
};

const TUtf8Tables& Utf8Tables()
{
    static const TUtf8Tables Tables;
    return Tables;
}

// Letters of the scripts beyond the code page that RFC texts hold in UTF-8
// (Latin, Greek, Cyrillic); characters of other scripts are not word characters.
bool IsWordCodePoint(char32_t C)
{
    if (C < 0x80)
        return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
    if (C < 0x800 && Utf8Tables().Letter[C])
        return true;
    if (C == 0xAA || C == 0xB5 || C == 0xBA)
        return true;
    if (C >= 0xC0 && C <= 0x24F)
        return C != 0xD7 && C != 0xF7;
    return (C >= 0x370 && C <= 0x3FF && C != 0x37E && C != 0x387) || (C >= 0x400 && C <= 0x52F && (C < 0x482 || C > 0x489)) ||
           (C >= 0x1E00 && C <= 0x1FFF);
}

// The code point starting at Text[I] (a lead byte), or U+FFFD for a malformed one.
char32_t DecodeAt(std::string_view Text, size_t I)
{
    const auto B0 = static_cast<unsigned char>(Text[I]);
    if (B0 < 0x80)
        return B0;
    size_t Count = 0;
    char32_t C = 0;
    if ((B0 & 0xE0) == 0xC0) {
        Count = 1;
        C = B0 & 0x1F;
    } else if ((B0 & 0xF0) == 0xE0) {
        Count = 2;
        C = B0 & 0x0F;
    } else if ((B0 & 0xF8) == 0xF0) {
        Count = 3;
        C = B0 & 0x07;
    } else {
        return 0xFFFD;
    }
    if (I + Count >= Text.size())
        return 0xFFFD;
    for (size_t K = 1; K <= Count; ++K) {
        const auto B = static_cast<unsigned char>(Text[I + K]);
        if ((B & 0xC0) != 0x80)
            return 0xFFFD;
        C = (C << 6) | (B & 0x3F);
    }
    return C;
}

// The start of the code point that ends just before Text[I] (I > 0).
size_t PreviousStart(std::string_view Text, size_t I)
{
    size_t Start = I - 1;
    for (int K = 0; K < 3 && Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80; ++K)
        --Start;
    return Start;
}

bool IsAnsiWordByte(unsigned char C)
{
    return C == '_' || IsAnsiAlphaNumeric(C);
}

} // namespace

bool IsBlankQueryText(std::u16string_view Text)
{
    for (const char16_t C : Text)
        if (!IsBlankChar(C))
            return false;
    return true;
}

const TByteFolding& AnsiUpperFolding()
{
    static const TByteFolding Folding = [] {
        TByteFolding::TTable Table;
        for (unsigned B = 0; B < 256; ++B)
            Table[B] = AnsiUpperChar(static_cast<unsigned char>(B));
        return TByteFolding(Table);
    }();
    return Folding;
}

std::string FoldUtf8Text(std::string_view Text)
{
    const TUtf8Tables& Tables = Utf8Tables();
    std::string Folded(Text);
    for (size_t I = 0; I < Folded.size(); ++I) {
        const auto B0 = static_cast<unsigned char>(Folded[I]);
        if (B0 < 0x80) {
            Folded[I] = static_cast<char>(AsciiUpper(B0));
            continue;
        }
        if ((B0 & 0xE0) != 0xC0 || I + 1 >= Folded.size())
            continue;
        const auto B1 = static_cast<unsigned char>(Folded[I + 1]);
        if ((B1 & 0xC0) != 0x80)
            continue;
        const char16_t Code = static_cast<char16_t>(((B0 & 0x1F) << 6) | (B1 & 0x3F));
        const char16_t Upper = Tables.Upper[Code];
        if (Upper != Code) {
            Folded[I] = static_cast<char>(0xC0 | (Upper >> 6));
            Folded[I + 1] = static_cast<char>(0x80 | (Upper & 0x3F));
        }
        ++I;
    }
    return Folded;
}

TQueryMatcher::TQueryMatcher(TTextQuery Query) : FQuery(std::move(Query))
{
    FBlank = IsBlankQueryText(FQuery.Text);
    FAscii = IsAsciiText(FQuery.Text);
    FAnsiNeedle = Utf16ToAnsi(FQuery.Text);
    FAnsiRepresentable = AnsiToUtf16(FAnsiNeedle) == FQuery.Text;
    FUtf8Needle = Utf16ToUtf8(FQuery.Text);
    if (!FQuery.MatchCase) {
        AnsiUpperCaseInPlace(FAnsiNeedle);
        FUtf8Needle = FoldUtf8Text(FUtf8Needle);
    }
    FAnsiSearch = TByteNeedle(FAnsiNeedle, FQuery.MatchCase ? nullptr : &AnsiUpperFolding());
    FUtf8Search = TByteNeedle(FUtf8Needle);
}

TLineMatch TQueryMatcher::FindBytes(std::string_view Text, TTextEncoding Encoding, size_t From) const
{
    // Text is the folded text for UTF-8 without Match case.
    TLineMatch Match;
    if (Encoding == TTextEncoding::teUtf8) {
        Match.Position = FUtf8Search.Find(Text, From);
        Match.Length = FUtf8Needle.size();
    } else if (FAnsiRepresentable) {
        Match.Position = FAnsiSearch.Find(Text, From);
        Match.Length = FAnsiNeedle.size();
    }
    return Match;
}

bool TQueryMatcher::IsWordBoundary(std::string_view Line, TTextEncoding Encoding, TLineMatch Match) const
{
    const size_t End = Match.Position + Match.Length;
    if (Encoding == TTextEncoding::teAnsi) {
        if (Match.Position > 0 && IsAnsiWordByte(static_cast<unsigned char>(Line[Match.Position - 1])))
            return false;
        return End >= Line.size() || !IsAnsiWordByte(static_cast<unsigned char>(Line[End]));
    }
    if (Match.Position > 0 && IsWordCodePoint(DecodeAt(Line, PreviousStart(Line, Match.Position))))
        return false;
    return End >= Line.size() || !IsWordCodePoint(DecodeAt(Line, End));
}

TLineMatch TQueryMatcher::FindInLine(std::string_view Line, TTextEncoding Encoding, size_t From) const
{
    if (FBlank)
        return {};
    std::string Folded;
    std::string_view Text = Line;
    if (Encoding == TTextEncoding::teUtf8 && !FQuery.MatchCase) {
        Folded = FoldUtf8Text(Line);
        Text = Folded;
    }
    for (;;) {
        const TLineMatch Match = FindBytes(Text, Encoding, From);
        if (!Match.IsFound() || !FQuery.WholeWord || IsWordBoundary(Line, Encoding, Match))
            return Match;
        From = Match.Position + 1;
    }
}

void TQueryMatcher::FindInLines(std::string_view Text, const std::vector<std::string_view>& Lines,
                                TTextEncoding Encoding, std::vector<TLinesMatch>& Hits) const
{
    Hits.clear();
    if (FBlank || Lines.empty())
        return;
    // Folding keeps every byte offset, and a line's bytes fold in Text as in
    // the line alone: the bytes around a line are line breaks (ASCII).
    std::string Folded;
    std::string_view Searched = Text;
    if (Encoding == TTextEncoding::teUtf8 && !FQuery.MatchCase) {
        Folded = FoldUtf8Text(Text);
        Searched = Folded;
    }
    const auto StartOf = [&](size_t Line) { return static_cast<size_t>(Lines[Line].data() - Text.data()); };
    size_t Line = 0;
    size_t From = StartOf(0);
    while (Line < Lines.size()) {
        const TLineMatch Found = FindBytes(Searched, Encoding, From);
        if (!Found.IsFound())
            return;
        const size_t Position = Found.Position;
        // Lines that end before the bytes found hold no hit.
        while (Line < Lines.size() && StartOf(Line) + Lines[Line].size() < Position)
            ++Line;
        if (Line == Lines.size())
            return;
        const size_t Start = StartOf(Line);
        if (Position < Start) {
            // Found in a line break or in lines the normalisation removed.
            From = Start;
            continue;
        }
        if (Position + Found.Length <= Start + Lines[Line].size()) {
            const TLineMatch Match{Position - Start, Found.Length};
            if (FQuery.WholeWord && !IsWordBoundary(Lines[Line], Encoding, Match)) {
                From = Position + 1;
                continue;
            }
            Hits.push_back({Line, Match});
        }
        // Past the line's end: any later start in the line would be too.
        if (++Line < Lines.size())
            From = StartOf(Line);
    }
}

bool TQueryMatcher::MayContain(std::string_view Bytes) const
{
    if (FBlank)
        return false;
    // An ASCII query has the same bytes in both encodings, and no byte above
    // 127 folds to an ASCII one, so the code page's search serves both.
    const TTextEncoding Encoding = FAscii ? TTextEncoding::teAnsi : DetectTextEncoding(Bytes);
    auto Contains = [&](std::string_view Text) {
        if (Encoding == TTextEncoding::teUtf8 && !FQuery.MatchCase)
            return FindBytes(FoldUtf8Text(Text), Encoding, 0).IsFound();
        return FindBytes(Text, Encoding, 0).IsFound();
    };
    // NUL bytes are not part of the text: a hit may span them, and a hit
    // of the bytes as they are is one of the text without them too.
    if (Bytes.empty() || std::memchr(Bytes.data(), 0, Bytes.size()) == nullptr)
        return Contains(Bytes);
    std::string Text;
    return Contains(WithoutNulBytes(Bytes, Text));
}

TQueryMatcher::TPieceTest TQueryMatcher::TestPiece(std::string_view Bytes, size_t Tested) const
{
    if (FBlank)
        return TPieceTest::ptNone;
    if (!FAscii)
        return TPieceTest::ptWhole;
    // A hit may start in the last bytes tested before and end in the new ones.
    const size_t Overlap = FAnsiNeedle.empty() ? 0 : FAnsiNeedle.size() - 1;
    const size_t From = Tested > Overlap ? Tested - Overlap : 0;
    bool HasNul = false;
    if (FAnsiSearch.FindNotingNul(Bytes, From, HasNul) != std::string_view::npos)
        return TPieceTest::ptHit;
    return HasNul ? TPieceTest::ptWhole : TPieceTest::ptNone;
}
