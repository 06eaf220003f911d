#include "rfcindex/RFCIndex.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_set>

#include "platform/AsciiClasses.h"
#include "platform/TextFiles.h"

namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v';
}

std::string_view Trim(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

bool IsBlankLine(std::string_view Line)
{
    return std::all_of(Line.begin(), Line.end(), IsBlank);
}

// Document numbers of a list field: "RFC7230, RFC7231", "STD0066", "STD 66".
// A series name alone applies to the digits that follow it; digits with no
// series before them, and words of no known series, are left out.
std::vector<TDocNumber> ParseDocList(std::string_view Text)
{
    std::vector<TDocNumber> List;
    // The series a name alone gave to the next word (dsThis: none).
    TDocumentSeries Pending = TDocumentSeries::dsThis;
    size_t Pos = 0;
    while (Pos < Text.size()) {
        if (Text[Pos] == ',' || IsBlank(Text[Pos])) {
            ++Pos;
            continue;
        }
        size_t End = Pos;
        while (End < Text.size() && Text[End] != ',' && !IsBlank(Text[End]))
            ++End;
        const std::string_view Word = Text.substr(Pos, End - Pos);
        Pos = End;
        size_t LetterCount = 0;
        while (LetterCount < Word.size() && !IsAsciiDigit(Word[LetterCount]))
            ++LetterCount;
        const TDocumentSeries Series =
            LetterCount == 0 ? Pending : SeriesOfName(Word.substr(0, LetterCount)).value_or(TDocumentSeries::dsThis);
        if (LetterCount == Word.size()) {
            Pending = Series;
            continue;
        }
        Pending = TDocumentSeries::dsThis;
        const std::optional<uint32_t> Number = ParseDecimal(Word.substr(LetterCount));
        if (Series != TDocumentSeries::dsThis && Number)
            List.push_back({Series, *Number});
    }
    return List;
}

enum class TField { fFormat, fObsoletes, fObsoletedBy, fUpdates, fUpdatedBy, fAlso, fStatus, fDOI };

struct TFieldName {
    std::string_view Opening;
    TField Field;
};

// Longer openings before the shorter ones they begin with.
constexpr std::array<TFieldName, 8> CFieldNames = {{
    {"(Format:", TField::fFormat},
    {"(Obsoleted by ", TField::fObsoletedBy},
    {"(Obsoletes ", TField::fObsoletes},
    {"(Updated by ", TField::fUpdatedBy},
    {"(Updates ", TField::fUpdates},
    {"(Also ", TField::fAlso},
    {"(Status:", TField::fStatus},
    {"(DOI:", TField::fDOI},
}};

const TFieldName* FieldAt(std::string_view Text, size_t Pos)
{
    for (const TFieldName& Name : CFieldNames)
        if (Text.substr(Pos, Name.Opening.size()) == Name.Opening)
            return &Name;
    return nullptr;
}

// The first bracket that opens a known field; npos when none does.
size_t FindFirstField(std::string_view Text)
{
    for (size_t Pos = Text.find('('); Pos != std::string_view::npos; Pos = Text.find('(', Pos + 1))
        if (FieldAt(Text, Pos) != nullptr)
            return Pos;
    return std::string_view::npos;
}

// Where the title ends in "Title. Authors. Date": the first ". " followed by
// a capital letter, unless the word before the period is a capital initial
// ("with S. Crocker") or one of the abbreviations titles hold ("U.S.
// Department", "Report No. 1822"); the first ". " when no other fits, npos
// when there is none.
size_t FindTitleEnd(std::string_view Head)
{
    for (size_t Pos = Head.find(". "); Pos != std::string_view::npos; Pos = Head.find(". ", Pos + 1)) {
        if (Pos + 2 >= Head.size() || !(Head[Pos + 2] >= 'A' && Head[Pos + 2] <= 'Z'))
            continue;
        const size_t WordStart = Head.find_last_of(' ', Pos);
        const std::string_view Word = Head.substr(WordStart == std::string_view::npos ? 0 : WordStart + 1,
                                                  Pos - (WordStart == std::string_view::npos ? 0 : WordStart + 1));
        if ((Word.size() == 1 && Word[0] >= 'A' && Word[0] <= 'Z') || Word == "No" || Word == "U.S")
            continue;
        return Pos;
    }
    return Head.find(". ");
}

// Title, authors and date of the text before the fields: "Title. Authors. Date."
bool ReadHead(std::string_view Head, TRFCIndexEntry& Entry)
{
    Head = Trim(Head);
    if (Head.empty() || Head.back() != '.')
        return false;
    Head.remove_suffix(1);
    const size_t TitleEnd = FindTitleEnd(Head);
    if (TitleEnd == std::string_view::npos) {
        Entry.Title = Trim(Head);
        return !Entry.Title.empty();
    }
    Entry.Title = Trim(Head.substr(0, TitleEnd));
    const size_t DateStart = Head.rfind(". ");
    Entry.Date = Trim(Head.substr(DateStart + 2));
    if (DateStart > TitleEnd)
        Entry.Authors = Trim(Head.substr(TitleEnd + 2, DateStart - TitleEnd - 2));
    return !Entry.Title.empty();
}

// Reads the bracketed fields from Text (which starts at the first one);
// false when a bracket is left open.
bool ReadFields(std::string_view Text, TRFCIndexEntry& Entry)
{
    size_t Pos = 0;
    while ((Pos = Text.find('(', Pos)) != std::string_view::npos) {
        const size_t Close = Text.find(')', Pos);
        if (Close == std::string_view::npos)
            return false;
        if (const TFieldName* Name = FieldAt(Text, Pos)) {
            const std::string_view Value =
                Trim(Text.substr(Pos + Name->Opening.size(), Close - Pos - Name->Opening.size()));
            switch (Name->Field) {
            case TField::fFormat: Entry.Format = Value; break;
            case TField::fStatus: Entry.Status = Value; break;
            case TField::fDOI: Entry.DOI = Value; break;
            case TField::fObsoletes: Entry.Obsoletes = ParseDocList(Value); break;
            case TField::fObsoletedBy: Entry.ObsoletedBy = ParseDocList(Value); break;
            case TField::fUpdates: Entry.Updates = ParseDocList(Value); break;
            case TField::fUpdatedBy: Entry.UpdatedBy = ParseDocList(Value); break;
            case TField::fAlso: Entry.Also = ParseDocList(Value); break;
            }
        }
        Pos = Close + 1;
    }
    return true;
}

// One entry from its lines joined by single blanks; none when it cannot be read.
std::optional<TRFCIndexEntry> ReadEntry(std::string_view Text)
{
    size_t DigitCount = 0;
    while (DigitCount < Text.size() && IsAsciiDigit(Text[DigitCount]))
        ++DigitCount;
    const std::optional<uint32_t> Number = ParseDecimal(Text.substr(0, DigitCount));
    if (!Number)
        return std::nullopt;
    TRFCIndexEntry Entry;
    Entry.Number = *Number;
    const std::string_view Rest = Trim(Text.substr(DigitCount));
    if (Rest == "Not Issued.") {
        Entry.NotIssued = true;
        return Entry;
    }
    const size_t FieldStart = FindFirstField(Rest);
    if (!ReadHead(Rest.substr(0, FieldStart), Entry))
        return std::nullopt;
    if (FieldStart != std::string_view::npos && !ReadFields(Rest.substr(FieldStart), Entry))
        return std::nullopt;
    return Entry;
}

// A line that starts an entry: four or more digits at the first column, then
// a blank or the line's end.
bool StartsEntry(std::string_view Line)
{
    size_t DigitCount = 0;
    while (DigitCount < Line.size() && IsAsciiDigit(Line[DigitCount]))
        ++DigitCount;
    return DigitCount >= 4 && (DigitCount == Line.size() || IsBlank(Line[DigitCount]));
}

} // namespace

