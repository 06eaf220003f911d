// The all-headings contents: every heading of a document, numbered or not,
// each node titled as the document writes it ("4.1.2.  Client Hello",
// "Appendix A.  Protocol Data Structures", "Abstract").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"

// A numbered heading line read by the all-headings rules.
struct TNumberedHeading {
    std::vector<uint32_t> Path;
    // The title after the number, bytes 0 to 32 trimmed at both ends.
    std::string Title;
    // The column of the first byte above 32, and of the title's first byte
    // (the line's length when the title is empty).
    size_t Indent = 0;
    size_t TitleColumn = 0;
    // A component is a letter; the number ends in a period ("1.2." rather than "1.2").
    bool HasLetter = false;
    bool EndsInPeriod = false;
};

// Reads a numbered heading as ParseHeading does, except that a letter
// component must be followed by a period or two spaces ("A host" is no
// section A), and by no letter after the period ("A.ISI.EDU"), and that a component ended by a space is the last one
// ("10.4.8 407 Proxy" is 10.4.8). False when no component was read, or when
// the title starts with the punctuation of a list, a formula or a diagram
// ("0 -- time stamps", "1 + 2") or holds a run of three spaces (a table row).
bool ParseNumberedHeading(std::string_view Line, TNumberedHeading& Heading);

// An appendix heading: "Appendix A.  Title", "APPENDIX A: Title", "Annex B -
// Title", "Appendix C" alone, or a subsection "Appendix F.1.  Title" (the
// word in any letter case, one capital letter and perhaps ".N" numbers,
// then ".", ":" or "-", two spaces or the end of the line); not a sentence
// (a title ending in "." or starting in lower case) and not a contents line
// ending in a page number. Path is the letter's code (A = 65) and the
// numbers after it; it is left unchanged when false is returned.
bool ParseAppendixHeading(std::string_view Line, std::vector<uint32_t>& Path);

// One of the usual unnumbered headings ("Abstract", "Status of This Memo",
// "Table of Contents", "Authors' Addresses", "Normative References", ...),
// any letter case, with no other text on the line (at any indentation: old
// RFCs centre them; the column-0 rule of FindAllHeadings applies).
bool IsUnnumberedHeading(std::string_view Line);

// A title that holds its node only until a later heading with the same
// number path: empty, ending in ". , ; :", or starting with a lower-case letter.
bool IsDeferredTitle(std::string_view Title);

// One heading of a document under the all-headings rules.
struct TFoundHeading {
    enum class TKind { hkNumbered, hkAppendix, hkUnnumbered };
    TKind Kind = TKind::hkNumbered;
    // The number path (for an appendix its letter and any numbers after it; empty when unnumbered).
    std::vector<uint32_t> Path;
    // The node text: the heading as written, trimmed; a two-line title's lines joined by one space.
    std::string Text;
    // The heading's first line and its number of lines (1 or 2).
    size_t Line = 0;
    size_t LineCount = 1;
    bool Deferred = false;
};

// The headings of Lines in document order: one-line paragraphs (a blank line
// above and below, no "...") that are numbered, appendix or unnumbered
// headings, and numbered two-line titles (a heading of at least 40 bytes at
// column 0 whose next line starts in the title's column, does not end in ".",
// and is followed by a blank line). When the document has at least three
// "N.  Title" and one "N.M.  Title" headings at column 0, indented
// candidates (of every kind) are left out; N and N.M count with or without
// a period after the number.
std::vector<TFoundHeading> FindAllHeadings(const TDocumentLines& Lines);

// Clears Tree and fills it with the headings FindAllHeadings finds: a
// numbered or appendix heading titles the node of its path (a deferred one
// only until a later heading of the same path that is not deferred takes
// the node over; otherwise the first heading of a path keeps it), an
// unnumbered heading adds a top-level node (component 0, not numbered). A
// node that no heading holds (13.1 of a document that has 13.1.1 but no 13.1)
// is titled with its number path ("13.1"; a top-level letter as the letter)
// and keeps line 0.
// Nodes are added in the order of the headings that hold them. The lines of
// every heading that holds a node are emphasised in View in line order, all
// inside one edit bracket (closed also when a call throws).
void BuildAllHeadingsContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View);
