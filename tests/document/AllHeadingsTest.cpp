// The all-headings contents: each rule on a small fixture, the hit and the
// near miss; and the trees of published RFCs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/AllHeadings.h"
#include "document/Contents.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"

namespace {

using TLines = std::vector<std::string>;

// The tree as "COMPONENT|LINE|TEXT" lines, two spaces per level, then the
// emphasised lines.
std::string Shape(TLines Lines)
{
    TDocumentLines Document;
    Document.Assign(std::move(Lines));
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Document, Tree, View, TContentsMode::cmAllHeadings);
    std::string Out;
    // A parent is visited before its children, and top-level nodes have depth 0, so the
    // indentation alone shows the nesting in the expected texts.
    ForEachContentsNode(Tree, [&Out](TContentsNode& Node, size_t Depth) {
        Out.append(2 * Depth, ' ');
        Out += std::to_string(Node.GetComponent()) + "|" + std::to_string(Node.GetLine()) + "|" + Node.GetTitle();
        Out += Node.IsNumbered() ? "\n" : " (unnumbered)\n";
    });
    // Written even when the tree is empty, so a fixture in which nothing counts as a heading gives
    // exactly "emphasised".
    Out += "emphasised";
    for (const size_t Line : View.Emphasised())
        Out += " " + std::to_string(Line);
    return Out;
}

struct TRuleRow {
    const char* Name;
    TLines Lines;
    const char* Expected;
};

void CheckRows(const std::vector<TRuleRow>& Rows)
{
    for (const TRuleRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Shape(Row.Lines), Row.Expected);
    }
}

TEST(AllHeadings, AppendixHeadingsTitleTheLetterNode)
{
    CheckRows({
        {"Appendix A.  Title, its subsections below it",
         {"", "Appendix A.  Protocol Data", "", "A.1.  Client", "", "x"},
         "65|1|Appendix A.  Protocol Data\n  1|3|A.1.  Client\nemphasised 1 3"},
        {"APPENDIX B: Title", {"", "APPENDIX B:  Data Transmission Order", "", "x"},
         "66|1|APPENDIX B:  Data Transmission Order\nemphasised 1"},
        {"Annex B - Title", {"", "Annex B - Examples", "", "x"}, "66|1|Annex B - Examples\nemphasised 1"},
        {"Appendix C alone", {"", "Appendix C", "", "x"}, "67|1|Appendix C\nemphasised 1"},
        {"a subsection before its appendix heading", {"", "A.1.  Client", "", "Appendix A.  Machines", "", "x"},
         "65|3|Appendix A.  Machines\n  1|1|A.1.  Client\nemphasised 1 3"},
        {"near miss: a sentence ending in a period", {"", "Appendix A. describes the machine.", "", "x"}, "emphasised"},
        {"near miss: a contents line with its page number", {"", "Appendix A.  Protocol Data      45", "", "x"},
         "emphasised"},
        {"near miss: a word, not a letter", {"", "Appendix Alpha", "", "x"}, "emphasised"},
        {"near miss: a letter run on", {"", "Appendix AB.  Tables", "", "x"}, "emphasised"},
    });
}

TEST(AllHeadings, AppendixSubsectionsWithTheWordTitleTheirNodes)
{
    CheckRows({
        {"Appendix F.1. to F.2. below Appendix F.",
         {"", "Appendix F.  Implementation Recommendations", "", "Appendix F.1.  Multiple Networks Per Message", "",
          "Appendix F.2.  Processing Messages", "", "x"},
         "70|1|Appendix F.  Implementation Recommendations\n  1|3|Appendix F.1.  Multiple Networks Per Message\n"
         "  2|5|Appendix F.2.  Processing Messages\nemphasised 1 3 5"},
        {"deeper, without the final period", {"", "APPENDIX B.2.3  Tables", "", "x"},
         "66|0|B\n  2|0|B.2\n    3|1|APPENDIX B.2.3  Tables\nemphasised 1"},
        {"near miss: a sentence going on in lower case", {"", "Appendix A.1 and appendix A", "", "x"}, "emphasised"},
        {"near miss: a title after one blank", {"", "Appendix F.1 Multiple Networks", "", "x"}, "emphasised"},
        {"near miss: a lower-case title after the period", {"", "Appendix A. describes it", "", "x"}, "emphasised"},
    });
}

