#include "search/TextQuery.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/TextFiles.h"

#include <utf8proc.h>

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

constexpr char32_t CNoBreakSpace = 0xA0;

// The code point starting at Text[I] and its length in bytes; a malformed
// or cut sequence is its first byte alone (Valid false).
struct TCodePoint {
    char32_t Code = 0;
    size_t Length = 1;
    bool Valid = false;
};

TCodePoint DecodeAt(std::string_view Text, size_t I)
{
    TCodePoint Point;
    utf8proc_int32_t Code = 0;
    const size_t Left = std::min<size_t>(Text.size() - I, 4);
    const utf8proc_ssize_t Read =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(Text.data() + I), static_cast<utf8proc_ssize_t>(Left), &Code);
    if (Read <= 0) {
        Point.Code = static_cast<unsigned char>(Text[I]);
        return Point;
    }
    Point.Code = static_cast<char32_t>(Code);
    Point.Length = static_cast<size_t>(Read);
    Point.Valid = true;
    return Point;
}

// The start of the code point that ends just before Text[I] (I > 0).
size_t PreviousStart(std::string_view Text, size_t I)
{
    size_t Start = I - 1;
    for (int K = 0; K < 3 && Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80; ++K)
        --Start;
    // Continuation bytes that no lead byte of the right length opens stand alone.
    return DecodeAt(Text, Start).Length == I - Start ? Start : I - 1;
}

void AppendUtf8(std::string& Out, char32_t Code)
{
    utf8proc_uint8_t Bytes[4];
    const utf8proc_ssize_t Length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(Code), Bytes);
    Out.append(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Length));
}

// Appends the matcher's folding of the valid character Code; returns how
// many characters it has.
size_t AppendFolded(std::string& Out, char32_t Code, bool MatchCase)
{
    if (Code == CNoBreakSpace) {
        Out += ' ';
        return 1;
    }
    if (MatchCase) {
        AppendUtf8(Out, Code);
        return 1;
    }
    utf8proc_int32_t Folded[8];
    utf8proc_int32_t BoundClass = 0;
    const utf8proc_ssize_t Count = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(Code), Folded, 8,
                                                           UTF8PROC_CASEFOLD, &BoundClass);
    if (Count <= 0 || Count > 8) {
        AppendUtf8(Out, Code);
        return 1;
    }
    for (utf8proc_ssize_t K = 0; K < Count; ++K)
        AppendUtf8(Out, static_cast<char32_t>(Folded[K]));
    return static_cast<size_t>(Count);
}

unsigned char AsciiLower(unsigned char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<unsigned char>(C - 'A' + 'a') : C;
}

// The characters beyond ASCII whose case folding holds an ASCII character
// (the Kelvin sign, "ß", the ligatures "ﬁ" and "ﬂ", ...), as the Unicode data
// gives them; no case-mapped character lies beyond the second plane.
class TAsciiFoldingChars {
public:
    TAsciiFoldingChars()
    {
        std::string Folded;
        for (char32_t C = 0x80; C < FSet.size(); ++C) {
            Folded.clear();
            AppendFolded(Folded, C, false);
            FSet[C] = std::any_of(Folded.begin(), Folded.end(), [](char B) { return static_cast<unsigned char>(B) < 0x80; });
        }
    }

    bool Contains(char32_t C) const { return C < FSet.size() && FSet[C]; }

private:
    std::vector<bool> FSet = std::vector<bool>(0x20000);
};

const TAsciiFoldingChars& AsciiFoldingChars()
{
    static const TAsciiFoldingChars Chars;
    return Chars;
}

} // namespace

bool IsWordCharacter(char32_t C)
{
    if (C < 0x80)
        return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(C))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
        return true;
    default:
        return false;
    }
}

bool IsBlankQueryText(std::u16string_view Text)
{
    for (const char16_t C : Text)
        if (!IsBlankChar(C))
            return false;
    return true;
}

const TByteFolding& AnsiMatchFolding(bool MatchCase)
{
    static const auto Make = [](bool Exact) {
        TByteFolding::TTable Table;
        for (unsigned B = 0; B < 256; ++B) {
            const auto Byte = static_cast<unsigned char>(B);
            Table[B] = Byte == CNoBreakSpace ? static_cast<unsigned char>(' ') : Exact ? Byte : AnsiUpperChar(Byte);
        }
        return TByteFolding(Table);
    };
    static const TByteFolding Exact = Make(true);
    static const TByteFolding Upper = Make(false);
    return MatchCase ? Exact : Upper;
}

