/*
 * Turns a JSON list of errata into records sorted by RFC and number, and answers lookups from
 * them. Reading a file and parsing a string both end in one parsing routine, which throws when the
 * text is no JSON or its root is no array, but silently skips an entry with missing or malformed
 * fields. The sort done there is what lets the lookup for one RFC be a binary search that returns
 * a view of adjacent records. A separate helper reduces a free-form section reference to a plain
 * dotted path, empty when it finds none.
 */
#include "errata/Errata.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>

#include <simdjson.h>

#include "platform/AsciiClasses.h"
#include "platform/TextFiles.h"
#include "references/DocumentNames.h"

namespace {

// Indexed by the enumerator's value in both directions, so the order here must match the values of
// TErratumStatus; adding or moving a status means changing both.
constexpr std::array<std::string_view, 4> CStatusTexts = {"Verified", "Held for Document Update", "Reported",
                                                          "Rejected"};
constexpr std::array<std::string_view, 2> CTypeTexts = {"Technical", "Editorial"};

// The number of an "errata_id": digits in a string, or a whole number.
std::optional<uint32_t> IdOf(simdjson::dom::element Value)
{
    if (Value.is_string())
        return ParseDecimal(std::string_view(Value.get_string().value_unsafe()));
    if (Value.is_uint64()) {
        const uint64_t Number = Value.get_uint64().value_unsafe();
        // Checked before the cast, which would otherwise wrap: 4294967297 would become erratum 1.
        if (Number <= std::numeric_limits<uint32_t>::max())
            return static_cast<uint32_t>(Number);
    }
    return std::nullopt;
}

// The RFC of a "doc-id" such as "RFC9110" (letters in any case).
std::optional<uint32_t> RFCOfDocId(std::string_view Text)
{
    if (!StartsWithIgnoringAsciiCase(Text, "rfc"))
        return std::nullopt;
    return ParseDecimal(Text.substr(3));
}

// The fields of an entry, each marked when it was there in the right kind.
enum TFieldBit : unsigned {
    fbId = 1,
    fbDoc = 2,
    fbStatus = 4,
    fbType = 8,
    fbSection = 16,
    fbOrig = 32,
    fbCorrect = 64,
};
// The notes, dates and names have no bit, so an entry without them is still kept.
constexpr unsigned CRequiredFields = fbId | fbDoc | fbStatus | fbType | fbSection | fbOrig | fbCorrect;

// Reads a text field that may be null: false when it is of another kind.
bool ReadOptionalText(simdjson::dom::element Value, std::string& Out)
{
    // Null leaves Out untouched and counts as success.
    if (Value.is_null())
        return true;
    if (!Value.is_string())
        return false;
    Out.assign(std::string_view(Value.get_string().value_unsafe()));
    return true;
}

// Reads one entry into Erratum; false when it is to be skipped.
bool ReadEntry(simdjson::dom::element Value, TErratum& Erratum)
{
    simdjson::dom::object Object;
    if (Value.get_object().get(Object) != simdjson::SUCCESS)
        return false;
    unsigned Found = 0;
    for (const simdjson::dom::key_value_pair Field : Object) {
        const std::string_view Key = Field.key;
        const simdjson::dom::element Item = Field.value;
        std::string_view Text;
        // Text stays empty when the item is no string, so the branches below test IsText and not
        // the text: an empty string in the file still counts as present.
        const bool IsText = Item.get_string().get(Text) == simdjson::SUCCESS;
        if (Key == "errata_id") {
            const std::optional<uint32_t> Id = IdOf(Item);
            if (!Id)
                return false;
            Erratum.Id = *Id;
            Found |= fbId;
        } else if (Key == "doc-id") {
            const std::optional<uint32_t> RFC = IsText ? RFCOfDocId(Text) : std::nullopt;
            if (!RFC)
                return false;
            Erratum.RFC = *RFC;
            Found |= fbDoc;
        } else if (Key == "errata_status_code") {
            const std::optional<TErratumStatus> Status = IsText ? ErratumStatusOfText(Text) : std::nullopt;
            if (!Status)
                return false;
            Erratum.Status = *Status;
            Found |= fbStatus;
        } else if (Key == "errata_type_code") {
            const std::optional<TErratumType> Type = IsText ? ErratumTypeOfText(Text) : std::nullopt;
            if (!Type)
                return false;
            Erratum.Type = *Type;
            Found |= fbType;
        } else if (Key == "section" || Key == "orig_text" || Key == "correct_text") {
            // Null is refused here, unlike for the notes, dates and names below.
            if (!IsText)
                return false;
            if (Key == "section") {
                Erratum.Section.assign(Text);
                Found |= fbSection;
            } else if (Key == "orig_text") {
                Erratum.OrigText.assign(Text);
                Found |= fbOrig;
            } else {
                Erratum.CorrectText.assign(Text);
                Found |= fbCorrect;
            }
        } else if (Key == "notes") {
            if (!ReadOptionalText(Item, Erratum.Notes))
                return false;
        } else if (Key == "submit_date") {
            if (!ReadOptionalText(Item, Erratum.SubmitDate))
                return false;
        } else if (Key == "submitter_name") {
            if (!ReadOptionalText(Item, Erratum.SubmitterName))
                return false;
        } else if (Key == "verifier_name") {
            if (!ReadOptionalText(Item, Erratum.VerifierName))
                return false;
        } else if (Key == "update_date") {
            if (!ReadOptionalText(Item, Erratum.UpdateDate))
                return false;
        }
    }
    // The seven bits add up to 127; an entry without its type reaches 119 and is skipped.
    return (Found & CRequiredFields) == CRequiredFields;
}

} // namespace

