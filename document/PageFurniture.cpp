#include "document/PageFurniture.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/AsciiClasses.h"
#include "platform/CodePage.h"

namespace {

constexpr char CFormFeed = '\f';

// The longest page number in digits; a longer number is text (a year, an address).
constexpr size_t CMaxPageDigits = 4;
// The longest roman page numeral ("xxxviii").
constexpr size_t CMaxRomanLength = 8;
// The spaces between a page number and the text before it in the same line.
constexpr size_t CMinPageNumberGap = 4;
// A page-edge text stands on at least one page in CRepeatedShare to be a
// running header or footer.
constexpr size_t CRepeatedShare = 3;
// The years a page date may name.
constexpr int CFirstYear = 1960;
constexpr int CLastYear = 2099;

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == CFormFeed; }
// One word of a line (a run of bytes other than spaces, tabs and form feeds)
// and the gap of spaces before it.
struct TWord {
    std::string_view Text;
    std::string_view GapBefore;
};

// The words of Line, in a list of the thread's own that the next call
// replaces (a page-edge line is examined several times per page break; the
// list is not made anew each time).
const std::vector<TWord>& SplitWords(std::string_view Line)
{
    thread_local std::vector<TWord> Words;
    Words.clear();
    size_t P = 0;
    while (P < Line.size()) {
        const size_t GapStart = P;
        while (P < Line.size() && IsSpace(Line[P]))
            ++P;
        if (P == Line.size())
            break;
        const size_t Start = P;
        while (P < Line.size() && !IsSpace(Line[P]))
            ++P;
        Words.push_back({Line.substr(Start, P - Start), Line.substr(GapStart, Start - GapStart)});
    }
    return Words;
}

// The word without the brackets and punctuation around it ("[Page" -> "Page", "5]," -> "5").
std::string_view StripPunctuation(std::string_view Word)
{
    while (!Word.empty() && (Word.front() == '[' || Word.front() == '('))
        Word.remove_prefix(1);
    while (!Word.empty() && (Word.back() == ']' || Word.back() == ')' || Word.back() == ',' ||
                             Word.back() == '.' || Word.back() == ';'))
        Word.remove_suffix(1);
    return Word;
}

bool IsNumber(std::string_view Word, size_t MaxDigits)
{
    if (Word.empty() || Word.size() > MaxDigits)
        return false;
    for (const char C : Word)
        if (!IsAsciiDigit(C))
            return false;
    return true;
}

// The canonical roman numeral of Value (1 to 3999) in lower case.
std::string RomanNumeral(int Value)
{
    static const std::pair<int, std::string_view> CParts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    std::string Text;
    for (const auto& [PartValue, Part] : CParts)
        for (; Value >= PartValue; Value -= PartValue)
            Text += Part;
    return Text;
}

int RomanDigit(char C)
{
    switch (AnsiLowerChar(static_cast<unsigned char>(C))) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    default: return 0;
    }
}

// A roman numeral in its canonical form, in one letter case ("iv", "XII";
// not "IIII" or "ID"), at most CMaxRomanLength letters.
bool IsRomanNumeral(std::string_view Word)
{
    if (Word.empty() || Word.size() > CMaxRomanLength)
        return false;
    const bool Lower = Word.find_first_not_of("ivxlcdm") == std::string_view::npos;
    const bool Upper = Word.find_first_not_of("IVXLCDM") == std::string_view::npos;
    if (!Lower && !Upper)
        return false;
    int Value = 0;
    for (size_t I = 0; I < Word.size(); ++I) {
        const int Digit = RomanDigit(Word[I]);
        Value += I + 1 < Word.size() && RomanDigit(Word[I + 1]) > Digit ? -Digit : Digit;
    }
    if (Value <= 0 || Value > 3999)
        return false;
    const std::string Canonical = RomanNumeral(Value);
    return Canonical.size() == Word.size() && AnsiSameText(Canonical, Word);
}

bool IsPageNumber(std::string_view Word)
{
    return IsNumber(Word, CMaxPageDigits) || IsRomanNumeral(Word);
}

// "- N -" as one word ("-iii-") or three.
bool IsDashedPageNumber(const std::vector<TWord>& Words, size_t I)
{
    const std::string_view W = Words[I].Text;
    if (W.size() > 2 && W.front() == '-' && W.back() == '-' && IsPageNumber(W.substr(1, W.size() - 2)))
        return true;
    return W == "-" && I + 2 < Words.size() && IsPageNumber(Words[I + 1].Text) && Words[I + 2].Text == "-";
}

