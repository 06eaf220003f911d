// The references form rfcdump prints for a document.
#pragma once

#include <string>

#include "document/DocumentLines.h"

// Normalises the lines, builds the contents and returns one line per
// reference in text order, "LINE:COL-LINE:COL TARGET" (start and exclusive
// end, line index and byte column from 0), then "links N"; each line ends with LF.
std::string DumpLinks(TDocumentLines& Lines);
