#include "document/PageJoins.h"

#include <algorithm>
#include <array>
#include <utility>

#include "document/AllHeadings.h"
#include "document/PageFurniture.h"
#include "platform/AsciiClasses.h"

namespace {

constexpr char CFormFeed = '\f';
constexpr size_t CTabWidth = 8;
// The right margin of a document too short to measure, and the bounds of a measured one.
constexpr size_t CDefaultMargin = 72;
constexpr size_t CMinMargin = 50;
constexpr size_t CMaxWidth = 200;
// One text line in CMarginShare reaches the margin.
constexpr size_t CMarginShare = 100;
constexpr size_t CMinMarginLines = 2;
constexpr size_t CMinMeasuredLines = 20;
// A document of more lines is measured on every CSampleStep-th line.
constexpr size_t CSampledLength = 2000;
constexpr size_t CSampleStep = 4;
// Lines within this many columns of the margin are running text, whose
// indentation is the document's text indentation.
constexpr size_t CFilledBand = 10;
// An indentation of running text is common: it has at least a quarter of
// the lines of the most common one.
constexpr size_t CCommonShare = 4;
// The walk up from the last line above a break to the start of its paragraph
// stops after this many lines (a page is shorter).
constexpr size_t CMaxParagraphWalk = 64;
// A line of at least this many capitals and no small letters, at most this
// long, is a heading.
constexpr size_t CMinCapitalHeading = 4;
constexpr size_t CMaxCapitalHeading = 40;
// The longest tag of a reference entry taken for a list item's marker.
constexpr size_t CMaxTag = 40;

size_t IndentOf(std::string_view Line)
{
    size_t Column = 0;
    for (const char C : Line) {
        if (C == ' ')
            ++Column;
        else if (C == '\t')
            Column = (Column / CTabWidth + 1) * CTabWidth;
        else
            break;
    }
    return Column;
}

std::string_view TrimmedRight(std::string_view Line)
{
    const size_t End = Line.find_last_not_of(" \t");
    return End == std::string_view::npos ? std::string_view() : Line.substr(0, End + 1);
}

// The text of a line without the blanks around it.
std::string_view Body(std::string_view Line)
{
    const std::string_view Right = TrimmedRight(Line);
    const size_t Start = Right.find_first_not_of(" \t");
    return Start == std::string_view::npos ? std::string_view() : Right.substr(Start);
}

// Characters: in UTF-8 the bytes that start one.
size_t CharCount(std::string_view Text, bool Utf8)
{
    if (!Utf8)
        return Text.size();
    size_t Count = 0;
    for (const char C : Text)
        Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80 ? 1 : 0;
    return Count;
}

// The column the text of the line ends in: its indentation and its characters.
size_t WidthOf(std::string_view Line, bool Utf8)
{
    const std::string_view Right = TrimmedRight(Line);
    const size_t Start = Right.find_first_not_of(" \t");
    if (Start == std::string_view::npos)
        return 0;
    return IndentOf(Right) + CharCount(Right.substr(Start), Utf8);
}

// The width of the text's first word, with the number after a word that the
// formatter keeps with it ("Section 6.2.1", "RFC 8446").
size_t FirstWordWidth(std::string_view Text, bool Utf8)
{
    static constexpr std::array<std::string_view, 9> CKeptWithNumber = {
        "Section", "Sections", "Appendix", "RFC", "Figure", "Table", "BCP", "STD", "Step"};
    size_t End = std::min(Text.find(' '), Text.size());
    if (End + 1 < Text.size() && std::find(CKeptWithNumber.begin(), CKeptWithNumber.end(), Text.substr(0, End)) !=
                                     CKeptWithNumber.end()) {
        const char After = Text[End + 1];
        if (IsAsciiDigit(After) || IsAsciiUpper(After))
            End = std::min(Text.find(' ', End + 1), Text.size());
    }
    return CharCount(Text.substr(0, End), Utf8);
}


// The start of a list item: a bullet ("o", "*", "-", "•"), a number or a
// letter with "." or ")" ("1.", "2)", "a."), one in parentheses ("(3)",
// "(b)") or brackets ("[4]"), then a blank and text. TextColumn is the
// column of that text, where the item's further lines begin.
bool IsListItemStart(std::string_view Line, size_t& TextColumn)
{
    const size_t Indent = IndentOf(Line);
    const size_t Start = Line.find_first_not_of(" \t");
    if (Start == std::string_view::npos)
        return false;
    const std::string_view Text = Line.substr(Start);
    size_t Marker = 0;
    if (Text.size() > 1 && (Text[0] == 'o' || Text[0] == '*' || Text[0] == '-'))
        Marker = 1;
    else if (Text.substr(0, 3) == "\xE2\x80\xA2")
        Marker = 3;
    else if (!Text.empty() && Text[0] == '(') {
        // "(3)", "(b)", "(iv)", "(A)"; not "(URL)".
        size_t P = 1;
        while (P < Text.size() && P <= 3 && (IsAsciiDigit(Text[P]) || IsAsciiLower(Text[P])))
            ++P;
        if (P == 1 && P < Text.size() && IsAsciiLetter(Text[P]))
            P = 2;
        if (P > 1 && P < Text.size() && Text[P] == ')')
            Marker = P + 1;
    } else if (!Text.empty() && Text[0] == '[') {
        // A reference entry's tag ("[RFC3031]", "[I-D.ietf-x]").
        size_t P = 1;
        while (P < Text.size() && P <= CMaxTag &&
               (IsAsciiDigit(Text[P]) || IsAsciiLetter(Text[P]) || std::string_view("-._/").find(Text[P]) != std::string_view::npos))
            ++P;
        if (P > 1 && P < Text.size() && Text[P] == ']')
            Marker = P + 1;
    } else {
        // "3.", "3)", "a.", and numbers of a contents list ("3.1.", "3.1").
        size_t P = 0;
        while (P < Text.size() && P < 3 && IsAsciiDigit(Text[P]))
            ++P;
        if (P == 0 && !Text.empty() && IsAsciiLetter(Text[0]))
            P = 1;
        if (P > 0 && P < Text.size() && (Text[P] == '.' || Text[P] == ')'))
            Marker = P + 1;
        while (Marker > 0 && Text[Marker - 1] == '.' && Marker < Text.size() && IsAsciiDigit(Text[Marker])) {
            P = Marker;
            while (P < Text.size() && IsAsciiDigit(Text[P]))
                ++P;
            Marker = P < Text.size() && Text[P] == '.' ? P + 1 : P;
        }
    }
    if (Marker == 0 || Marker >= Text.size() || Text[Marker] != ' ')
        return false;
    // A reference entry's tag stands apart from its text ("[RFC2616] says" is a sentence).
    if (Text[0] == '[' && (Marker + 1 >= Text.size() || Text[Marker + 1] != ' '))
        return false;
    const size_t TextStart = Text.find_first_not_of(' ', Marker);
    if (TextStart == std::string_view::npos)
        return false;
    // "3.2 of [RFC9110]" goes on a sentence: a number without a period after
    // it and then a word in lower case is no item's.
    if (IsAsciiDigit(Text[Marker - 1]) && IsAsciiLower(Text[TextStart]))
        return false;
    // The bytes of a marker are one column each but for the bullet.
    TextColumn = Indent + TextStart - (Marker == 3 ? 2 : 0);
    return true;
}

// The line ends a sentence (".", "!", "?" or ":" before any closing quotes
// and brackets), not an abbreviation that goes on ("e.g.", "i.e.").
bool EndsSentence(std::string_view Text)
{
    while (!Text.empty() && (Text.back() == ')' || Text.back() == '"' || Text.back() == '\'' || Text.back() == ']'))
        Text.remove_suffix(1);
    if (Text.empty())
        return false;
    const char Last = Text.back();
    if (Last != '.' && Last != '!' && Last != '?' && Last != ':')
        return false;
    const size_t WordStart = Text.find_last_of(" (") == std::string_view::npos ? 0 : Text.find_last_of(" (") + 1;
    const std::string_view Word = Text.substr(WordStart);
    static constexpr std::array<std::string_view, 5> CGoingOn = {"e.g.", "i.e.", "cf.", "vs.", "al."};
    return std::find(CGoingOn.begin(), CGoingOn.end(), Word) == CGoingOn.end();
}

// A heading by the all-headings rules, or a line of capitals ("INTRODUCTION").
bool IsHeading(std::string_view Line)
{
    TNumberedHeading Numbered;
    std::vector<uint32_t> Appendix;
    if (ParseNumberedHeading(Line, Numbered) || ParseAppendixHeading(Line, Appendix) || IsUnnumberedHeading(Line))
        return true;
    // Capitals, blanks and the punctuation of a title ("SECURITY CONSIDERATIONS",
    // "APPENDIX A: EXAMPLES & SCENARIOS"); not a name ("NFS4_UINT64_MAX.").
    const std::string_view Text = Body(Line);
    size_t Capitals = 0;
    for (const char C : Text) {
        if (IsAsciiLetter(C) && !IsAsciiLower(C))
            ++Capitals;
        else if (std::string_view(" &-/,:'()").find(C) == std::string_view::npos)
            return false;
    }
    return Capitals >= CMinCapitalHeading && Text.size() <= CMaxCapitalHeading;
}

// A contents line's page number at its end, after a dot leader or a gap of
// blanks ("INTRODUCTION ........ 1", "Author's address      46", "iii").
bool EndsInPageNumber(std::string_view Text)
{
    const size_t Start = Text.find_last_of(" .") + 1;
    if (Start == 0 || Start >= Text.size() || Text.size() - Start > 4)
        return false;
    for (size_t I = Start; I < Text.size(); ++I)
        if (!IsAsciiDigit(Text[I]) && std::string_view("ivxlc").find(Text[I]) == std::string_view::npos)
            return false;
    size_t Gap = Start;
    while (Gap > 0 && Text[Gap - 1] == ' ')
        --Gap;
    return Gap > 0 && (Text[Gap - 1] == '.' || Start - Gap >= 3);
}

// A requirement keyword in capitals goes on a sentence ("the server" / "SHOULD assume").
bool StartsWithKeyword(std::string_view Text)
{
    static constexpr std::array<std::string_view, 8> CKeywords = {"MUST", "SHOULD", "MAY", "SHALL", "NOT",
                                                                  "REQUIRED", "RECOMMENDED", "OPTIONAL"};
    const std::string_view Word = Text.substr(0, std::min(Text.find_first_of(" ,.;"), Text.size()));
    return std::find(CKeywords.begin(), CKeywords.end(), Word) != CKeywords.end();
}

// "Email: ...", "Phone: ...": a field name of one word and a colon, then text.
bool IsFieldLine(std::string_view Text)
{
    const size_t Colon = Text.find(": ");
    if (Colon == std::string_view::npos || Colon == 0)
        return false;
    for (size_t I = 0; I < Colon; ++I)
        if (!IsAsciiLetter(Text[I]) && Text[I] != '-')
            return false;
    return true;
}

// "Figure 3: ..." or "Table 2": the caption under a figure.
bool IsCaption(std::string_view Text)
{
    for (const std::string_view Word : {std::string_view("Figure "), std::string_view("Table ")})
        if (Text.substr(0, Word.size()) == Word && Text.size() > Word.size() && IsAsciiDigit(Text[Word.size()]))
            return true;
    return false;
}

} // namespace