void FoldUtf8Text(std::string_view Text, bool MatchCase, TFoldedText& Folded)
{
    std::string& Out = Folded.Text;
    Out.clear();
    Folded.Spans.clear();
    // With Match case only a no-break space changes: a text without one is its own folding.
    if (MatchCase && Text.find("\xC2\xA0") == std::string_view::npos) {
        Out.assign(Text);
        return;
    }
    Out.reserve(Text.size());
    size_t I = 0;
    while (I < Text.size()) {
        // ASCII runs fold byte by byte.
        while (I < Text.size() && static_cast<unsigned char>(Text[I]) < 0x80) {
            const auto Byte = static_cast<unsigned char>(Text[I++]);
            Out += static_cast<char>(MatchCase ? Byte : AsciiLower(Byte));
        }
        if (I >= Text.size())
            break;
        const TCodePoint Point = DecodeAt(Text, I);
        const size_t Start = Out.size();
        size_t Characters = 1;
        if (Point.Valid)
            Characters = AppendFolded(Out, Point.Code, MatchCase);
        else
            Out += Text[I];
        // A hit may start or end inside a folding of several characters ("ss" of "ß").
        if (Out.size() - Start != Point.Length || Characters > 1)
            Folded.Spans.push_back({Start, I, Out.size() - Start, Point.Length});
        I += Point.Length;
    }
}

namespace {

// The last span that starts at or before Position on the side Key picks; none when there is none.
template <class K>
const TFoldedText::TSpan* SpanAtOrBefore(const std::vector<TFoldedText::TSpan>& Spans, size_t Position, K Key)
{
    auto It = std::upper_bound(Spans.begin(), Spans.end(), Position,
                               [&](size_t P, const TFoldedText::TSpan& Span) { return P < Key(Span); });
    return It == Spans.begin() ? nullptr : &*std::prev(It);
}

} // namespace

size_t TFoldedText::OriginalStart(size_t Position) const
{
    const TSpan* Span = SpanAtOrBefore(Spans, Position, [](const TSpan& S) { return S.Folded; });
    if (Span == nullptr)
        return Position;
    if (Position < Span->Folded + Span->FoldedLength)
        return Span->Original;
    return Span->Original + Span->OriginalLength + (Position - Span->Folded - Span->FoldedLength);
}

size_t TFoldedText::OriginalEnd(size_t Position) const
{
    const TSpan* Span = SpanAtOrBefore(Spans, Position, [](const TSpan& S) { return S.Folded; });
    if (Span == nullptr)
        return Position;
    if (Position == Span->Folded)
        return Span->Original;
    if (Position < Span->Folded + Span->FoldedLength)
        return Span->Original + Span->OriginalLength;
    return Span->Original + Span->OriginalLength + (Position - Span->Folded - Span->FoldedLength);
}

size_t TFoldedText::FoldedOf(size_t Original) const
{
    const TSpan* Span = SpanAtOrBefore(Spans, Original, [](const TSpan& S) { return S.Original; });
    if (Span == nullptr)
        return Original;
    if (Original < Span->Original + Span->OriginalLength)
        return Span->Folded;
    return Span->Folded + Span->FoldedLength + (Original - Span->Original - Span->OriginalLength);
}

TQueryMatcher::TQueryMatcher(TTextQuery Query) : FQuery(std::move(Query))
{
    FBlank = IsBlankQueryText(FQuery.Text);
    FAscii = IsAsciiText(FQuery.Text);
    FHasBlank = std::any_of(FQuery.Text.begin(), FQuery.Text.end(), [](char16_t C) { return C == u' ' || C == 0xA0; });
    FAnsiNeedle = Utf16ToAnsi(FQuery.Text);
    FAnsiRepresentable = AnsiToUtf16(FAnsiNeedle) == FQuery.Text;
    const TByteFolding& Folding = AnsiMatchFolding(FQuery.MatchCase);
    for (char& C : FAnsiNeedle)
        C = static_cast<char>(Folding[static_cast<unsigned char>(C)]);
    TFoldedText Folded;
    FoldUtf8Text(Utf16ToUtf8(FQuery.Text), FQuery.MatchCase, Folded);
    FUtf8Needle = std::move(Folded.Text);
    FAnsiSearch = TByteNeedle(FAnsiNeedle, &Folding);
    FUtf8Search = TByteNeedle(FUtf8Needle);
}