TEST(AllHeadings, ALevelWithoutAHeadingShowsItsNumber)
{
    CheckRows({
        {"13.1 between 13 and 13.1.1",
         {"", "13 Caching in HTTP", "", "13.1.1 Cache Correctness", "", "13.2 Expiration Model", "", "x"},
         "13|1|13 Caching in HTTP\n  1|0|13.1\n    1|3|13.1.1 Cache Correctness\n  2|5|13.2 Expiration Model\n"
         "emphasised 1 3 5"},
        {"an appendix letter", {"", "A.1.  Client", "", "x"}, "65|0|A\n  1|1|A.1.  Client\nemphasised 1"},
        {"a later heading of the level takes its node", {"", "2.1.1.  Deep", "", "2.1.  Middle", "", "x"},
         "2|0|2\n  1|3|2.1.  Middle\n    1|1|2.1.1.  Deep\nemphasised 1 3"},
    });
}

TEST(AllHeadings, TwoLineTitlesJoinTheirLines)
{
    // The number and its two blanks take 8 characters, so a continuation must be indented by 8.
    // This line is 42 characters long; the short near miss has 24.
    const std::string First = "4.2.8.  Deriving the Resumption Secret for";
    // A joined title has one blank between its parts, and both lines are emphasised. The near
    // misses give no node at all: the first line is not taken alone when the line after it is
    // refused. The indented pair keeps its columns aligned, so only the indentation of the first
    // line can rule it out.
    CheckRows({
        {"the second line starts in the title's column",
         {"", First, "        Later Connections", "", "x"},
         "4|0|4\n  2|0|4.2\n    8|1|4.2.8.  Deriving the Resumption Secret for Later Connections\nemphasised 1 2"},
        {"near miss: the second line ends in a period",
         {"", First, "        later connections.", "", "x"}, "emphasised"},
        {"near miss: another column", {"", First, "      Later Connections", "", "x"}, "emphasised"},
        {"near miss: a short first line", {"", "4.2.8.  Deriving Secrets", "        Later", "", "x"}, "emphasised"},
        {"near miss: indented first line", {"", "  " + First, "          Later Connections", "", "x"}, "emphasised"},
        {"near miss: no blank line after", {"", First, "        Later Connections", "more", "", "x"}, "emphasised"},
    });
}

TEST(AllHeadings, ASpaceEndsTheNumber)
{
    // The number stops at the first blank, so 407 stays in the title and does not become a fourth
    // component below 10.4.8.
    CheckRows({
        {"status code after the number", {"", "10.4.8 407 Proxy Authentication Required", "", "x"},
         "10|0|10\n  4|0|10.4\n    8|1|10.4.8 407 Proxy Authentication Required\nemphasised 1"},
        {"near miss: periods go on", {"", "10.4.8. Proxy", "", "x"}, "10|0|10\n  4|0|10.4\n    8|1|10.4.8. Proxy\nemphasised 1"},
    });
}

TEST(AllHeadings, DeferredHeadingsGiveWayToALaterOne)
{
    CheckRows({
        {"a list item holds node 2 until section 2",
         {"", "1.  Introduction", "", "2. element ordering is irrelevant,", "", "2.  Overview", "", "x"},
         "1|1|1.  Introduction\n2|5|2.  Overview\nemphasised 1 5"},
        {"ending in a colon, then a proper heading", {"", "3.  The steps are:", "", "3.  Steps", "", "x"},
         "3|3|3.  Steps\nemphasised 3"},
        {"kept when no later heading comes", {"", "4.  the end;", "", "x"}, "4|1|4.  the end;\nemphasised 1"},
        {"near miss: a proper first heading keeps its node", {"", "2.  Overview", "", "2.  Other", "", "x"},
         "2|1|2.  Overview\nemphasised 1"},
        {"near miss: a deferred heading does not take over from another",
         {"", "5. one,", "", "5. two;", "", "x"}, "5|1|5. one,\nemphasised 1"},
    });
}

TEST(AllHeadings, LetterComponentsNeedAPeriodOrTwoSpaces)
{
    // A single letter is also an English word, so one blank after it is not enough. Two blanks are
    // not proof either: justified prose has them between later words too. A title may start with
    // "#" but not with "--", and arrows or a trailing page number rule a line out.
    CheckRows({
        {"letter and period", {"", "B.  Record Layer", "", "x"}, "66|1|B.  Record Layer\nemphasised 1"},
        {"letter and two spaces", {"", "C  Tables", "", "x"}, "67|1|C  Tables\nemphasised 1"},
        {"near miss: a sentence", {"", "A host MUST NOT send it", "", "x"}, "emphasised"},
        {"near miss: justified prose", {"", "A  problem  which  occasionally arises", "", "x"}, "emphasised"},
        {"near miss: I think so", {"", "I think so", "", "x"}, "emphasised"},
        {"near miss: a host name", {"", "A.ISI.EDU XX.LCS.MIT.EDU", "", "x"}, "emphasised"},
        {"near miss: punctuation starts the title", {"", "  0 -- time stamps only,", "", "x"}, "emphasised"},
        {"a title starting with a sign", {"", "F.4.  #-literals", "", "x"},
         "70|0|F\n  4|1|F.4.  #-literals\nemphasised 1"},
        {"near miss: a row of a diagram", {"", "  4.  ESTABLISHED --> <SEQ=101>      --> ESTABLISHED", "", "x"},
         "emphasised"},
        {"near miss: a double-spaced contents line", {"", "3  The compression algorithm             4", "", "x"},
         "emphasised"},
    });
}

