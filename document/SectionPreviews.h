// Previews of a place of a document: a section's heading and first lines,
// or the lines of a reference entry, a few lines as the viewer shows them.
// A section of another RFC is read from its file without opening the whole
// document: the file is split into lines, the heading is looked for, and only
// the lines after it are cleaned of page furniture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentLines.h"
#include "platform/CodePage.h"

// How many lines a preview shows below its heading.
inline constexpr size_t CPreviewLines = 6;

struct TSectionPreview {
    bool Found = false;           // whether the section's heading was found
    std::string Heading;          // the heading line, leading blanks removed
    std::vector<std::string> Lines; // the lines after it (one empty line for each run of blank ones)
    TTextEncoding Encoding = TTextEncoding::teAnsi;
};

// Whether Line is the heading of section Path ("6.1", "A", "A.2"): at the
// line's start the number ("Appendix A" for a lettered one, "Appendix" being
// optional below the first level) followed by "." or blanks and a title, and
// no dot leaders of a table of contents.
bool IsSectionHeadingLine(std::string_view Line, std::string_view Path);

// Up to MaxLines lines of Lines after line First (skipping the blank lines
// right after it, a run of blank lines as one empty line), ending before the
// next line that starts at the left margin (a heading) or a blank line
// once MaxLines lines are taken.
std::vector<std::string> LinesAfter(const std::vector<std::string>& Lines, size_t First, size_t MaxLines = CPreviewLines);

// The preview of section Path of the RFC text Bytes (a whole file): its
// heading and first lines, page headers and footers left out.
TSectionPreview PreviewSectionOfBytes(std::string_view Bytes, std::string_view Path, size_t MaxLines = CPreviewLines);
// The same for the file Path; throws what ReadFileBytes throws.
TSectionPreview PreviewSectionOfFile(const std::string& FileName, std::string_view Path, size_t MaxLines = CPreviewLines);
