// The identity of a document: its series and number ("RFC 9110", "STD 66"),
// the series' names, the RFC file name "rfcN.txt", the scanner of "NAME n" in
// a line of text, and a document named as a reader types it ("9110",
// "rfc9110", "RFC 9110", "STD 66", "BCP 14", "FYI 1").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The series of documents: dsThis is none (the document a reference is in);
// the others are the series the RFC Editor numbers documents in.
enum class TDocumentSeries : uint8_t { dsThis, dsRfc, dsStd, dsBcp, dsFyi, dsNic, dsIen, dsRtr };

// One document of a series: "RFC2068" is {dsRfc, 2068}, "STD 66" {dsStd, 66}.
struct TDocNumber {
    TDocumentSeries Series = TDocumentSeries::dsRfc;
    uint32_t Number = 0;
    bool operator==(const TDocNumber&) const = default;
};

// Where a reference leads: a document (dsThis: the document it is in), and in
// it a section by number path ("3.2", "A.1"), a citation's reference entry,
// or (neither) the document's start.
struct TReferenceTarget {
    TDocumentSeries Series = TDocumentSeries::dsThis;
    uint32_t Number = 0;    // the document's number in its series (not for dsThis)
    std::string Section;    // the section's number path; empty for none
    std::string Tag;        // a citation's tag; empty for none
    size_t EntryLine = 0;   // the line of the citation's reference entry (with Tag only)

    bool operator==(const TReferenceTarget&) const = default;
};

// What the finder asks an index: the RFCs that belong to Doc (a STD, BCP or
// FYI number) in the index's order; empty when none does.
class ISeriesMembers {
public:
    virtual std::vector<uint32_t> FindMembers(TDocNumber Doc) const = 0;

protected:
    ~ISeriesMembers() = default;
};

// The series' name in capitals: "RFC", "STD", ...; empty for dsThis.
std::string_view SeriesName(TDocumentSeries Series);
// The series named Name ("RFC", "std", ...: letter case ignored); none for
// any other text.
std::optional<TDocumentSeries> SeriesOfName(std::string_view Name);
// "RFC 2068", "STD 66": the name, a blank and the number without leading zeros.
std::string DocNumberText(TDocNumber Doc);
// "rfc2068", "std66": the name in small letters and the number.
std::string DocNumberWord(TDocNumber Doc);
// The words of List separated by single blanks ("rfc7230 rfc7231"); empty for an empty list.
std::string DocNumberWords(const std::vector<TDocNumber>& List);

// The decimal number Digits (only digits, not empty, leading zeros allowed);
// none when it does not fit 32 bits.
std::optional<uint32_t> ParseDecimal(std::string_view Digits);

// The name of RFC Number's text file, "rfcN.txt" (N without leading zeros).
std::string RfcFileName(uint32_t Number);
// The RFC number of a file named "rfcN.txt" (letters in any case, N decimal
// digits, leading zeros allowed); none for any other name or a number that
// does not fit 32 bits. Name is the file name without its folder.
std::optional<uint32_t> RFCNumberOfFileName(std::string_view Name);

// The "NAME n" scanner of a line of text. True when Line has Series' capital
// name at Pos and no ASCII letter or digit before it.
bool SeriesNameAt(std::string_view Line, size_t Pos, TDocumentSeries Series);
// The number of the digits at Pos of Line, at most MaxDigits of them: their
// end (Pos for none), with Number their value.
size_t DigitsAt(std::string_view Line, size_t Pos, size_t MaxDigits, uint32_t& Number);
// A document named at Pos of Line: one of Series' capital names (not after an
// ASCII letter or digit), at most one blank, then 1 to MaxDigits digits not
// followed by an ASCII letter or digit. The document and the end of its
// digits; none when there is no such name at Pos.
struct TNamedDocument {
    TDocNumber Doc;
    size_t End = 0;
};
std::optional<TNamedDocument> NamedDocumentAt(std::string_view Line, size_t Pos,
                                              const std::vector<TDocumentSeries>& Series, size_t MaxDigits);

// The document Text names: a series word ("RFC", "STD", "BCP", "FYI", in any
// case, with or without blanks or a "-" before the number), or a bare number
// for an RFC, with "rfcN.txt" read as RFC N; blanks around it are ignored, and
// so is anything after the number and a blank (a title, as the completion
// puts it: "RFC 9110 HTTP Semantics"). None for anything else, or for number
// 0 and numbers too large for 32 bits.
std::optional<TReferenceTarget> ParseDocumentName(std::string_view Text);