TEST(AllHeadings, IndentedCandidatesGoWhereHeadingsStandAtColumnZero)
{
    const TLines Document = {"", "1.  One", "", "1.1.  Sub", "", "   2. an indented list item", "", "2.  Two", "",
                             "3.  Three", "", "   4.  Indented", "", "x"};
    EXPECT_EQ(Shape(Document), "1|1|1.  One\n  1|3|1.1.  Sub\n2|7|2.  Two\n3|9|3.  Three\nemphasised 1 3 7 9");
    // Near miss: with two sections at column 0 the rule does not hold.
    const TLines Fewer = {"", "1.  One", "", "1.1.  Sub", "", "2.  Two", "", "   4.  Indented", "", "x"};
    EXPECT_EQ(Shape(Fewer), "1|1|1.  One\n  1|3|1.1.  Sub\n2|5|2.  Two\n4|7|4.  Indented\nemphasised 1 3 5 7");
    // Near miss: without a subsection at column 0 neither.
    const TLines NoSub = {"", "1.  One", "", "2.  Two", "", "3.  Three", "", "   4.  Indented", "", "x"};
    EXPECT_EQ(Shape(NoSub), "1|1|1.  One\n2|3|2.  Two\n3|5|3.  Three\n4|7|4.  Indented\nemphasised 1 3 5 7");
}

TEST(AllHeadings, UnnumberedHeadingsAreTopLevelNodesInDocumentOrder)
{
    // Unnumbered nodes have component 0, so their place comes from the document: the addresses
    // follow section 1 because they stand after it. The name must fill the whole line apart from
    // blanks around it, and the next line must be blank.
    CheckRows({
        {"the usual ones, letter case ignored",
         {"", "Abstract", "", "STATUS OF THIS MEMO", "", "1.  Introduction", "", "Authors' Addresses", "", "x"},
         "0|1|Abstract (unnumbered)\n0|3|STATUS OF THIS MEMO (unnumbered)\n1|5|1.  Introduction\n"
         "0|7|Authors' Addresses (unnumbered)\nemphasised 1 3 5 7"},
        {"centred, as old RFCs write them", {"", "                      REFERENCES", "", "x"},
         "0|1|REFERENCES (unnumbered)\nemphasised 1"},
        {"near miss: more text on the line", {"", "Abstract syntax notation", "", "x"}, "emphasised"},
        {"near miss: not a one-line paragraph", {"", "References", "[1] Postel", "", "x"}, "emphasised"},
    });
}

TEST(AllHeadings, TitlesAreWrittenWithTheirNumbers)
{
    // Top-level nodes keep the order in which the document brings them up, not numeric order: 11
    // stands before the filled-in 4.
    EXPECT_EQ(Shape({"", "11.  IANA Considerations", "", "4.1.2.  Client Hello", "", "x"}),
              "11|1|11.  IANA Considerations\n4|0|4\n  1|0|4.1\n    2|3|4.1.2.  Client Hello\nemphasised 1 3");
}

TEST(AllHeadings, TheSectionsTreeStaysWithoutTheOption)
{
    TDocumentLines Document;
    Document.Assign({"", "Abstract", "", "1.  INTRODUCTION", "", "A host MUST do it", "", "x"});
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    // In this mode "Abstract" gives no node, titles lose their numbers and are recased, and "A
    // host MUST DO it" is read as section A. The all-headings rules refuse such a sentence, so
    // this pins the difference between the modes.
    BuildContents(Document, Tree, View, TContentsMode::cmSections);
    ASSERT_EQ(Tree.GetChildCount(nullptr), 2u);
    EXPECT_EQ(Tree.GetChild(nullptr, 0)->GetTitle(), "Introduction");
    EXPECT_EQ(Tree.GetChild(nullptr, 1)->GetTitle(), "Host must do it");
}

