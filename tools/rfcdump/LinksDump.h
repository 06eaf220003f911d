// The references form rfcdump prints for a document.
#pragma once

#include <string>

#include "document/DocumentLines.h"

// Normalises the lines, builds the contents and returns one line per
// reference in text order, "LINE:COL-LINE:COL TARGET" (start and exclusive
// end, line index and byte column from 0), then "links N"; each line ends with LF.
// With an RFC index in Folder (the document's folder), "STD n", "BCP n" and
// "FYI n" of series the index has members for are references too, to the
// first member RFC, as the viewer makes them.
std::string DumpLinks(TDocumentLines& Lines, const std::string& Folder);