// Four spaces or a tab: a gap that sets a page number off from the text
// before it (two spaces part the columns of a table).
bool IsWideGap(std::string_view Gap)
{
    return Gap.size() >= CMinPageNumberGap || Gap.find('\t') != std::string_view::npos;
}

constexpr std::array<std::string_view, 12> CMonthNames = {
    "january", "february", "march", "april", "may", "june",
    "july", "august", "september", "october", "november", "december"};
constexpr std::array<std::string_view, 12> CMonthAbbreviations = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

bool IsMonth(std::string_view Word)
{
    // Most words are no month by their length or first letter: no comparison then.
    constexpr std::string_view CFirstLetters = "adfjmnosADFJMNOS";
    if (Word.size() < 3 || Word.size() > 9 || CFirstLetters.find(Word[0]) == std::string_view::npos)
        return false;
    for (const std::string_view Name : CMonthNames)
        if (AnsiSameText(Word, Name))
            return true;
    for (const std::string_view Name : CMonthAbbreviations)
        if (AnsiSameText(Word, Name))
            return true;
    return AnsiSameText(Word, "sept");
}

bool IsYear(std::string_view Word)
{
    if (!IsNumber(Word, 4) || Word.size() != 4)
        return false;
    const int Year = (Word[0] - '0') * 1000 + (Word[1] - '0') * 100 + (Word[2] - '0') * 10 + (Word[3] - '0');
    return Year >= CFirstYear && Year <= CLastYear;
}

// "2-Jan-79", "31-OCT-77": day, month abbreviation, year of two or four digits.
bool IsDayMonthYear(std::string_view Word)
{
    const size_t First = Word.find('-');
    if (First == std::string_view::npos)
        return false;
    const size_t Second = Word.find('-', First + 1);
    if (Second == std::string_view::npos)
        return false;
    const std::string_view Day = Word.substr(0, First);
    const std::string_view Month = Word.substr(First + 1, Second - First - 1);
    const std::string_view Year = Word.substr(Second + 1);
    return IsNumber(Day, 2) && IsMonth(Month) && IsNumber(Year, 4) && Year.size() != 1 && Year.size() != 3;
}

// "RFC" not inside a word, then at most a few of " #:-", then a digit.
bool HoldsRfcNumber(std::string_view Line)
{
    for (size_t P = Line.find("RFC"); P != std::string_view::npos; P = Line.find("RFC", P + 1)) {
        if (P > 0 && IsAsciiLetter(Line[P - 1]))
            continue;
        size_t Q = P + 3;
        while (Q < Line.size() && Q < P + 6 && (Line[Q] == ' ' || Line[Q] == '#' || Line[Q] == ':' || Line[Q] == '-'))
            ++Q;
        if (Q < Line.size() && IsAsciiDigit(Line[Q]))
            return true;
    }
    return false;
}

bool HoldsDate(const std::vector<TWord>& Words)
{
    bool Month = false;
    bool Year = false;
    for (const TWord& Word : Words) {
        const std::string_view W = StripPunctuation(Word.Text);
        if (IsDayMonthYear(W))
            return true;
        Month = Month || IsMonth(W);
        Year = Year || IsYear(W);
    }
    return Month && Year;
}

bool HasLetter(std::string_view S)
{
    for (const char C : S)
        if (IsAsciiLetter(C) || static_cast<unsigned char>(C) > 127)
            return true;
    return false;
}

bool HasText(std::string_view S)
{
    for (const char C : S)
        if (!IsSpace(C))
            return true;
    return false;
}

// What a byte is to a page-edge signature: text, a digit (left out) or a
// space (part of a gap).
enum : unsigned char { scText, scDigit, scSpace };

constexpr std::array<unsigned char, 256> CSignatureClasses = [] {
    std::array<unsigned char, 256> Classes{};
    for (unsigned char C = '0'; C <= '9'; ++C)
        Classes[C] = scDigit;
    Classes[' '] = Classes['\t'] = Classes[static_cast<unsigned char>(CFormFeed)] = scSpace;
    return Classes;
}();

