// References of a normalised document: "RFC 2616", "Section 3.2",
// "Section 3.2 of [RFC9110]", "[RFC2616]", each a span of the text and a
// target, found without any GUI. The viewer shows them as links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "references/DocumentNames.h"

// The longest tag of a citation "[TAG]".
inline constexpr size_t CMaxCitationTag = 40;
// The most digits of an RFC number ("RFC 12345").
inline constexpr size_t CMaxRfcDigits = 5;

// A place in the document lines: line index and byte column, both from 0.
struct TTextPoint {
    size_t Line = 0;
    size_t Column = 0;

    auto operator<=>(const TTextPoint&) const = default;
};

// One reference: the text from Start to End (exclusive; End may be on a
// later line when the reference has a line break inside) and its target.
struct TReference {
    TTextPoint Start;
    TTextPoint End;
    TReferenceTarget Target;

    bool operator==(const TReference&) const = default;
};

// Every reference of Lines (normalised document lines) in text order. Tree is
// the document's contents: a section of this document is a reference only
// when Tree has a node of its number path. Letters and digits that bound a
// reference are the ASCII ones.
std::vector<TReference> FindReferences(const TDocumentLines& Lines, const IContentsTree& Tree);

// The target as text: "rfcN", "rfcN#section-P", "#section-P", "#ref-TAG"
// (the other series print as "stdN", "bcpN", "fyiN").
std::string FormatTarget(const TReferenceTarget& Target);

// The target for a reader: "rfc9112.txt, section 3.2", "rfc2616.txt",
// "section 3.2", "reference [TAG]" ("STD 66" and so on for the other series).
std::string DescribeTarget(const TReferenceTarget& Target);

// The node of Tree with the number path Path (components of digits or one
// capital letter joined by "."), or null when there is none or Path is not
// such a path.
TContentsNode* FindSectionByPath(const IContentsTree& Tree, std::string_view Path);
