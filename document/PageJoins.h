// Paragraphs whole across page breaks: where a page break fell inside a
// paragraph, list item or figure, the blank lines its removal leaves are
// deleted, decided from the text on both sides of the break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"

// Where RemovePageBreaks deleted page breaks: for each deleted block, in
// order, the index of the first line after it in the list the pass leaves.
using TPageBreakPlaces = std::vector<size_t>;

// What the decision needs to know of a document's layout: the right margin
// (the width its filled lines reach) and the indentation of its running text.
struct TPageTextLayout {
    size_t Margin = 72;
    size_t TextIndent = 3;
    bool Utf8 = false;
};

// The layout measured from the lines with text (every fourth line of a
// document of more than 2,000 lines): the margin is the widest
// width that at least one line in a hundred reaches (at least two lines;
// 72 when there are too few), the text indentation the least indentation of
// the lines within ten columns of the margin that has at least a quarter of
// the lines of the most common one.
template <class TLine>
TPageTextLayout MeasurePageTextLayout(const std::vector<TLine>& Lines, TTextEncoding Encoding);

// True when the paragraph of Lines[Prev] runs on in Lines[Next] (the last line
// of text above a page break and the first below it); see
// JoinParagraphsAcrossPageBreaks (document/Normalisation.h) for the rules.
template <class TLine>
bool RunsOnAcrossPageBreak(const std::vector<TLine>& Lines, size_t Prev, size_t Next, const TPageTextLayout& Layout);

// Ranges of lines [first, end), in order.
using TLineRanges = std::vector<std::pair<size_t, size_t>>;

// The runs of blank lines (empty or only spaces and tabs) between the lines
// of text around each place where RunsOnAcrossPageBreak holds.
template <class TLine>
TLineRanges RunOnGaps(const std::vector<TLine>& Lines, const TPageBreakPlaces& Places, TTextEncoding Encoding);

// Deletes the lines of RunOnGaps in one pass.
template <class TLine>
void JoinRunOnParagraphs(std::vector<TLine>& Lines, const TPageBreakPlaces& Places, TTextEncoding Encoding);

extern template TPageTextLayout MeasurePageTextLayout(const std::vector<std::string>&, TTextEncoding);
extern template TPageTextLayout MeasurePageTextLayout(const std::vector<std::string_view>&, TTextEncoding);
extern template bool RunsOnAcrossPageBreak(const std::vector<std::string>&, size_t, size_t, const TPageTextLayout&);
extern template bool RunsOnAcrossPageBreak(const std::vector<std::string_view>&, size_t, size_t,
                                           const TPageTextLayout&);
extern template TLineRanges RunOnGaps(const std::vector<std::string>&, const TPageBreakPlaces&, TTextEncoding);
extern template TLineRanges RunOnGaps(const std::vector<std::string_view>&, const TPageBreakPlaces&, TTextEncoding);
extern template void JoinRunOnParagraphs(std::vector<std::string>&, const TPageBreakPlaces&, TTextEncoding);
extern template void JoinRunOnParagraphs(std::vector<std::string_view>&, const TPageBreakPlaces&, TTextEncoding);
