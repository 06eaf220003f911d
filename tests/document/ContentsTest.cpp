/*
 * Checks how numbered headings in plain text become a contents tree, from the smallest step to the
 * whole. ParseNumberToken reads one component, ParseHeading a full path and its title,
 * NormaliseTitle sets the letter case, and FindOrAddSection finds or makes a node. BuildContents
 * brings these together over a document, fills the tree and emphasises the heading lines in a
 * view. Trees are compared as text through Shape, and the last tests cover large line numbers, a
 * view that throws, very many siblings and a very deep tree.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/MemoryContents.h"

namespace {

using TLines = std::vector<std::string>;
using TPath = std::vector<uint32_t>;

// NewPosition is where the next token would start, just after the period or space. For a refused
// token it equals Position, and Value is not compared.
struct TTokenRow {
    const char* Line;
    size_t Position;
    bool Ok;
    uint32_t Value;
    size_t NewPosition;
};

TEST(ParseNumberToken, ReadsOneComponentAndItsTerminator)
{
    // In "3.1" the 3 and its period are used up, which leaves position 2; "1.2." read from 2 gives
    // 2 and stops at 4. A token at the end of the line has no terminator and fails, as "1" does.
    // The greatest value is 2147483647, and the longer digit runs check that a number does not
    // wrap on its way: 4294967296 would become 0 in 32 bits.
    const TTokenRow Rows[] = {
        {"3.1", 0, true, 3, 2},
        {"A.2", 0, true, 65, 2},
        {"Z x", 0, true, 90, 2},
        {"12 x", 0, true, 12, 3},
        {"007.", 0, true, 7, 4},
        {"1.2.", 2, true, 2, 4},
        {"2147483647.", 0, true, 2147483647u, 11},
        {"1", 0, false, 0, 0},
        {"1.2", 2, false, 0, 2},
        {"", 0, false, 0, 0},
        {".", 0, false, 0, 0},
        {"10a.", 0, false, 0, 0},
        {"A1.", 0, false, 0, 0},
        {"a.", 0, false, 0, 0},
        {"1\tx", 0, false, 0, 0},
        {"1,", 0, false, 0, 0},
        {"2147483648.", 0, false, 0, 0},
        {"4294967296 x", 0, false, 0, 0},
        {"99999999999999999999999. x", 0, false, 0, 0},
    };
    for (const TTokenRow& Row : Rows) {
        SCOPED_TRACE(Row.Line);
        // A copy, because the call moves it forward on success.
        size_t Position = Row.Position;
        uint32_t Value = 0;
        EXPECT_EQ(ParseNumberToken(Row.Line, Position, Value), Row.Ok);
        EXPECT_EQ(Position, Row.NewPosition);
        if (Row.Ok) {
            EXPECT_EQ(Value, Row.Value);
        }
    }
}

struct THeadingRow {
    const char* Line;
    bool Ok;
    TPath Path;
    std::string Title;
};

TEST(ParseHeading, PathAndTitle)
{
    // Reading stops at the first piece that is not a token, and the rest becomes the title. So
    // "1.2.3" gives {1, 2} with title "3", because the 3 has no terminator, and a component that
    // is too big ends up in the title unless it is the first. A path may have 32 components; with
    // 33 the line is refused as a whole, not cut short. The literal "\xA0" is split from "1"
    // because a hex escape would take in the digit as well.
    const THeadingRow Rows[] = {
        {"3.1.  Internet Header Format", true, {3, 1}, "Internet Header Format"},
        {"    1.2.3 Options", true, {1, 2, 3}, "Options"},
        {"A.2 Examples", true, {65, 2}, "Examples"},
        {"12 Security Considerations", true, {12}, "Security Considerations"},
        {"1.. Notes", true, {1}, "Notes"},
        {"1.2.3", true, {1, 2}, "3"},
        {"2.", true, {2}, ""},
        {"I think so", true, {73}, "think so"},
        {"\t\f 4. Tabs and spaces  \t", true, {4}, "Tabs and spaces"},
        {"1.2147483648. Too big", true, {1}, "2147483648. Too big"},
        {"Appendix A. Tables", false, {}, ""},
        {"A1. Tables", false, {}, ""},
        {"10a. Tables", false, {}, ""},
        {"2147483648. Too big", false, {}, ""},
        {"\xA0" "1. High byte first", false, {}, ""},
        {"", false, {}, ""},
        {"   ", false, {}, ""},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29.30.31.32. Deepest", true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32},
         "Deepest"},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24.25.26.27.28.29.30.31.32.33. Too deep", false, {}, ""},
    };
    for (const THeadingRow& Row : Rows) {
        SCOPED_TRACE(Row.Line);
        // Old contents that a successful call must replace: a path that was merely appended to
        // would come out as {99, 3, 1}.
        TPath Path = {99};
        std::string Title = "old";
        ASSERT_EQ(ParseHeading(Row.Line, Path, Title), Row.Ok);
        if (Row.Ok) {
            EXPECT_EQ(Path, Row.Path);
            EXPECT_EQ(Title, Row.Title);
        }
    }
}

struct TTitleRow {
    const char* Name;
    std::string Title;
    TTextEncoding Encoding;
    std::string Expected;
};

TEST(NormaliseTitle, LowerCaseThenFirstLatinLetterUpper)
{
    // The encoding decides what the bytes mean. In Windows-1251 the byte C3 is a capital letter
    // and becomes E3, while in UTF-8 it is half of a character and must stay. The first character
    // alone may be raised, so "1ST STEP" gives "1st step" with no capital.
    const TTitleRow Rows[] = {
        {"upper case", "INTRODUCTION", TTextEncoding::teAnsi, "Introduction"},
        {"mixed case", "Internet Protocol", TTextEncoding::teAnsi, "Internet protocol"},
        {"empty", "", TTextEncoding::teAnsi, ""},
        {"digit first", "1ST STEP", TTextEncoding::teAnsi, "1st step"},
        {"Cyrillic letters are lowered, the first is not raised",
         "\xC2\xC2\xC5\xC4\xC5\xCD\xC8\xC5", TTextEncoding::teAnsi, "\xE2\xE2\xE5\xE4\xE5\xED\xE8\xE5"},
        {"Windows-1251 lowers every byte that is a letter there",
         "CAF\xC3\x89", TTextEncoding::teAnsi, "Caf\xE3\x89"},
        {"UTF-8 lowers ASCII only, multi-byte characters survive",
         "CAF\xC3\x89 AU LAIT", TTextEncoding::teUtf8, "Caf\xC3\x89 au lait"},
        {"UTF-8 title starting with a multi-byte letter",
         "\xC3\x9C" "BER", TTextEncoding::teUtf8, "\xC3\x9C" "ber"},
    };
    for (const TTitleRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(NormaliseTitle(Row.Title, Row.Encoding), Row.Expected);
    }
}

// The tree as text: one line per node in pre-order, "COMPONENT|LINE|TITLE"
// indented by two spaces per level.
std::string Shape(const IContentsTree& Tree)
{
    std::string Out;
    ForEachContentsNode(Tree, [&Out](TContentsNode& Node, size_t Depth) {
        Out += std::string(2 * Depth, ' ') + std::to_string(Node.GetComponent()) + '|' +
               std::to_string(Node.GetLine()) + '|' + Node.GetTitle() + '\n';
    });
    return Out;
}

TEST(FindOrAddSection, FindsByFullComponentOrAddsLast)
{
    // 65537 is 65536 + 1, so a component cut to 16 bits would fall together with 1. 'A' and 65 are
    // the same value and therefore find the same child, which leaves three nodes.
    TMemoryContentsTree Tree;
    TContentsNode& One = FindOrAddSection(Tree, nullptr, 1);
    TContentsNode& Big = FindOrAddSection(Tree, nullptr, 65537);
    EXPECT_NE(&One, &Big);
    EXPECT_EQ(&FindOrAddSection(Tree, nullptr, 1), &One);
    EXPECT_EQ(&FindOrAddSection(Tree, nullptr, 65537), &Big);
    TContentsNode& Child = FindOrAddSection(Tree, &One, 'A');
    EXPECT_EQ(&FindOrAddSection(Tree, &One, 65), &Child);
    EXPECT_EQ(Tree.GetNodeCount(), 3u);
    EXPECT_EQ(Shape(Tree), "1|0|\n  65|0|\n65537|0|\n");
}

struct TBuildResult {
    std::string Shape;
    std::vector<size_t> Emphasised;
};

// Runs one build on a fresh tree and view. For every caller it also checks that the view was
// edited in exactly one BeginEdit and EndEdit bracket, closed at the end.
TBuildResult Build(TLines Input, TTextEncoding Encoding = TTextEncoding::teAnsi)
{
    TDocumentLines Lines;
    Lines.Assign(std::move(Input), Encoding);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Lines, Tree, View);
    EXPECT_EQ(View.GetEditCount(), 1);
    EXPECT_EQ(View.GetEditDepth(), 0);
    return {Shape(Tree), View.Emphasised()};
}

struct TBuildRow {
    const char* Name;
    TLines Lines;
    std::string Shape;
    std::vector<size_t> Emphasised;
};

TEST(BuildContents, HeadingsAndTree)
{
    const TBuildRow Rows[] = {
        {"sections and subsections",
         {"RFC 9999", "", "1. INTRODUCTION", "", "text", "", "1.1 Scope", "", "text", "", "2. Internet Protocol", "", "end"},
         "1|2|Introduction\n  1|6|Scope\n2|10|Internet protocol\n",
         {2, 6, 10}},
        {"consecutive headings separated by single blank lines",
         {"", "1. A", "", "2. B", "", "3. C", "", "x"},
         "1|1|A\n2|3|B\n3|5|C\n",
         {1, 3, 5}},
        {"a dot leader is never a heading; spaced dots are",
         {"", "1. Introduction ........ 3", "", "2. Overview . . . . . 4", "", "x"},
         "2|3|Overview . . . . . 4\n",
         {3}},
        {"a heading needs a blank line directly below",
         {"", "1. Para", "goes on", "", "2. Next", "", "x"},
         "2|4|Next\n",
         {4}},
        {"a line of spaces is not blank here",
         {"", "1. A", " ", "2. B", "", "x"},
         "",
         {}},
        {"first and last lines are never headings",
         {"1. First", "", "2. Last"},
         "",
         {}},
        {"the line before the last can be one",
         {"", "1. A", ""},
         "1|1|A\n",
         {1}},
        {"a capital letter and a space make a heading",
         {"", "I think so", "", "x"},
         "73|1|Think so\n",
         {1}},
        {"the same path twice: the first wins, the second is not emphasised",
         {"", "3. First", "", "3. Second", "", "x"},
         "3|1|First\n",
         {1}},
        {"a deeper heading before its parent",
         {"", "1.2 Sub", "", "1 Top", "", "x"},
         "1|3|Top\n  2|1|Sub\n",
         {1, 3}},
        {"a parent that never comes stays untitled at line 0",
         {"", "4.1 Sub", "", "x"},
         "4|0|\n  1|1|Sub\n",
         {1}},
        {"an empty title leaves the node to a later heading",
         {"", "2.", "", "2. Real", "", "x"},
         "2|3|Real\n",
         {1, 3}},
        {"a number and the letter with that code share a node",
         {"", "65. Sixty-five", "", "A. Letter", "", "x"},
         "65|1|Sixty-five\n",
         {1}},
        {"components above 65535 keep their own value",
         {"", "70000. Big", "", "4464. Small", "", "70000.1 Child", "", "x"},
         "70000|1|Big\n  1|5|Child\n4464|3|Small\n",
         {1, 3, 5}},
        {"a digit token too big for 32 bits is not a heading",
         {"", "4294967296 is a big number.", "", "2147483648. Also too big", "", "1. After", "", "x"},
         "1|5|After\n",
         {5}},
        {"no headings", {"a", "", "b", "", "c"}, "", {}},
        {"empty document", {}, "", {}},
        {"only blank lines", {"", "", ""}, "", {}},
    };
    for (const TBuildRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TBuildResult Result = Build(Row.Lines);
        EXPECT_EQ(Result.Shape, Row.Shape);
        EXPECT_EQ(Result.Emphasised, Row.Emphasised);
    }
}

TEST(BuildContents, UsesTheDocumentEncodingForTitles)
{
    // The same bytes are built twice, so the encoding given to Assign is all that can make the
    // titles differ.
    const TLines Lines = {"", "1. CAF\xC3\x89 NOIR", "", "x"};
    EXPECT_EQ(Build(Lines, TTextEncoding::teUtf8).Shape, "1|1|Caf\xC3\x89 noir\n");
    EXPECT_EQ(Build(Lines, TTextEncoding::teAnsi).Shape, "1|1|Caf\xE3\x89 noir\n");
}

TEST(BuildContents, HeadingBeyondLine65535KeepsItsLine)
{
    TLines Lines(70000, "text");
    Lines.insert(Lines.end(), {"", "5. Far away", "", "end"});
    const TBuildResult Result = Build(Lines);
    EXPECT_EQ(Result.Shape, "5|70001|Far away\n");
    EXPECT_EQ(Result.Emphasised, std::vector<size_t>{70001});
}

TEST(BuildContents, ReplacesTheNodesOfAnEarlierBuild)
{
    // Tree and view are reused on purpose. Node 1 of the first build has to be gone after the
    // second, not joined by node 2.
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    TDocumentLines Lines;
    Lines.Assign({"", "1. One", "", "x"});
    BuildContents(Lines, Tree, View);
    Lines.Assign({"", "2. Two", "", "x"});
    BuildContents(Lines, Tree, View);
    EXPECT_EQ(Shape(Tree), "2|1|Two\n");
}

// A view whose emphasis fails on a chosen call.
class TFailingView final : public IContentsView {
public:
    // FailAt counts calls from 1. The failing call throws before it stores its line, so
    // FEmphasised holds just the lines that succeeded, and FDepth returns to 0 if each BeginEdit
    // is matched by an EndEdit.
    explicit TFailingView(int FailAt) : FFailAt(FailAt) {}
    void BeginEdit() override { ++FDepth; }
    void EndEdit() override { --FDepth; }
    void EmphasiseLine(size_t Index) override
    {
        if (++FCalls == FFailAt)
            throw std::runtime_error("emphasis failed");
        FEmphasised.push_back(Index);
    }
    int FDepth = 0;
    std::vector<size_t> FEmphasised;

private:
    int FFailAt;
    int FCalls = 0;
};

TEST(BuildContents, FailingViewEndsTheScanWithTheBracketClosed)
{
    TDocumentLines Lines;
    Lines.Assign({"", "1. One", "", "2. Two", "", "3. Three", "", "x"});
    TMemoryContentsTree Tree;
    // The second heading's emphasis throws. Its node is already in the tree by then, because a
    // node is filled in before its line is emphasised; the third heading is not reached.
    TFailingView View(2);
    EXPECT_THROW(BuildContents(Lines, Tree, View), std::runtime_error);
    EXPECT_EQ(View.FDepth, 0);
    EXPECT_EQ(View.FEmphasised, std::vector<size_t>{1});
    EXPECT_EQ(Shape(Tree), "1|1|One\n2|3|Two\n");
}

// 300,000 siblings: a scan of the siblings for every heading would take
// minutes; the tree keeps the order of first appearance, and a repeated
// number still finds the node made by its first heading.
TEST(BuildContents, ManySiblingsAreFoundWithoutScanningThem)
{
    constexpr uint32_t CCount = 300000;
    TLines Lines;
    Lines.reserve(2 * CCount + 8);
    for (uint32_t I = 1; I <= CCount; ++I) {
        Lines.push_back("");
        Lines.push_back(std::to_string(I) + " x");
    }
    // "7.2" has to find node 7 among all the siblings and hang below it. "7 Again" finds the same
    // node already titled and changes nothing.
    Lines.insert(Lines.end(), {"", "7.2 Below seven", "", "7 Again", "", "end"});
    TDocumentLines Document;
    Document.Assign(std::move(Lines));
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Document, Tree, View);
    ASSERT_EQ(Tree.GetChildCount(nullptr), CCount);
    for (uint32_t I = 0; I < CCount; I += 9973)
        EXPECT_EQ(Tree.GetChild(nullptr, I)->GetComponent(), I + 1);
    const TContentsNode* Seven = Tree.GetChild(nullptr, 6);
    // 2 * 7 - 1 = 13, the line of the first heading 7 and not of the repeat near the end.
    EXPECT_EQ(Seven->GetLine(), 13u);
    ASSERT_EQ(Tree.GetChildCount(Seven), 1u);
    EXPECT_EQ(Tree.GetChild(Seven, 0)->GetTitle(), "Below seven");
    // The one node beyond the siblings is 7.2. The repeated 7 adds neither a node nor an
    // emphasised line, so both counts are the same.
    EXPECT_EQ(Tree.GetNodeCount(), CCount + 1);
    EXPECT_EQ(View.Emphasised().size(), CCount + 1);
}

TEST(ForEachContentsNode, VisitsADeepTreeWithoutRecursion)
{
    TMemoryContentsTree Tree;
    // Null makes the first node top-level; each later one becomes the child of the one before, a
    // single chain of 200,000 levels. A walk that called itself for each level could run out of
    // stack here.
    TContentsNode* Node = nullptr;
    for (uint32_t I = 0; I < 200000; ++I)
        Node = &FindOrAddSection(Tree, Node, I);
    size_t Visited = 0;
    size_t Deepest = 0;
    ForEachContentsNode(Tree, [&](TContentsNode&, size_t Depth) {
        ++Visited;
        Deepest = std::max(Deepest, Depth);
    });
    EXPECT_EQ(Visited, 200000u);
    // Depth counts from 0 at the top level, so the last of 200,000 nodes lies at 199,999.
    EXPECT_EQ(Deepest, 199999u);
}

} // namespace