template <class TLine>
TPageTextLayout MeasurePageTextLayout(const std::vector<TLine>& Lines, TTextEncoding Encoding)
{
    TPageTextLayout Layout;
    Layout.Utf8 = Encoding == TTextEncoding::teUtf8;
    // One pass: the lines by width, and the lines that may be running text
    // by width and indentation.
    constexpr size_t CFirstBandWidth = CMinMargin - CFilledBand;
    constexpr size_t CMaxIndent = 63;
    std::array<uint32_t, CMaxWidth + 1> Widths{};
    std::vector<uint32_t> Indents((CMaxWidth + 1 - CFirstBandWidth) * (CMaxIndent + 1), 0);
    size_t TextLines = 0;
    // A long document is measured on every fourth line: its margin and its
    // indentation show as well, at a quarter of the cost.
    const size_t Step = Lines.size() > CSampledLength ? CSampleStep : 1;
    for (size_t L = 0; L < Lines.size(); L += Step) {
        const std::string_view Text = Lines[L];
        size_t End = Text.size();
        while (End > 0 && (Text[End - 1] == ' ' || Text[End - 1] == '\t'))
            --End;
        if (End == 0)
            continue;
        size_t Start = 0;
        while (Text[Start] == ' ')
            ++Start;
        size_t Indent = Start;
        size_t Width = End;
        if (Text[Start] == '\t') {
            Indent = IndentOf(Text);
            Start = Text.find_first_not_of(" \t");
            Width = Indent + (End - Start);
        }
        if (Layout.Utf8 && Width >= CFirstBandWidth)
            Width -= (End - Start) - CharCount(Text.substr(Start, End - Start), true);
        Width = std::min(Width, CMaxWidth);
        ++Widths[Width];
        ++TextLines;
        if (Width >= CFirstBandWidth)
            ++Indents[(Width - CFirstBandWidth) * (CMaxIndent + 1) + std::min(Indent, CMaxIndent)];
    }
    if (TextLines < CMinMeasuredLines)
        return Layout;
    const size_t Needed = std::max(CMinMarginLines, TextLines / CMarginShare);
    size_t Reached = 0;
    for (size_t Width = CMaxWidth; Width >= CMinMargin; --Width) {
        Reached += Widths[Width];
        if (Reached >= Needed) {
            Layout.Margin = Width;
            break;
        }
    }
    std::array<size_t, CMaxIndent + 1> ByIndent{};
    for (size_t Width = Layout.Margin - CFilledBand; Width <= Layout.Margin; ++Width)
        for (size_t Indent = 0; Indent <= CMaxIndent; ++Indent)
            ByIndent[Indent] += Indents[(Width - CFirstBandWidth) * (CMaxIndent + 1) + Indent];
    // Lists and quotes may outnumber the text: the least indentation that
    // is common.
    const size_t Most = *std::max_element(ByIndent.begin(), ByIndent.end());
    Layout.TextIndent = 0;
    while (ByIndent[Layout.TextIndent] * CCommonShare < Most)
        ++Layout.TextIndent;
    return Layout;
}