std::string_view ErratumStatusText(TErratumStatus Status)
{
    // There is no bounds check: Status must be one of the enumerators.
    return CStatusTexts[static_cast<size_t>(Status)];
}

std::string_view ErratumTypeText(TErratumType Type)
{
    return CTypeTexts[static_cast<size_t>(Type)];
}

std::optional<TErratumStatus> ErratumStatusOfText(std::string_view Text)
{
    // The match is exact, case included: "verified" gives no status, and ReadEntry then drops the
    // entry.
    for (size_t I = 0; I < CStatusTexts.size(); ++I)
        if (Text == CStatusTexts[I])
            return static_cast<TErratumStatus>(I);
    return std::nullopt;
}

std::optional<TErratumType> ErratumTypeOfText(std::string_view Text)
{
    for (size_t I = 0; I < CTypeTexts.size(); ++I)
        if (Text == CTypeTexts[I])
            return static_cast<TErratumType>(I);
    return std::nullopt;
}

TErrataCounts CountErrata(std::span<const TErratum> Errata)
{
    TErrataCounts Counts;
    for (const TErratum& Erratum : Errata) {
        // There is no default, so a status added to the enumeration goes uncounted until it gets a
        // case here.
        switch (Erratum.Status) {
        case TErratumStatus::esVerified: ++Counts.Verified; break;
        case TErratumStatus::esHeld: ++Counts.Held; break;
        case TErratumStatus::esReported: ++Counts.Reported; break;
        case TErratumStatus::esRejected: ++Counts.Rejected; break;
        }
    }
    return Counts;
}

TErrata TErrata::Parse(std::string_view Json)
{
    // simdjson may read a little past the end of its input, so the text is copied into a buffer
    // with padding.
    return ParsePadded(simdjson::padded_string(Json));
}

TErrata TErrata::ParsePadded(const simdjson::padded_string& Padded)
{
    // The parser owns the document that Root and the string views point into, and it is gone on
    // return; the records therefore hold copies of their texts.
    simdjson::dom::parser Parser;
    simdjson::dom::element Root;
    if (const simdjson::error_code Error = Parser.parse(Padded).get(Root); Error != simdjson::SUCCESS)
        throw EErrataError(std::string("the errata file is no JSON text: ") + simdjson::error_message(Error));
    simdjson::dom::array Array;
    if (Root.get_array().get(Array) != simdjson::SUCCESS)
        throw EErrataError("the errata file holds no list of errata");
    TErrata Result;
    Result.FErrata.reserve(Array.size());
    for (const simdjson::dom::element Item : Array) {
        // A fresh record for each item: a rejected entry may leave it half filled, and an optional
        // field that is absent must not keep the value of the entry before.
        TErratum Erratum;
        if (ReadEntry(Item, Erratum))
            Result.FErrata.push_back(std::move(Erratum));
    }
    // ForRFC depends on this order. Being stable, the sort keeps entries with the same RFC and Id
    // in the order of the file.
    std::stable_sort(Result.FErrata.begin(), Result.FErrata.end(), [](const TErratum& A, const TErratum& B) {
        return A.RFC != B.RFC ? A.RFC < B.RFC : A.Id < B.Id;
    });
    return Result;
}

