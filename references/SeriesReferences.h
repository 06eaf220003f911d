// References to the RFC sub-series in a document's text ("STD 66", "BCP 14",
// "FYI 4"): the spans the viewer makes links of when an RFC index names
// member RFCs for them, and a document's whole list of references with them.
#pragma once

#include <cstdint>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "references/DocumentNames.h"
#include "references/References.h"

// The most digits of a sub-series number ("STD 9999").
inline constexpr size_t CMaxSeriesDigits = 4;

// Every "STD n", "BCP n" and "FYI n" of Lines in text order: the capital
// series name, at most one blank, then up to CMaxSeriesDigits digits (leading
// zeros allowed), not inside a longer word or number; "STD0066" counts too.
// The target has the series and the number.
std::vector<TReference> FindSeriesReferences(const TDocumentLines& Lines);

// Found merged into References (both in text order), in text order; an item
// of Found that overlaps one of References is left out.
std::vector<TReference> MergeReferences(std::vector<TReference> References, const std::vector<TReference>& Found);

// The references of FindSeriesReferences(Lines) whose series and number
// Index names member RFCs for, each with the first member as its target (an
// RFC, as the viewer opens it); the others are left out.
std::vector<TReference> FindIndexedSeriesReferences(const TDocumentLines& Lines, const ISeriesMembers& Index);

// What a series reference of FindDocumentReferences leads to: its series and
// number (stSeries, resolved when followed), or its first member RFC
// (stFirstMember).
enum class TSeriesTargets { stSeries, stFirstMember };

// Every reference of Lines in text order: FindReferences(Lines, Tree) and
// the series references that Index names member RFCs for, merged (one that
// overlaps a reference of FindReferences is left out); without an Index
// only FindReferences's.
std::vector<TReference> FindDocumentReferences(const TDocumentLines& Lines, const IContentsTree& Tree,
                                               const ISeriesMembers* Index, TSeriesTargets Targets);