std::string_view TQueryMatcher::Prepared(std::string_view Text, TTextEncoding Encoding, TFoldedText& Folded) const
{
    if (Encoding != TTextEncoding::teUtf8)
        return Text;
    FoldUtf8Text(Text, FQuery.MatchCase, Folded);
    return Folded.Text;
}

TLineMatch TQueryMatcher::FindBytes(std::string_view Text, TTextEncoding Encoding, size_t From) const
{
    // Text is as Prepared gives it; so are the hit's offsets.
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
        const auto IsWordByte = [&](size_t I) { return IsWordCharacter(AnsiCharToUtf16(static_cast<unsigned char>(Line[I]))); };
        if (Match.Position > 0 && IsWordByte(Match.Position - 1))
            return false;
        return End >= Line.size() || !IsWordByte(End);
    }
    const auto IsWordAt = [&](size_t I) {
        const TCodePoint Point = DecodeAt(Line, I);
        return Point.Valid && IsWordCharacter(Point.Code);
    };
    if (Match.Position > 0 && IsWordAt(PreviousStart(Line, Match.Position)))
        return false;
    return End >= Line.size() || !IsWordAt(End);
}

template <class F>
void TQueryMatcher::ForEachInLine(std::string_view Line, TTextEncoding Encoding, size_t Start, TFoldedText& Folded,
                                  F&& Sink) const
{
    if (FBlank || Start > Line.size())
        return;
    const std::string_view Text = Prepared(Line, Encoding, Folded);
    const bool Mapped = Encoding == TTextEncoding::teUtf8 && !Folded.Spans.empty();
    size_t From = Mapped ? Folded.FoldedOf(Start) : Start;
    size_t LastEnd = Start;
    for (;;) {
        const TLineMatch Found = FindBytes(Text, Encoding, From);
        if (!Found.IsFound())
            return;
        TLineMatch Hit = Found;
        if (Mapped) {
            Hit.Position = Folded.OriginalStart(Found.Position);
            Hit.Length = Folded.OriginalEnd(Found.Position + Found.Length) - Hit.Position;
        }
        // A hit inside one character's folding ("s" in "ß") is that whole character once.
        if (Hit.Position < LastEnd || (FQuery.WholeWord && !IsWordBoundary(Line, Encoding, Hit))) {
            From = Found.Position + 1;
            continue;
        }
        if (!Sink(Hit))
            return;
        LastEnd = Hit.Position + Hit.Length;
        From = Found.Position + std::max<size_t>(Found.Length, 1);
    }
}

TLineMatch TQueryMatcher::FindInLine(std::string_view Line, TTextEncoding Encoding, size_t From) const
{
    TFoldedText Folded;
    TLineMatch First;
    ForEachInLine(Line, Encoding, From, Folded, [&](TLineMatch Hit) {
        First = Hit;
        return false;
    });
    return First;
}

void TQueryMatcher::FindEveryHit(const std::vector<std::string>& Lines, TTextEncoding Encoding,
                                 std::vector<TLinesMatch>& Hits) const
{
    Hits.clear();
    TFoldedText Folded;
    for (size_t I = 0; I < Lines.size(); ++I)
        ForEachInLine(Lines[I], Encoding, 0, Folded, [&](TLineMatch Hit) {
            Hits.push_back({I, Hit});
            return true;
        });
}