TErrata TErrata::ReadFile(const std::string& Path)
{
    struct stat Info {};
    // The size is looked at before loading, so that an oversized file is not first read into
    // memory. If stat fails, the load below reports the trouble.
    if (::stat(Path.c_str(), &Info) == 0 && static_cast<uint64_t>(Info.st_size) > CMaxErrataFileSize)
        throw EErrataError("the errata file is larger than 200 MB");
    // Read straight into simdjson's padded buffer: no copy of the bytes.
    simdjson::padded_string Json;
    if (simdjson::padded_string::load(Path).get(Json) != simdjson::SUCCESS) {
        // The program's own message of why the file cannot be read.
        ReadFileBytes(Path);
        // Reached when ReadFileBytes returns without throwing, for example because the file became
        // readable between the two attempts.
        throw EErrataError("the errata file cannot be read");
    }
    // A file that grew past the limit between the two looks is refused all the same.
    if (Json.size() > CMaxErrataFileSize)
        throw EErrataError("the errata file is larger than 200 MB");
    return ParsePadded(Json);
}

std::span<const TErratum> TErrata::ForRFC(uint32_t Number) const
{
    // The comparator is called both ways round, record against number and number against record,
    // so it picks the comparison by the type of A. With records of RFCs 791, 2616, 2616 and 9110,
    // Number 2616 gives indexes 1 up to but excluding 3; Number 2000 gives 1 for both ends, an
    // empty span.
    const auto Range = std::equal_range(FErrata.begin(), FErrata.end(), Number, [](const auto& A, const auto& B) {
        if constexpr (std::is_same_v<std::decay_t<decltype(A)>, uint32_t>)
            return A < B.RFC;
        else
            return A.RFC < B;
    });
    // The span points into FErrata, so it is valid while this object lives unchanged.
    return {Range.first, Range.second};
}

namespace {

bool IsBlankOrPunct(char C)
{
    // The period is left out of the set because ErratumSectionPath treats it as the joint between
    // components.
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == ',' || C == ':' || C == ';' || C == '(' ||
           C == ')';
}

bool StartsWithWord(std::string_view Text, std::string_view Word)
{
    if (Text.size() < Word.size())
        return false;
    // Word must be given in lower case, since the folding is applied to Text alone.
    for (size_t I = 0; I < Word.size(); ++I) {
        char C = Text[I];
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
        if (C != Word[I])
            return false;
    }
    // The word has to end here, so "Sectional" and "section4" do not match.
    return Text.size() == Word.size() || Text[Word.size()] == ' ' || Text[Word.size()] == '\t';
}

} // namespace

std::string ErratumSectionPath(std::string_view Section)
{
    size_t Pos = 0;
    while (Pos < Section.size() && IsBlankOrPunct(Section[Pos]))
        ++Pos;
    Section.remove_prefix(Pos);
    // At most one word is taken off: "Section 4.2" becomes "4.2" and "appendix B.1" becomes "B.1".
    for (const std::string_view Word : {std::string_view("section"), std::string_view("appendix")}) {
        if (StartsWithWord(Section, Word)) {
            Section.remove_prefix(Word.size());
            while (!Section.empty() && (Section.front() == ' ' || Section.front() == '\t'))
                Section.remove_prefix(1);
            break;
        }
    }
    // Components: digits, or one capital letter, joined by periods.
    std::string Path;
    size_t I = 0;
    while (I < Section.size()) {
        const size_t Start = I;
        if (Section[I] >= 'A' && Section[I] <= 'Z')
            ++I;
        else
            while (I < Section.size() && IsAsciiDigit(Section[I]))
                ++I;
        // No component starts here. For "see 4" the path is still empty and is returned so; for
        // "4.x" it holds "4", and the check after the loop turns that into an empty result.
        if (I == Start)
            break;
        // A letter must stand alone: "GLOBAL" is no component.
        if (I - Start == 1 && !IsAsciiDigit(Section[Start]) && I < Section.size() && Section[I] != '.' &&
            !IsBlankOrPunct(Section[I]))
            return {};
        if (!Path.empty())
            Path += '.';
        Path.append(Section.substr(Start, I - Start));
        // A period is consumed and the loop goes on, so "4.2." gives "4.2"; "3.1, second
        // paragraph" stops at the comma with "3.1".
        if (I < Section.size() && Section[I] == '.')
            ++I;
        else
            break;
    }
    // A component followed by letters or digits without a period ("4a", "2nd") is no number.
    if (!Path.empty() && I < Section.size() && !IsBlankOrPunct(Section[I]) && Section[I] != '.')
        return {};
    return Path;
}
