// A document named as a reader types it: "9110", "rfc9110", "RFC 9110",
// "STD 66", "BCP 14", "FYI 1".
#pragma once

#include <optional>
#include <string_view>

#include "references/References.h"

// The document Text names: a series word ("RFC", "STD", "BCP", "FYI", in any
// case, with or without blanks or a "-" before the number), or a bare number
// for an RFC, with "rfcN.txt" read as RFC N; blanks around it are ignored, and
// so is anything after the number and a blank (a title, as the completion
// puts it: "RFC 9110 HTTP Semantics"). None for anything else, or for number
// 0 and numbers too large for 32 bits.
std::optional<TReferenceTarget> ParseDocumentName(std::string_view Text);