template <class TLine>
bool RunsOnAcrossPageBreak(const std::vector<TLine>& Lines, size_t Prev, size_t Next, const TPageTextLayout& Layout)
{
    const std::string_view Above = Lines[Prev];
    const std::string_view Below = Lines[Next];
    if (Above.find(CFormFeed) != std::string_view::npos || Below.find(CFormFeed) != std::string_view::npos)
        return false;
    size_t First = Prev;
    while (First > 0 && Prev - First < CMaxParagraphWalk && !IsLayoutBlank(Lines[First - 1]))
        --First;
    const std::string_view AboveText = Body(Above);
    const std::string_view BelowText = Body(Below);
    const size_t AboveIndent = IndentOf(Above);
    const size_t BelowIndent = IndentOf(Below);
    const bool Hyphen = AboveText.size() > 1 && AboveText.back() == '-' && IsAsciiLetter(AboveText[AboveText.size() - 2]);
    const bool Filled =
        WidthOf(Above, Layout.Utf8) + (Hyphen ? 0 : 1) + FirstWordWidth(BelowText, Layout.Utf8) > Layout.Margin;

    const bool Sentence = EndsSentence(AboveText);
    // The indentation the paragraph goes on in: a list item's text column
    // after its first line, else the line's own.
    size_t Continued = AboveIndent;
    size_t ItemColumn = 0;
    if (IsListItemStart(Above, ItemColumn))
        Continued = ItemColumn;

    // A heading is never joined to text. A numbered line that fills the
    // width is a list item, one that goes on with
    // a sentence that fills the line above ("Section" / "3.2 of [RFC9110].")
    // is text.
    if (First == Prev && IsHeading(Above) && !Filled)
        return false;
    // The items of a list among the lines of the paragraph, counted when needed.
    size_t Items = 0;
    size_t ItemsIndent = AboveIndent;
    bool Counted = false;
    // The lines of a contents list all end in page numbers, or none does:
    // the first heading after the list has none ("1. Introduction" after
    // "16. APPENDIX .......... 3").
    const auto ListGoesOn = [&] {
        if (!Counted) {
            for (size_t I = First; I <= Prev; ++I) {
                size_t Column = 0;
                if (IsListItemStart(Lines[I], Column)) {
                    ++Items;
                    ItemsIndent = std::min(ItemsIndent, IndentOf(Lines[I]));
                }
            }
            Counted = true;
        }
        return Items >= 2 && EndsInPageNumber(AboveText) == EndsInPageNumber(BelowText);
    };
    const bool BelowAlone = Next + 1 >= Lines.size() || IsLayoutBlank(Lines[Next + 1]);
    if (BelowAlone && IsHeading(Below)) {
        // The last line of a contents list reads as a heading ("Authors' Addresses").
        const bool InList = ListGoesOn() && BelowIndent == ItemsIndent && BelowIndent > 0;
        // A line that reads as a heading is the end of a filled sentence when
        // it ends one or its title starts in lower case ("3.2 of [RFC9110].").
        TNumberedHeading Numbered;
        const bool SentenceEnd =
            EndsSentence(BelowText) ||
            (ParseNumberedHeading(Below, Numbered) && !Numbered.Title.empty() && IsAsciiLower(Numbered.Title.front()));
        if (!InList &&
            !(SentenceEnd && BelowIndent == Continued && BelowIndent >= Layout.TextIndent && Filled && !Sentence))
            return false;
    }
    size_t BelowItemColumn = 0;
    const bool BelowItem = IsListItemStart(Below, BelowItemColumn);
    if (IsCaption(BelowText))
        return false;

    // A list without blank lines between its items (a table of contents)
    // goes on with another item, or with a line of its own left of its
    // items ("Acknowledgements" after "15.2.  References").
    if (BelowItem)
        return ListGoesOn();
    if (!Sentence && !BelowText.empty() && IsAsciiUpper(BelowText.front()) && !EndsSentence(BelowText) &&
        WidthOf(Below, Layout.Utf8) + CFilledBand < Layout.Margin && ListGoesOn() && BelowIndent <= ItemsIndent)
        return true;

    const bool Lower = !BelowText.empty() && IsAsciiLower(BelowText.front());
    // Code and figures go on with a line that starts with no letter
    // ("|", "+--", "}"), and a block opened at the end of the line above
    // goes on deeper.
    const bool Symbol = !BelowText.empty() && !IsAsciiLetter(BelowText.front()) && BelowText.front() != '[' &&
                        BelowText.front() != '(' && BelowText.front() != '"';
    const char Last = AboveText.empty() ? ' ' : AboveText.back();
    // The end of a block of code: what follows in its indentation or left of it is another.
    if (AboveText.front() == '}' && (AboveText.size() == 1 || Last == ';') && BelowIndent <= AboveIndent &&
        BelowText.front() != '}')
        return false;
    // Lines that do not fill the width, one after the other in one
    // indentation (an address, an index, code), go on; a line of a field
    // ("Email: ...") after other lines starts a group of its own.
    const auto ShortLines = [&] {
        bool Short = First < Prev && IsFieldLine(AboveText) == IsFieldLine(BelowText);
        for (size_t I = First; I < Prev && Short; ++I)
            Short = IndentOf(Lines[I]) == AboveIndent &&
                    WidthOf(Lines[I], Layout.Utf8) + 1 + FirstWordWidth(Body(Lines[I + 1]), Layout.Utf8) <= Layout.Margin;
        return Short;
    };
    // The rows of a box or table ("|  ...  |") go on.
    const char AboveFirst = AboveText.front();
    if (AboveFirst == BelowText.front() && (AboveFirst == '|' || AboveFirst == '+') && BelowIndent == AboveIndent)
        return true;
    if (BelowIndent == Continued) {
        if (Sentence)
            return Filled && Lower;
        if (Filled || Lower || Symbol || Last == ',' || (!Filled && ShortLines()) || StartsWithKeyword(BelowText))
            return true;
    }
    if (!Sentence && Lower && BelowIndent > AboveIndent)
        return true;
    if (!Sentence && (Last == '{' || Last == '(' || Last == '[' || Last == ',' || Last == '=') && BelowIndent > AboveIndent)
        return true;
    if (!Sentence && (BelowText.front() == '}' || BelowText.front() == ']' || BelowText.front() == ')') &&
        BelowIndent < AboveIndent)
        return true;
    // A term of a definition list goes on with its definition, deeper, a
    // paragraph of running text.
    if (First == Prev && BelowIndent > AboveIndent && IsAsciiLetter(BelowText.front()) && (!Sentence || Last == ':')) {
        if (Last == ':')
            return true;
        return Next + 1 < Lines.size() && IndentOf(Lines[Next + 1]) == BelowIndent && !IsLayoutBlank(Lines[Next + 1]) &&
               WidthOf(Below, Layout.Utf8) + 1 + FirstWordWidth(Body(Lines[Next + 1]), Layout.Utf8) > Layout.Margin;
    }

    // A figure (lines deeper than the text that do not fill the width) goes
    // on in its indentation; its first line after text and its last line
    // before text are told by their indentation.
    if (First == Prev || AboveIndent <= Layout.TextIndent || BelowIndent <= Layout.TextIndent)
        return false;
    if (Sentence)
        return false;
    size_t FigureIndent = AboveIndent;
    size_t Unfilled = 0;
    for (size_t I = First; I < Prev; ++I) {
        FigureIndent = std::min(FigureIndent, IndentOf(Lines[I]));
        const std::string_view NextText = Body(Lines[I + 1]);
        if (WidthOf(Lines[I], Layout.Utf8) + 1 + FirstWordWidth(NextText, Layout.Utf8) <= Layout.Margin)
            ++Unfilled;
    }
    bool KnownIndent = false;
    for (size_t I = First; I <= Prev && !KnownIndent; ++I)
        KnownIndent = IndentOf(Lines[I]) == BelowIndent;
    return 2 * Unfilled > Prev - First && FigureIndent > Layout.TextIndent && KnownIndent;
}

