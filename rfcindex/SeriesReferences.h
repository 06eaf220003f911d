// References to the RFC sub-series in a document's text ("STD 66", "BCP 14",
// "FYI 4"): the spans the viewer makes links of and resolves to RFCs through
// the RFC index.
#pragma once

#include <vector>

#include "document/DocumentLines.h"
#include "references/References.h"
#include "rfcindex/RFCIndex.h"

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
std::vector<TReference> FindIndexedSeriesReferences(const TDocumentLines& Lines, const TRFCIndex& Index);