namespace {

// The date of a line "(CREATED ON: MM/DD/YYYY.)"; none (Year 0) for any other line.
TIndexDate ReadCreatedOn(std::string_view Line)
{
    constexpr std::string_view Mark = "(CREATED ON:";
    Line = Trim(Line);
    if (!Line.starts_with(Mark))
        return {};
    Line = Trim(Line.substr(Mark.size()));
    unsigned Parts[3] = {0, 0, 0};
    size_t Part = 0;
    size_t Digits = 0;
    for (const char C : Line) {
        if (C >= '0' && C <= '9' && Digits < 4) {
            Parts[Part] = Parts[Part] * 10 + static_cast<unsigned>(C - '0');
            ++Digits;
        } else if (C == '/' && Part < 2 && Digits > 0) {
            ++Part;
            Digits = 0;
        } else {
            break;
        }
    }
    if (Part != 2 || Digits != 4 || Parts[0] < 1 || Parts[0] > 12 || Parts[1] < 1 || Parts[1] > 31)
        return {};
    return {Parts[2], Parts[0], Parts[1]};
}

} // namespace

TShownDocuments ShownDocuments(const std::vector<TDocNumber>& List, size_t MaxShown, size_t MaxRest)
{
    TShownDocuments Result;
    std::unordered_set<uint64_t> Seen;
    Seen.reserve(std::min(List.size(), size_t(1) << 20));
    for (const TDocNumber& Doc : List) {
        if (!Seen.insert(uint64_t(static_cast<uint8_t>(Doc.Series)) << 32 | Doc.Number).second)
            continue;
        if (Result.Shown.size() < MaxShown)
            Result.Shown.push_back(Doc);
        else if (Result.Rest.size() < MaxRest)
            Result.Rest.push_back(Doc);
        else
            ++Result.More;
    }
    return Result;
}