// The top-level nodes of a published RFC under the all-headings rules.
std::vector<std::string> TopLevel(const char* Name)
{
    TDocumentLines Document;
    Document.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name);
    // Must come before the build, which works on the normalised lines; the small fixtures above
    // skip this step.
    NormaliseDocument(Document);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildAllHeadingsContents(Document, Tree, View);
    std::vector<std::string> Titles;
    // A null parent stands for the root, so only the top level is read.
    for (size_t I = 0; I < Tree.GetChildCount(nullptr); ++I)
        Titles.push_back(Tree.GetChild(nullptr, I)->GetTitle());
    return Titles;
}

// The title a published RFC's own table of contents gives the entry that
// starts with Number (the line's text before its dot leader).
std::string ContentsEntry(const char* Name, const std::string& Number)
{
    // The first matching line wins, so the contents entry is found before the heading in the body.
    // Without a " ." find gives npos and substr returns the whole line; an unreadable file or an
    // unknown number gives an empty string.
    std::ifstream File(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name);
    for (std::string Line; std::getline(File, Line);)
        if (Line.starts_with(Number))
            return Line.substr(0, Line.find(" ."));
    return {};
}

TEST(AllHeadings, PublishedRfcs)
{
    // Section 3 of rfc791 as its table of contents names it.
    const std::string Rfc791Section3 = ContentsEntry("rfc791.txt", "3.  ");
    // Catches an empty result or a dot leader left in the title before the text is used as an
    // expected value.
    ASSERT_EQ(Rfc791Section3.size(), 17u);
    const std::vector<std::string> Rfc791 = {
        "TABLE OF CONTENTS", "PREFACE", "1.  INTRODUCTION", "2.  OVERVIEW", Rfc791Section3,
        "APPENDIX A:  Examples & Scenarios", "APPENDIX B:  Data Transmission Order", "GLOSSARY", "REFERENCES"};
    EXPECT_EQ(TopLevel("rfc791.txt"), Rfc791);

    const std::vector<std::string> Rfc8446 = TopLevel("rfc8446.txt");
    // Asserted first because the indexes below reach 22. Sections 1 and 12 at 4 and 15, and
    // appendices A and E at 16 and 20, leave no room for a stray node between them.
    ASSERT_EQ(Rfc8446.size(), 23u);
    EXPECT_EQ(Rfc8446[0], "Abstract");
    EXPECT_EQ(Rfc8446[4], "1.  Introduction");
    EXPECT_EQ(Rfc8446[15], "12.  References");
    EXPECT_EQ(Rfc8446[16], "Appendix A.  State Machine");
    EXPECT_EQ(Rfc8446[20], "Appendix E.  Overview of Security Properties");
    EXPECT_EQ(Rfc8446[22], "Author's Address");

    const std::vector<std::string> Rfc9110 = TopLevel("rfc9110.txt");
    // The last index read is 27, so the size must hold before the checks go on.
    ASSERT_EQ(Rfc9110.size(), 28u);
    EXPECT_EQ(Rfc9110[0], "Abstract");
    EXPECT_EQ(Rfc9110[22], "19.  References");
    EXPECT_EQ(Rfc9110[23], "Appendix A.  Collected ABNF");
    EXPECT_EQ(Rfc9110[25], "Acknowledgements");
    EXPECT_EQ(Rfc9110[27], "Authors' Addresses");
}

TEST(AllHeadings, Rfc2616ShowsItsMissingLevelByNumber)
{
    TDocumentLines Document;
    Document.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc2616.txt");
    NormaliseDocument(Document);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildAllHeadingsContents(Document, Tree, View);
    // Searches the children of one parent by component; null means the top level. The test walks
    // down 13, then 1, then 1, to reach 13.1.1.
    const TContentsNode* Caching = FindChildSection(Tree, nullptr, 13);
    ASSERT_NE(Caching, nullptr);
    EXPECT_EQ(Caching->GetTitle(), "13 Caching in HTTP");
    const TContentsNode* Level = FindChildSection(Tree, Caching, 1);
    ASSERT_NE(Level, nullptr);
    EXPECT_EQ(Level->GetTitle(), "13.1");
    EXPECT_EQ(Level->GetLine(), 0u);
    ASSERT_NE(FindChildSection(Tree, Level, 1), nullptr);
    EXPECT_EQ(FindChildSection(Tree, Level, 1)->GetTitle(), "13.1.1 Cache Correctness");
    // No node of the tree is a blank row.
    ForEachContentsNode(Tree, [](TContentsNode& Node, size_t) { EXPECT_FALSE(Node.GetTitle().empty()); });
}

} // namespace
