// The search of a file too large to be held whole: the file is read block
// by block and its lines are searched as they come, so that the memory it
// needs is that of a few blocks whatever the file's size or its lines'.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "search/RFCTextSearch.h"
#include "search/TextQuery.h"

// How much of a file the block search reads at a time.
constexpr size_t CSearchBlockBytes = size_t(4) << 20;

// The memory the block search of blocks of BlockBytes holds while it runs
// (its buffer; BlockBytes is raised to the least size the search works with).
size_t BlockSearchBufferBytes(size_t BlockBytes);

// Puts into Result the hit lines of the regular file open as Fd (read from
// its start), as SearchDocumentBytes does for a whole file, with these
// differences: the text is searched as it is, without the page layout
// removal (which learns a document's running headers from the whole of it
// and is for files of an RFC's size), so a hit's Line is its FileLine; and a
// title line whose text starts more than half a block into its line is not
// found. The lines, the encoding (decided on the whole file, which may take
// a second reading when it is UTF-8 without a byte-order mark), the hits
// and their excerpts are those of the whole file's search. Returns an
// empty text, or the system's reason when the file cannot be read. Stops
// early, with an incomplete result, once Stopped (when given) is set.
std::string SearchFileInBlocks(int Fd, const TQueryMatcher& Matcher, TSearchFileResult& Result,
                               size_t BlockBytes = CSearchBlockBytes, const std::atomic<bool>* Stopped = nullptr);
