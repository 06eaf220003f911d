// The RFC Editor's errata (errata.json, a JSON array of objects) read into
// memory: per erratum its id, RFC, status, type, section, original and
// corrected text, notes, dates and names. Texts are UTF-8 as in the file,
// with the file's line ends (CR LF) kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

namespace simdjson {
struct padded_string;
}

// An errata file that cannot be read as a whole: no JSON, truncated, not an
// array, or larger than CMaxErrataFileSize.
class EErrataError : public Exception {
public:
    using Exception::Exception;
};

// The largest errata file read: the real one is about 12 MB; anything far
// beyond that is no errata file and would only fill the memory.
inline constexpr uint64_t CMaxErrataFileSize = 200ull * 1024 * 1024;

// The four states of an erratum, in the order the viewer counts them.
enum class TErratumStatus : uint8_t { esVerified, esHeld, esReported, esRejected };
enum class TErratumType : uint8_t { etTechnical, etEditorial };

// The status as the file writes it: "Verified", "Held for Document Update", "Reported", "Rejected".
std::string_view ErratumStatusText(TErratumStatus Status);
// The type as the file writes it: "Technical", "Editorial".
std::string_view ErratumTypeText(TErratumType Type);
// The status of a file's text; none for any other text.
std::optional<TErratumStatus> ErratumStatusOfText(std::string_view Text);
std::optional<TErratumType> ErratumTypeOfText(std::string_view Text);

struct TErratum {
    uint32_t Id = 0;
    uint32_t RFC = 0;
    TErratumStatus Status = TErratumStatus::esReported;
    TErratumType Type = TErratumType::etTechnical;
    std::string Section;
    std::string OrigText;
    std::string CorrectText;
    std::string Notes;
    std::string SubmitDate;
    std::string SubmitterName;
    std::string VerifierName;
    std::string UpdateDate;
};

// How many errata of a list have each status.
struct TErrataCounts {
    size_t Verified = 0;
    size_t Held = 0;
    size_t Reported = 0;
    size_t Rejected = 0;
};
TErrataCounts CountErrata(std::span<const TErratum> Errata);

// The errata of one file, ordered by RFC, then by id.
class TErrata final {
public:
    TErrata() = default;

    // Reads the errata of an errata.json text. An entry that is no object, or
    // whose errata_id (digits, as a string or a number), doc-id ("RFC" and
    // digits), status, type, section, orig_text or correct_text is missing or
    // of another kind, is skipped; notes, dates and names may also be null or
    // missing (then empty). Throws EErrataError when the text is no JSON, is
    // cut off, or is not an array.
    static TErrata Parse(std::string_view Json);
    // Reads the file Path as Parse does; throws EErrataError also for a file
    // larger than CMaxErrataFileSize, and what ReadFileBytes throws.
    static TErrata ReadFile(const std::string& Path);

    bool Empty() const { return FErrata.empty(); }
    size_t Size() const { return FErrata.size(); }
    const std::vector<TErratum>& All() const { return FErrata; }
    // The errata of RFC Number by id; empty when it has none.
    std::span<const TErratum> ForRFC(uint32_t Number) const;

private:
    static TErrata ParsePadded(const simdjson::padded_string& Json);

    std::vector<TErratum> FErrata;
};

// The section number an erratum's section field names: "4.1" for "4.1",
// "4.1.", "Section 4.1", "4.1, pg. 7" or "4.1 and 5.2"; "A" for "Appendix
// A"; "B.1" for "B.1." and "Appendix B.1". Empty for a field naming no
// number ("GLOBAL", "Abstract", empty).
std::string ErratumSectionPath(std::string_view Section);
