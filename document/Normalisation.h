// Removal of the print layout of an RFC text: page breaks with their footer
// and header, and runs of blank lines. Both passes compact the list in place in
// time linear in its length. Each works alike on a document's own lines
// (TDocumentLines) and on views of its bytes (TDocumentLineViews): the same
// lines stay.
#pragma once

#include "document/DocumentLines.h"

// Deletes every page break (a line holding a form feed) with the page footer
// above it and the page header below it. A footer is at most one line and a
// header at most three; a longer run next to a form feed is page text and stays,
// and so does a run without a line of page furniture (TPageFurniture: a page
// number, the RFC number, a date, a running header): a page without a footer
// or header keeps its text.
// In these walks a line of only spaces and tabs counts as blank, and a
// form-feed line with text before (after) its form feed is the footer's last
// (the header's first) line. The first line after a deleted block is not
// examined for a form feed.
void RemovePageBreaks(TDocumentLines& Lines);
void RemovePageBreaks(TDocumentLineViews& Lines);

// Reduces every run of blank (empty) lines to its first line.
void CollapseBlankLines(TDocumentLines& Lines);
void CollapseBlankLines(TDocumentLineViews& Lines);

// Both passes in their order: page breaks first, then blank runs.
void NormaliseDocument(TDocumentLines& Lines);
void NormaliseDocument(TDocumentLineViews& Lines);
