// The text form rfcdump prints for an RFC file's errata.
#pragma once

#include <span>
#include <string>

#include "document/DocumentLines.h"
#include "errata/Errata.h"

// Normalises Lines, builds their contents and returns one line per erratum
// of Errata in id order, "ID STATUS TYPE section S at LINE" (STATUS and TYPE
// as the file writes them with blanks made "-", S the section field or "-"
// when it is empty, LINE the normalised line index where the original text
// starts or "-" when it is not found), then "errata N"; each line ends with LF.
std::string DumpErrata(TDocumentLines& Lines, std::span<const TErratum> Errata);

// The errata of File's RFC (a file named "rfcN.txt") from the errata.json
// beside it (DumpErrata), or "no errata file" and LF when there is none.
// Throws when File cannot be read, and EErrataError naming the errata file
// when that file cannot be read as errata.
std::string DumpFileErrata(const std::string& File);
