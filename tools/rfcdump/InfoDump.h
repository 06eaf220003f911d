// The text form rfcdump prints for an RFC file's entry in the RFC index.
#pragma once

#include <string>

#include "rfcindex/RFCIndex.h"

// The entry as "name: value" lines, each followed by LF, in this order:
// number, title, date, status, obsoletes, obsoleted-by, updates, updated-by,
// also, doi; lists as blank-separated words ("rfc7230 rfc7231", "std66"); a
// name without a value has nothing after its colon. A "Not Issued." entry
// gives that text as its title.
std::string DumpIndexEntry(const TRFCIndexEntry& Entry);

// The entry of File ("rfcN.txt", letters in any case) in the index beside it
// (DumpIndexEntry), or "no index entry" and LF when the name is no RFC's,
// there is no readable index or it has no entry for N. Throws the
// file-open or read error when File cannot be read.
std::string DumpInfo(const std::string& File);
