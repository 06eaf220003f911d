// What a downloaded file must be before it replaces the one in the
// collection's folder: the RFC index, the errata file or one RFC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The kinds of file downloaded from the RFC Editor's site.
enum class TDownloadKind { dkIndex, dkErrata, dkRfc };

// The limits: the index is about 15 MB, the errata file about 20 MB and the
// largest RFC under 3 MB; anything much larger is no such file.
inline constexpr uint64_t CMaxIndexBytes = 20u << 20;
inline constexpr uint64_t CMaxErrataBytes = 100u << 20;
inline constexpr uint64_t CMaxRfcDownloadBytes = 20u << 20;

// The file names in the collection's folder.
inline constexpr std::string_view CIndexFileName = "rfc-index.txt";
inline constexpr std::string_view CErrataFileName = "errata.json";

uint64_t MaxDownloadBytes(TDownloadKind Kind);

// Why Bytes are no RFC index (the banner "RFC INDEX" near the top and at
// least one entry); none when they are one.
std::optional<std::string> CheckIndexText(std::string_view Bytes);
// Why Bytes are no errata file (a JSON array of objects, each with a
// "doc-id"); none when they are one.
std::optional<std::string> CheckErrataText(std::string_view Bytes);
// Why Bytes are no RFC text (empty, over the limit, binary data, an HTML
// page); none when they are one.
std::optional<std::string> CheckRfcText(std::string_view Bytes);
// The check of Kind.
std::optional<std::string> CheckDownload(TDownloadKind Kind, std::string_view Bytes);