// Writes the signature of Line (PageEdgeSignature) to Out, which has room
// for Line.size() bytes; returns its length. Each byte is written without a
// branch (both possible bytes are stored, the length grows by what counts):
// digits and gaps come in runs of any length.
size_t WriteSignature(std::string_view Line, char* Out)
{
    size_t Size = 0;
    bool Gap = false;
    for (const char C : Line) {
        const unsigned char Class = CSignatureClasses[static_cast<unsigned char>(C)];
        const bool Text = Class == scText;
        // A gap before text is one space, but not at the start.
        Out[Size] = ' ';
        Size += static_cast<size_t>(Text && Gap && Size > 0);
        Out[Size] = C;
        Size += static_cast<size_t>(Text);
        // Digits leave a gap open; text closes it.
        Gap = Class == scSpace || (Gap && Class == scDigit);
    }
    return Size;
}

// The signature of a line, written into a buffer on the stack for lines of
// ordinary length.
class TSignature final {
public:
    explicit TSignature(std::string_view Line)
    {
        char* Out = FShort;
        if (Line.size() > sizeof FShort) {
            FLong.resize(Line.size());
            Out = FLong.data();
        }
        FText = std::string_view(Out, WriteSignature(Line, Out));
    }
    TSignature(const TSignature&) = delete;
    TSignature& operator=(const TSignature&) = delete;

    std::string_view Text() const { return FText; }

private:
    char FShort[256];
    std::string FLong;
    std::string_view FText;
};

template <class TCounts>
void Count(TCounts& Counts, std::string_view Line)
{
    const TSignature Signature(Line);
    if (!HasLetter(Signature.Text()))
        return;
    const auto Found = Counts.find(Signature.Text());
    if (Found != Counts.end())
        ++Found->second;
    else
        Counts.emplace(Signature.Text(), 1);
}

// A running header or footer stands on most pages; text that happens to
// recur at page edges ("6.1.3  Procedure", "6.4.2  Procedure") on a few.
template <class TCounts>
bool IsRepeated(const TCounts& Counts, size_t Pages, std::string_view Line)
{
    const auto Found = Counts.find(TSignature(Line).Text());
    return Found != Counts.end() && Found->second >= 2 && Found->second * CRepeatedShare >= Pages;
}

} // namespace

namespace {

bool IsPageNumberWords(const std::vector<TWord>& Words)
{
    if (Words.empty())
        return false;
    if (Words.size() == 1 && IsPageNumber(StripPunctuation(Words[0].Text)))
        return true;
    for (size_t I = 0; I < Words.size(); ++I) {
        if (I + 1 < Words.size() && AnsiSameText(StripPunctuation(Words[I].Text), "page") &&
            IsPageNumber(StripPunctuation(Words[I + 1].Text)))
            return true;
        if (IsDashedPageNumber(Words, I))
            return true;
    }
    // A number at the end, set off from text that does not end in a period
    // (a dot leader of a table of contents ends in one).
    const TWord& Last = Words.back();
    return Words.size() > 1 && IsNumber(Last.Text, CMaxPageDigits) && IsWideGap(Last.GapBefore) &&
           Words[Words.size() - 2].Text.back() != '.';
}

// IsPageNumberLine or IsPageHeaderLine, the line split into words at most once.
bool IsPageNumberOrHeaderLine(std::string_view Line)
{
    if (HoldsRfcNumber(Line))
        return true;
    const std::vector<TWord>& Words = SplitWords(Line);
    return IsPageNumberWords(Words) || HoldsDate(Words);
}

} // namespace

bool IsPageNumberLine(std::string_view Line)
{
    return IsPageNumberWords(SplitWords(Line));
}

bool IsPageHeaderLine(std::string_view Line)
{
    return HoldsRfcNumber(Line) || HoldsDate(SplitWords(Line));
}

std::string PageEdgeSignature(std::string_view Line)
{
    std::string Signature(Line.size(), '\0');
    Signature.resize(WriteSignature(Line, Signature.data()));
    return Signature;
}

