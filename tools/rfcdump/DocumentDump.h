// The text forms rfcdump prints for a document.
#pragma once

#include <string>

#include "document/Contents.h"
#include "document/DocumentLines.h"

// Normalises the lines, builds the contents and returns: "lines N", then one
// line per contents node in pre-order, indented by two spaces per level,
// "COMPONENT|LINE|TITLE", and last "emphasised" with the emphasised line
// indices in order; each line ends with LF.
std::string DumpContents(TDocumentLines& Lines);
// The same with the contents built by Mode's rules.
std::string DumpContents(TDocumentLines& Lines, TContentsMode Mode);

// Normalises the lines and returns them, each followed by LF.
std::string DumpLines(TDocumentLines& Lines);
