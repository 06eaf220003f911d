/*
 * Turns document identities into text and back, with one table of series names serving both
 * directions. The writers build on SeriesName, so a document's spaced and compact forms share
 * their spelling. On the reading side, the line scanner accepts exact capitals with a digit limit,
 * while names typed by a reader and file names ignore letter case and pass their digits through
 * ParseDecimal, which refuses overflow. Nothing here keeps state between calls, and text that does
 * not parse yields an empty optional.
 */
#include "references/DocumentNames.h"

#include <array>
#include <limits>

#include "platform/AsciiClasses.h"

namespace {

// The names of the series, in the order of TDocumentSeries (dsThis has none).
constexpr std::array<std::string_view, 8> CSeriesNames = {"", "RFC", "STD", "BCP", "FYI", "NIC", "IEN", "RTR"};

} // namespace

std::string_view SeriesName(TDocumentSeries Series)
{
    // The enumerator's value is the index, unchecked, so a new series needs its name at the same
    // position in the table.
    return CSeriesNames[static_cast<size_t>(Series)];
}

std::optional<TDocumentSeries> SeriesOfName(std::string_view Name)
{
    if (Name.empty())
        return std::nullopt;
    // Starts at 1 so that dsThis, whose name is empty, is never a result.
    for (size_t I = 1; I < CSeriesNames.size(); ++I)
        if (EqualsIgnoringAsciiCase(Name, CSeriesNames[I]))
            return static_cast<TDocumentSeries>(I);
    return std::nullopt;
}

std::string DocNumberText(TDocNumber Doc)
{
    std::string Text(SeriesName(Doc.Series));
    Text += ' ';
    Text += std::to_string(Doc.Number);
    return Text;
}

std::string DocNumberWord(TDocNumber Doc)
{
    std::string Word;
    for (const char C : SeriesName(Doc.Series))
        Word += AsciiToLower(C);
    Word += std::to_string(Doc.Number);
    return Word;
}

std::string DocNumberWords(const std::vector<TDocNumber>& List)
{
    std::string Words;
    for (const TDocNumber& Doc : List) {
        // Each word holds at least one digit, so Words is empty only before the first.
        if (!Words.empty())
            Words += ' ';
        Words += DocNumberWord(Doc);
    }
    return Words;
}

std::optional<uint32_t> ParseDecimal(std::string_view Digits)
{
    if (Digits.empty())
        return std::nullopt;
    uint64_t Value = 0;
    for (const char C : Digits) {
        if (!IsAsciiDigit(C))
            return std::nullopt;
        Value = Value * 10 + static_cast<uint64_t>(C - '0');
        // Checking after each digit keeps Value within 32 bits before the next multiplication,
        // which therefore cannot overflow 64 bits: 4294967295 passes, 4294967296 gives none.
        if (Value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<uint32_t>(Value);
}

std::string RfcFileName(uint32_t Number)
{
    return "rfc" + std::to_string(Number) + ".txt";
}

std::optional<uint32_t> RFCNumberOfFileName(std::string_view Name)
{
    // Eight is "rfc", one digit and ".txt"; testing the size first also keeps the subtractions
    // below from wrapping.
    if (Name.size() < 8 || !EqualsIgnoringAsciiCase(Name.substr(0, 3), "rfc") ||
        !EqualsIgnoringAsciiCase(Name.substr(Name.size() - 4), ".txt"))
        return std::nullopt;
    return ParseDecimal(Name.substr(3, Name.size() - 7));
}

bool SeriesNameAt(std::string_view Line, size_t Pos, TDocumentSeries Series)
{
    const std::string_view Name = SeriesName(Series);
    // An empty name would match everywhere, so dsThis is refused. Pos may equal the line's length
    // but not exceed it, or substr throws.
    return !Name.empty() && Line.substr(Pos, Name.size()) == Name &&
           (Pos == 0 || !IsAsciiLetterOrDigit(Line[Pos - 1]));
}

size_t DigitsAt(std::string_view Line, size_t Pos, size_t MaxDigits, uint32_t& Number)
{
    size_t End = Pos;
    uint32_t Value = 0;
    // Value has no overflow check; up to nine digits always fit.
    while (End < Line.size() && IsAsciiDigit(Line[End]) && End - Pos < MaxDigits) {
        Value = Value * 10 + static_cast<uint32_t>(Line[End] - '0');
        ++End;
    }
    Number = Value;
    return End;
}

std::optional<TNamedDocument> NamedDocumentAt(std::string_view Line, size_t Pos,
                                              const std::vector<TDocumentSeries>& Series, size_t MaxDigits)
{
    for (const TDocumentSeries Candidate : Series) {
        if (!SeriesNameAt(Line, Pos, Candidate))
            continue;
        size_t DigitStart = Pos + SeriesName(Candidate).size();
        if (DigitStart < Line.size() && Line[DigitStart] == ' ')
            ++DigitStart;
        TNamedDocument Named;
        Named.Doc.Series = Candidate;
        Named.End = DigitsAt(Line, DigitStart, MaxDigits, Named.Doc.Number);
        // With MaxDigits 4, "RFC 12345" stops before the 5 and is refused, not read as RFC 1234.
        if (Named.End == DigitStart || (Named.End < Line.size() && IsAsciiLetterOrDigit(Line[Named.End])))
            return std::nullopt;
        return Named;
    }
    return std::nullopt;
}

std::optional<TReferenceTarget> ParseDocumentName(std::string_view Text)
{
    while (!Text.empty() && IsBlankOrTab(Text.front()))
        Text.remove_prefix(1);
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    for (const TDocumentSeries Series :
         {TDocumentSeries::dsRfc, TDocumentSeries::dsStd, TDocumentSeries::dsBcp, TDocumentSeries::dsFyi}) {
        const std::string_view Word = SeriesName(Series);
        if (!StartsWithIgnoringAsciiCase(Text, Word))
            continue;
        Target.Series = Series;
        Text.remove_prefix(Word.size());
        while (!Text.empty() && (IsBlankOrTab(Text.front()) || Text.front() == '-'))
            Text.remove_prefix(1);
        break;
    }
    size_t Digits = 0;
    while (Digits < Text.size() && IsAsciiDigit(Text[Digits]))
        ++Digits;
    const std::optional<uint32_t> Number = ParseDecimal(Text.substr(0, Digits));
    if (!Number || *Number == 0)
        return std::nullopt;
    std::string_view Rest = Text.substr(Digits);
    // "rfc9110.txt" and "9110.txt" both pass, but "STD 66.txt" keeps its ending and fails below.
    if (Target.Series == TDocumentSeries::dsRfc && StartsWithIgnoringAsciiCase(Rest, ".txt"))
        Rest.remove_prefix(4);
    // Refuses "9110bis", where text touches the number.
    if (!Rest.empty() && !IsBlankOrTab(Rest.front()))
        return std::nullopt;
    Target.Number = *Number;
    return Target;
}