template <class TLine>
TLineRanges RunOnGaps(const std::vector<TLine>& Lines, const TPageBreakPlaces& Places, TTextEncoding Encoding)
{
    TLineRanges Gaps;
    if (Places.empty())
        return Gaps;
    const TPageTextLayout Layout = MeasurePageTextLayout(Lines, Encoding);
    for (const size_t Place : Places) {
        if (Place >= Lines.size())
            continue;
        size_t Prev = Place;
        while (Prev > 0 && IsLayoutBlank(Lines[Prev - 1]))
            --Prev;
        if (Prev == 0)
            continue;
        --Prev;
        size_t Next = Place;
        while (Next < Lines.size() && IsLayoutBlank(Lines[Next]))
            ++Next;
        if (Next == Lines.size() || Next == Prev + 1)
            continue;
        if (!Gaps.empty() && Gaps.back().second >= Next)
            continue;
        if (RunsOnAcrossPageBreak(Lines, Prev, Next, Layout))
            Gaps.emplace_back(Prev + 1, Next);
    }
    return Gaps;
}

template <class TLine>
void JoinRunOnParagraphs(std::vector<TLine>& Lines, const TPageBreakPlaces& Places, TTextEncoding Encoding)
{
    const TLineRanges Gaps = RunOnGaps(Lines, Places, Encoding);
    if (Gaps.empty())
        return;
    size_t Kept = Gaps.front().first;
    for (size_t G = 0; G < Gaps.size(); ++G) {
        const size_t End = G + 1 < Gaps.size() ? Gaps[G + 1].first : Lines.size();
        for (size_t I = Gaps[G].second; I < End; ++I)
            Lines[Kept++] = std::move(Lines[I]);
    }
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(Kept), Lines.end());
}

template TPageTextLayout MeasurePageTextLayout(const std::vector<std::string>&, TTextEncoding);
template TPageTextLayout MeasurePageTextLayout(const std::vector<std::string_view>&, TTextEncoding);
template bool RunsOnAcrossPageBreak(const std::vector<std::string>&, size_t, size_t, const TPageTextLayout&);
template bool RunsOnAcrossPageBreak(const std::vector<std::string_view>&, size_t, size_t, const TPageTextLayout&);
template TLineRanges RunOnGaps(const std::vector<std::string>&, const TPageBreakPlaces&, TTextEncoding);
template TLineRanges RunOnGaps(const std::vector<std::string_view>&, const TPageBreakPlaces&, TTextEncoding);
template void JoinRunOnParagraphs(std::vector<std::string>&, const TPageBreakPlaces&, TTextEncoding);
template void JoinRunOnParagraphs(std::vector<std::string_view>&, const TPageBreakPlaces&, TTextEncoding);