std::string IndexDateText(const TIndexDate& Date)
{
    static constexpr const char* CMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    if (Date.Year == 0 || Date.Month < 1 || Date.Month > 12)
        return {};
    return std::string(CMonths[Date.Month - 1]) + " " + std::to_string(Date.Year);
}

TRFCIndex TRFCIndex::Parse(std::string_view Text)
{
    TRFCIndex Index;
    bool BannerSeen = false;
    std::string Joined;
    bool InEntry = false;
    const auto FinishEntry = [&] {
        if (InEntry)
            if (std::optional<TRFCIndexEntry> Entry = ReadEntry(Joined))
                Index.FEntries.push_back(std::move(*Entry));
        InEntry = false;
        Joined.clear();
    };
    ForEachLine(Text, [&](std::string_view Line) {
        if (!BannerSeen) {
            BannerSeen = Trim(Line) == "RFC INDEX";
        } else if (StartsEntry(Line)) {
            FinishEntry();
            InEntry = true;
            Joined = Trim(Line);
        } else if (IsBlankLine(Line)) {
            FinishEntry();
        } else if (InEntry) {
            Joined += ' ';
            Joined += Trim(Line);
        } else if (Index.FEntries.empty() && Index.FCreatedOn.Year == 0) {
            Index.FCreatedOn = ReadCreatedOn(Line);
        }
    });
    FinishEntry();

    Index.FByNumber.resize(Index.FEntries.size());
    for (uint32_t I = 0; I < Index.FByNumber.size(); ++I)
        Index.FByNumber[I] = I;
    std::stable_sort(Index.FByNumber.begin(), Index.FByNumber.end(), [&Index](uint32_t A, uint32_t B) {
        return Index.FEntries[A].Number < Index.FEntries[B].Number;
    });
    return Index;
}

const TRFCIndexEntry* TRFCIndex::Find(uint32_t Number) const
{
    const auto It = std::lower_bound(FByNumber.begin(), FByNumber.end(), Number,
                                     [this](uint32_t Position, uint32_t N) { return FEntries[Position].Number < N; });
    if (It == FByNumber.end() || FEntries[*It].Number != Number)
        return nullptr;
    return &FEntries[*It];
}

std::vector<uint32_t> TRFCIndex::FindMembers(TDocNumber Doc) const
{
    std::vector<uint32_t> Members;
    for (const TRFCIndexEntry& Entry : FEntries)
        if (std::find(Entry.Also.begin(), Entry.Also.end(), Doc) != Entry.Also.end())
            Members.push_back(Entry.Number);
    return Members;
}
