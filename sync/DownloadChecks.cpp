#include "sync/DownloadChecks.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndex.h"

namespace {

// The banner is in the first lines of the index, before its introduction.
constexpr size_t CIndexBannerWindow = 1024;

// Walks the errata file's events: a top-level array whose every element is
// an object with a "doc-id" member; nothing is kept but the nesting.
class TErrataShape final : public nlohmann::json::json_sax_t {
public:
    std::string Fault;
    size_t Objects = 0;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override
    {
        if (FDepth == 0)
            return Fail("it is a JSON object, not an array of errata");
        if (FDepth == 1) {
            FHasDocId = false;
            ++Objects;
        }
        ++FDepth;
        return true;
    }
    bool key(string_t& Key) override
    {
        if (FDepth == 2 && Key == "doc-id")
            FHasDocId = true;
        return true;
    }
    bool end_object() override
    {
        --FDepth;
        if (FDepth == 1 && !FHasDocId)
            return Fail("erratum " + std::to_string(Objects) + " has no \"doc-id\"");
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (FDepth == 1)
            return Fail("an element of the array is no object");
        ++FDepth;
        return true;
    }
    bool end_array() override
    {
        --FDepth;
        return true;
    }
    bool parse_error(std::size_t Position, const std::string&, const nlohmann::json::exception&) override
    {
        return Fail("it is no valid JSON (at byte " + std::to_string(Position) + ")");
    }

private:
    bool Value()
    {
        if (FDepth == 0)
            return Fail("it is a single JSON value, not an array of errata");
        if (FDepth == 1)
            return Fail("an element of the array is no object");
        return true;
    }
    bool Fail(std::string Text)
    {
        if (Fault.empty())
            Fault = std::move(Text);
        return false;
    }

    int FDepth = 0;
    bool FHasDocId = false;
};

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    if (Text.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Text[I])) != Prefix[I])
            return false;
    return true;
}

} // namespace

uint64_t MaxDownloadBytes(TDownloadKind Kind)
{
    switch (Kind) {
    case TDownloadKind::dkIndex:
        return CMaxIndexBytes;
    case TDownloadKind::dkErrata:
        return CMaxErrataBytes;
    case TDownloadKind::dkRfc:
        break;
    }
    return CMaxRfcDownloadBytes;
}

std::optional<std::string> CheckIndexText(std::string_view Bytes)
{
    if (Bytes.size() > CMaxIndexBytes)
        return "it is larger than " + std::to_string(CMaxIndexBytes >> 20) + " MB";
    if (Bytes.substr(0, CIndexBannerWindow).find("RFC INDEX") == std::string_view::npos)
        return std::string("it has no \"RFC INDEX\" banner");
    if (TRFCIndex::Parse(Bytes).Empty())
        return std::string("it holds no index entry");
    return std::nullopt;
}

std::optional<std::string> CheckErrataText(std::string_view Bytes)
{
    if (Bytes.size() > CMaxErrataBytes)
        return "it is larger than " + std::to_string(CMaxErrataBytes >> 20) + " MB";
    TErrataShape Shape;
    const bool Parsed = nlohmann::json::sax_parse(Bytes.begin(), Bytes.end(), &Shape,
                                                  nlohmann::json::input_format_t::json, false);
    if (!Parsed || !Shape.Fault.empty())
        return Shape.Fault.empty() ? std::string("it is no valid JSON") : Shape.Fault;
    if (Shape.Objects == 0)
        return std::string("it lists no erratum");
    return std::nullopt;
}

std::optional<std::string> CheckRfcText(std::string_view Bytes)
{
    if (Bytes.empty())
        return std::string("it is empty");
    if (Bytes.size() > CMaxRfcDownloadBytes)
        return "it is larger than " + std::to_string(CMaxRfcDownloadBytes >> 20) + " MB";
    if (!LooksLikeText(Bytes) || std::find(Bytes.begin(), Bytes.end(), '\0') != Bytes.end())
        return std::string("it is no text");
    std::string_view Start = Bytes.substr(0, 512);
    while (!Start.empty() && std::isspace(static_cast<unsigned char>(Start.front())))
        Start.remove_prefix(1);
    if (StartsWithNoCase(Start, "<!doctype") || StartsWithNoCase(Start, "<html"))
        return std::string("it is a web page, not an RFC text");
    return std::nullopt;
}

std::optional<std::string> CheckDownload(TDownloadKind Kind, std::string_view Bytes)
{
    switch (Kind) {
    case TDownloadKind::dkIndex:
        return CheckIndexText(Bytes);
    case TDownloadKind::dkErrata:
        return CheckErrataText(Bytes);
    case TDownloadKind::dkRfc:
        break;
    }
    return CheckRfcText(Bytes);
}