void TQueryMatcher::FindInLines(std::string_view Text, const std::vector<std::string_view>& Lines,
                                TTextEncoding Encoding, std::vector<TLinesMatch>& Hits) const
{
    Hits.clear();
    if (FBlank || Lines.empty())
        return;
    // Offsets of Text and of its folding differ where a character's folding
    // has another length; a line's bytes fold in Text as in the line alone,
    // since the bytes around a line are line breaks (ASCII).
    TFoldedText Folded;
    const std::string_view Searched = Prepared(Text, Encoding, Folded);
    const bool Mapped = Encoding == TTextEncoding::teUtf8 && !Folded.Spans.empty();
    const auto StartOf = [&](size_t Line) { return static_cast<size_t>(Lines[Line].data() - Text.data()); };
    const auto ToSearched = [&](size_t Original) { return Mapped ? Folded.FoldedOf(Original) : Original; };
    size_t Line = 0;
    size_t From = ToSearched(StartOf(0));
    while (Line < Lines.size()) {
        const TLineMatch Found = FindBytes(Searched, Encoding, From);
        if (!Found.IsFound())
            return;
        const size_t Position = Mapped ? Folded.OriginalStart(Found.Position) : Found.Position;
        const size_t End = Mapped ? Folded.OriginalEnd(Found.Position + Found.Length) : Found.Position + Found.Length;
        // Lines that end before the bytes found hold no hit.
        while (Line < Lines.size() && StartOf(Line) + Lines[Line].size() < Position)
            ++Line;
        if (Line == Lines.size())
            return;
        const size_t Start = StartOf(Line);
        if (Position < Start) {
            // Found in a line break or in lines the normalisation removed.
            From = std::max(ToSearched(Start), Found.Position + 1);
            continue;
        }
        if (End <= Start + Lines[Line].size()) {
            const TLineMatch Match{Position - Start, End - Position};
            if (FQuery.WholeWord && !IsWordBoundary(Lines[Line], Encoding, Match)) {
                From = Found.Position + 1;
                continue;
            }
            Hits.push_back({Line, Match});
        }
        // Past the line's end: any later start in the line would be too.
        if (++Line < Lines.size())
            From = ToSearched(StartOf(Line));
    }
}

bool TQueryMatcher::MayHideAsciiHit(std::string_view Text) const
{
    const TAsciiFoldingChars* Folding = FQuery.MatchCase ? nullptr : &AsciiFoldingChars();
    if (Folding == nullptr && !FHasBlank)
        return false;
    size_t I = 0;
    while (I < Text.size()) {
        // Eight ASCII bytes at a time.
        while (I + 8 <= Text.size()) {
            uint64_t Word;
            std::memcpy(&Word, Text.data() + I, 8);
            if ((Word & 0x8080808080808080ULL) != 0)
                break;
            I += 8;
        }
        if (I < Text.size() && static_cast<unsigned char>(Text[I]) < 0x80) {
            ++I;
            continue;
        }
        if (I >= Text.size())
            break;
        const TCodePoint Point = DecodeAt(Text, I);
        if (Point.Valid && ((FHasBlank && Point.Code == CNoBreakSpace) || (Folding != nullptr && Folding->Contains(Point.Code))))
            return true;
        I += Point.Length;
    }
    return false;
}

bool TQueryMatcher::MayContain(std::string_view Bytes) const
{
    if (FBlank)
        return false;
    // NUL bytes are not part of the text: a hit may span them, and a hit
    // of the bytes as they are is one of the text without them too.
    std::string WithoutNuls;
    const std::string_view Text = Bytes.empty() || std::memchr(Bytes.data(), 0, Bytes.size()) == nullptr
                                      ? Bytes
                                      : WithoutNulBytes(Bytes, WithoutNuls);
    // An ASCII query has the same bytes in both encodings, and the code
    // page's search finds its hits in both but those of UTF-8 characters
    // whose folding is ASCII.
    if (FAscii) {
        if (FAnsiSearch.Find(Text, 0) != std::string_view::npos)
            return true;
        if (!MayHideAsciiHit(Text) || DetectTextEncoding(Bytes) != TTextEncoding::teUtf8)
            return false;
    }
    const TTextEncoding Encoding = FAscii ? TTextEncoding::teUtf8 : DetectTextEncoding(Bytes);
    TFoldedText Folded;
    return FindBytes(Prepared(Text, Encoding, Folded), Encoding, 0).IsFound();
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
    if (HasNul)
        return TPieceTest::ptWhole;
    // A character cut at the end of the bytes tested before is tested whole now.
    const size_t CharFrom = Tested > 3 ? Tested - 3 : 0;
    return MayHideAsciiHit(Bytes.substr(CharFrom)) ? TPieceTest::ptWhole : TPieceTest::ptNone;
}
