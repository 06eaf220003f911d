/*
 * Checks the search for sub-series references and the merge of two reference lists. One test feeds
 * lines of text to FindSeriesReferences, the other hands MergeReferences lists built with At.
 * Spans turns the results into short texts, so that a failure shows positions and targets at a
 * glance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "references/SeriesReferences.h"

namespace {

// The references as "line:start-end target" texts.
std::vector<std::string> Spans(const std::vector<TReference>& References)
{
    std::vector<std::string> Texts;
    for (const TReference& R : References)
        Texts.push_back(std::to_string(R.Start.Line) + ":" + std::to_string(R.Start.Column) + "-" +
                        std::to_string(R.End.Column) + " " + FormatTarget(R.Target));
    return Texts;
}

TReference At(size_t Line, size_t Start, size_t End, TDocumentSeries Series, uint32_t Number)
{
    TReference R;
    R.Start = {Line, Start};
    R.End = {Line, End};
    R.Target.Series = Series;
    R.Target.Number = Number;
    return R;
}

} // namespace

TEST(SeriesReferences, FindsSubSeriesNumbersAsWords)
{
    // End columns are exclusive: in the first line "STD 66" starts at column 19 and its six
    // characters end at 25. Leading zeros do not count, so STD0066 gives std66.
    const struct {
        const char* Line;
        std::vector<std::string> Spans;
    } Cases[] = {
        {"   syntax of URIs [STD 66], see BCP 14 and FYI 4.", {"0:19-25 std66", "0:32-38 bcp14", "0:43-48 fyi4"}},
        {"STD0066 and BCP14", {"0:0-7 std66", "0:12-17 bcp14"}},
        {"STD: 97", {}},
        {"XSTD 66, STD 66x, STD 12345, std 66, STD  66, STD", {}},
        {"(STD 1)", {"0:1-6 std1"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        TDocumentLines Lines;
        Lines.Assign({"first line", Case.Line});
        std::vector<std::string> Expected;
        for (const std::string& Span : Case.Spans)
            Expected.push_back("1" + Span.substr(1));
        EXPECT_EQ(Spans(FindSeriesReferences(Lines)), Expected);
    }
}

TEST(SeriesReferences, MergeKeepsTextOrderAndTheFirstOfOverlappingSpans)
{
    const std::vector<TReference> Known = {At(0, 5, 15, TDocumentSeries::dsRfc, 2119), At(2, 0, 8, TDocumentSeries::dsRfc, 1)};
    // bcp14 at 10-16 overlaps the known rfc2119 at 5-15 and is dropped; std1 at 0-4 ends before it
    // and stays.
    const std::vector<TReference> Found = {At(0, 0, 4, TDocumentSeries::dsStd, 1), At(0, 10, 16, TDocumentSeries::dsBcp, 14),
                                           At(1, 3, 9, TDocumentSeries::dsFyi, 4), At(3, 0, 6, TDocumentSeries::dsStd, 66)};
    EXPECT_EQ(Spans(MergeReferences(Known, Found)),
              (std::vector<std::string>{"0:0-4 std1", "0:5-15 rfc2119", "1:3-9 fyi4", "2:0-8 rfc1", "3:0-6 std66"}));
    EXPECT_EQ(Spans(MergeReferences({}, Found)).size(), 4u);
    EXPECT_EQ(MergeReferences(Known, {}), Known);
}
