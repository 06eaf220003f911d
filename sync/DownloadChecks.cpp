/*
 * Decides whether downloaded bytes are the kind of file they were asked for. CheckDownload picks
 * the check by kind; each check returns the first reason for refusal, worded to follow a phrase
 * such as "the download is damaged:", or nothing when the bytes pass. The size limits are used
 * twice: MaxDownloadBytes gives them to the running transfer, and the checks test them again on
 * the whole content.
 */
#include "sync/DownloadChecks.h"

#include <algorithm>
#include <cctype>

#include <simdjson.h>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndex.h"

namespace {

// The banner is in the first lines of the index, before its introduction.
constexpr size_t CIndexBannerWindow = 1024;

// Only Text is lowered, so Prefix must be given in lower case: "<HTML>" matches "<html", but a
// prefix "<HTML" would match nothing.
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    if (Text.size() < Prefix.size())
        return false;
    // std::tolower is undefined for negative values other than EOF, hence the cast for bytes above
    // 127.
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
    // The cheap tests come first and the full parse last. The shift turns the limit back into
    // megabytes: 20,971,520 >> 20 gives 20.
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
    // The parser owns the memory that the elements refer to, so it must outlive Document, Errata
    // and each Object.
    simdjson::dom::parser Parser;
    simdjson::dom::element Document;
    if (Parser.parse(Bytes.data(), Bytes.size()).get(Document) != simdjson::SUCCESS)
        return std::string("it is no valid JSON");
    simdjson::dom::array Errata;
    if (Document.get_array().get(Errata) != simdjson::SUCCESS)
        return std::string(Document.is_object() ? "it is a JSON object, not an array of errata"
                                                : "it is a single JSON value, not an array of errata");
    // Counted from 1 for the message: a fault in the first element reads "erratum 1 has no ...".
    size_t Count = 0;
    for (const simdjson::dom::element Erratum : Errata) {
        ++Count;
        simdjson::dom::object Object;
        if (Erratum.get_object().get(Object) != simdjson::SUCCESS)
            return std::string("an element of the array is no object");
        // Only the presence of the key is tested; its value may be of any type.
        if (Object["doc-id"].error() != simdjson::SUCCESS)
            return "erratum " + std::to_string(Count) + " has no \"doc-id\"";
    }
    if (Count == 0)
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
    // An error page can arrive with status 200, so the start is examined for HTML. Leading white
    // space is skipped first: "\n <!DOCTYPE html>" is recognised too. If only white space remains,
    // both prefix tests fail and the text passes.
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