namespace {

template <class TLine>
std::vector<size_t> FormFeedLinesOneByOne(const std::vector<TLine>& Lines)
{
    std::vector<size_t> FormFeeds;
    for (size_t I = 0; I < Lines.size(); ++I)
        if (Lines[I].find(CFormFeed) != TLine::npos)
            FormFeeds.push_back(I);
    return FormFeeds;
}

// True when every line is a view of Text and each starts after the one before ends.
bool AreOrderedViews(std::string_view Text, const std::vector<std::string_view>& Lines)
{
    const std::less_equal<const char*> NotAfter;
    const char* Reached = Text.data();
    for (const std::string_view Line : Lines) {
        if (!NotAfter(Reached, Line.data()) || !NotAfter(Line.data() + Line.size(), Text.data() + Text.size()))
            return false;
        Reached = Line.data() + Line.size();
    }
    return true;
}

} // namespace

std::vector<size_t> FormFeedLines(const std::vector<std::string>& Lines)
{
    return FormFeedLinesOneByOne(Lines);
}

std::vector<size_t> FormFeedLines(std::string_view Text, const std::vector<std::string_view>& Lines)
{
    if (Lines.empty() || !AreOrderedViews(Text, Lines))
        return FormFeedLinesOneByOne(Lines);
    // Every form feed from the current line's start on is found by one search;
    // the lines that end before it are passed by their places.
    std::vector<size_t> FormFeeds;
    const char* const Last = Lines.back().data() + Lines.back().size();
    size_t I = 0;
    while (I < Lines.size()) {
        const char* const From = Lines[I].data();
        const void* Found = std::memchr(From, CFormFeed, static_cast<size_t>(Last - From));
        if (Found == nullptr)
            break;
        const char* const Feed = static_cast<const char*>(Found);
        // Feed lies before the end of the last line, so some line ends after it.
        while (Lines[I].data() + Lines[I].size() <= Feed)
            ++I;
        if (Lines[I].data() <= Feed) {
            FormFeeds.push_back(I);
            ++I;
        }
    }
    return FormFeeds;
}

TPageFurniture::TPageFurniture(const std::vector<std::string>& Lines)
{
    Learn(Lines, FormFeedLines(Lines));
    // Lines of their own may move or go once the object is made.
    CountEdges();
}

TPageFurniture::TPageFurniture(const std::vector<std::string>& Lines, const std::vector<size_t>& FormFeeds)
{
    Learn(Lines, FormFeeds);
    CountEdges();
}

TPageFurniture::TPageFurniture(const std::vector<std::string_view>& Lines, const std::vector<size_t>& FormFeeds)
{
    Learn(Lines, FormFeeds);
}

template <class TLine>
void TPageFurniture::Learn(const std::vector<TLine>& Lines, const std::vector<size_t>& FormFeeds)
{
    for (const size_t I : FormFeeds) {
        const std::string_view Line = Lines[I];
        const size_t First = Line.find(CFormFeed);
        ++FPages;
        const std::string_view Before = Line.substr(0, Line.rfind(CFormFeed));
        if (HasText(Before)) {
            FFooterEdges.push_back(Before);
        } else {
            size_t J = I;
            while (J > 0 && IsLayoutBlank(Lines[J - 1]))
                --J;
            if (J > 0 && Lines[J - 1].find(CFormFeed) == TLine::npos)
                FFooterEdges.push_back(Lines[J - 1]);
        }
        const std::string_view After = Line.substr(First + 1);
        if (HasText(After)) {
            FHeaderEdges.push_back(After);
        } else {
            size_t J = I + 1;
            while (J < Lines.size() && IsLayoutBlank(Lines[J]))
                ++J;
            if (J < Lines.size() && Lines[J].find(CFormFeed) == TLine::npos)
                FHeaderEdges.push_back(Lines[J]);
        }
    }
}

void TPageFurniture::CountEdges() const
{
    if (FCounted)
        return;
    for (const std::string_view Line : FFooterEdges)
        Count(FFooterCounts, Line);
    for (const std::string_view Line : FHeaderEdges)
        Count(FHeaderCounts, Line);
    std::vector<std::string_view>().swap(FFooterEdges);
    std::vector<std::string_view>().swap(FHeaderEdges);
    FCounted = true;
}

bool TPageFurniture::IsFooterLine(std::string_view Line) const
{
    if (IsPageNumberOrHeaderLine(Line))
        return true;
    CountEdges();
    return IsRepeated(FFooterCounts, FPages, Line);
}

bool TPageFurniture::IsHeaderLine(std::string_view Line) const
{
    if (IsPageNumberOrHeaderLine(Line))
        return true;
    CountEdges();
    return IsRepeated(FHeaderCounts, FPages, Line);
}
