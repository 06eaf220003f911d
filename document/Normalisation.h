// Removal of the print layout of an RFC text: page breaks with their footer
// and header, the blank lines a page break left inside a paragraph, and runs
// of blank lines. The passes compact the list in place in time linear in its
// length. Each works alike on a document's own lines (TDocumentLines) and on
// views of its bytes (TDocumentLineViews): the same lines stay.
#pragma once

#include "document/DocumentLines.h"
#include "document/PageJoins.h"

// Deletes every page break (a line holding a form feed) with the page footer
// above it and the page header below it. A footer is at most one line and a
// header at most three (form-feed lines without text between the form feed
// and the header count as blank lines); a longer run next to a form feed is page text and stays,
// and so does a run without a line of page furniture (TPageFurniture: a page
// number, the RFC number, a date, a running header): a page without a footer
// or header keeps its text.
// In these walks a line of only spaces and tabs counts as blank, and a
// form-feed line with text before (after) its form feed is the footer's last
// (the header's first) line. The first line after a deleted block is not
// examined for a form feed.
TPageBreakPlaces RemovePageBreaks(TDocumentLines& Lines);
TPageBreakPlaces RemovePageBreaks(TDocumentLineViews& Lines);

// Deletes the blank lines (empty or only spaces and tabs) around each place
// of Places (RemovePageBreaks on these lines) where the paragraph runs on
// over the page break, decided from the last line of text above the place
// (and its paragraph) and the first one below: the lines of a paragraph
// filled to the right margin (the next word would not have fitted) or
// continued in lower case, without a sentence end between, in the
// indentation the paragraph or list item continues in; the lines of a figure
// or code (indented deeper than the text, not filled) that go on in its
// indentation, the rows of a box; a list without blank lines between its
// items (a table of contents), short lines one after the other (an address);
// a definition list's term and its definition. A heading, a new list item, a
// line that ends a sentence short of the margin (or fills it, when a capital
// follows), a figure's first or last line and its caption keep their blank
// line. No line's text changes.
void JoinParagraphsAcrossPageBreaks(TDocumentLines& Lines, const TPageBreakPlaces& Places);
void JoinParagraphsAcrossPageBreaks(TDocumentLineViews& Lines, const TPageBreakPlaces& Places);

// Reduces every run of blank (empty) lines to its first line.
void CollapseBlankLines(TDocumentLines& Lines);
void CollapseBlankLines(TDocumentLineViews& Lines);

// The passes in their order: page breaks, the paragraphs they cut joined, then blank runs.
void NormaliseDocument(TDocumentLines& Lines);
void NormaliseDocument(TDocumentLineViews& Lines);
