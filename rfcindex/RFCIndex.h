// The RFC index (the RFC Editor's rfc-index.txt) read into memory: per RFC
// its title, authors, date, status, format and DOI, and the documents it
// obsoletes and updates, those that obsolete and update it, and the
// sub-series (STD, BCP, FYI) it also belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "references/DocumentNames.h"

// One entry of the index. A "Not Issued." entry has NotIssued set and every
// other field empty.
struct TRFCIndexEntry {
    uint32_t Number = 0;
    bool NotIssued = false;
    std::string Title;
    std::string Authors;
    std::string Date;
    std::string Format;
    std::string Status;
    std::string DOI;
    std::vector<TDocNumber> Obsoletes;
    std::vector<TDocNumber> ObsoletedBy;
    std::vector<TDocNumber> Updates;
    std::vector<TDocNumber> UpdatedBy;
    std::vector<TDocNumber> Also;
};

// The documents of a list (an entry's "Obsoletes" or "Updated by") as a
// line of the information bar shows them: each once, where the list first
// names it, the first MaxShown in Shown, the next MaxRest in Rest, and how
// many other distinct documents follow those in More. Linear in the list's
// length.
struct TShownDocuments {
    std::vector<TDocNumber> Shown;
    std::vector<TDocNumber> Rest;
    size_t More = 0;
};
TShownDocuments ShownDocuments(const std::vector<TDocNumber>& List, size_t MaxShown, size_t MaxRest);

// A day of the calendar; Year 0 when unknown.
struct TIndexDate {
    unsigned Year = 0;
    unsigned Month = 0; // 1 to 12
    unsigned Day = 0;   // 1 to 31
    bool operator==(const TIndexDate&) const = default;
};
// "May 2020": the month's English name and the year; empty for an unknown date.
std::string IndexDateText(const TIndexDate& Date);

// The entries of one index file, in the file's order.
class TRFCIndex final : public ISeriesMembers {
public:
    TRFCIndex() = default;

    // Reads the entries of an index text. Entries begin after the "RFC INDEX"
    // banner at a line starting with four or more digits at its first column
    // and run to the next blank line; an entry whose text cannot be read (no
    // title, a bracketed field left open, a number too large) is skipped, as
    // is everything outside entries. Text with no banner gives no entries.
    // Never throws for any content.
    static TRFCIndex Parse(std::string_view Text);

    bool Empty() const { return FEntries.empty(); }
    // When the index was made: the date of its "(CREATED ON: MM/DD/YYYY.)"
    // line after the banner, before the first entry; unknown without one.
    const TIndexDate& CreatedOn() const { return FCreatedOn; }
    size_t Size() const { return FEntries.size(); }
    const std::vector<TRFCIndexEntry>& Entries() const { return FEntries; }
    // The entry of RFC Number; null when the index has none (the first when
    // a damaged file lists one twice).
    const TRFCIndexEntry* Find(uint32_t Number) const;
    // The RFCs whose "Also" field names Doc (a STD, BCP or FYI number), in
    // the index's order; empty when none does.
    std::vector<uint32_t> FindMembers(TDocNumber Doc) const override;

private:
    std::vector<TRFCIndexEntry> FEntries;
    TIndexDate FCreatedOn;
    // Entry positions ordered by RFC number, for Find.
    std::vector<uint32_t> FByNumber;
};
