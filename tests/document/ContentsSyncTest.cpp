#include <gtest/gtest.h>

#include <string>

#include "document/ContentsSync.h"
#include "document/MemoryContents.h"

namespace {

// A tree as a document with these headings gives it:
//   1 (untitled parent, line 0)
//     1.1 line 10
//     1.2 line 20
//   2 line 30
//     2.1 (untitled parent, line 0)
//       2.1.1 line 50
//   3 line 60
//   4 line 60 (same line part, met later)
class ContentsSyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        N1 = Tree.AddChild(nullptr, 1);
        N11 = Heading(N1, 1, "Eleven", 10);
        N12 = Heading(N1, 2, "Twelve", 20);
        N2 = Heading(nullptr, 2, "Two", 30);
        N21 = Tree.AddChild(N2, 1);
        N211 = Heading(N21, 1, "Deep", 50);
        N3 = Heading(nullptr, 3, "Three", 60);
        N4 = Heading(nullptr, 4, "Four", 60);
    }

    TContentsNode* Heading(TContentsNode* Parent, uint32_t Component, const char* Title, size_t Line)
    {
        TContentsNode* Node = Tree.AddChild(Parent, Component);
        Tree.SetHeading(*Node, Title, Line);
        return Node;
    }

    TMemoryContentsTree Tree;
    // Pointers into Tree, which has to keep its nodes in place while more are added: N1 is used as
    // a parent after its creation.
    TContentsNode* N1 = nullptr;
    TContentsNode* N11 = nullptr;
    TContentsNode* N12 = nullptr;
    TContentsNode* N2 = nullptr;
    TContentsNode* N21 = nullptr;
    TContentsNode* N211 = nullptr;
    TContentsNode* N3 = nullptr;
    TContentsNode* N4 = nullptr;
};

TEST(SyncReferenceLine, CaretLineInViewOtherwiseTopLine)
{
    EXPECT_EQ(SyncReferenceLine(40, true, 45), 45u);
    EXPECT_EQ(SyncReferenceLine(40, false, 45), 40u);
    EXPECT_EQ(SyncReferenceLine(0, false, 900), 0u);
}

TEST_F(ContentsSyncTest, TheSectionAtALineIsTheLastHeadingAtOrAboveIt)
{
    struct TRow {
        size_t Line;
        TContentsNode* Expected;
    };
    const TRow Rows[] = {
        {0, N1},    // only untitled parents qualify: the first one met
        {9, N1},
        {10, N11},  // the heading line itself
        {19, N11},
        {29, N12},
        {30, N2},
        {49, N2},
        {50, N211},
        {60, N3},   // equal line parts: the first in pre-order
        {100000, N3},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Line);
        EXPECT_EQ(FindSectionAtLine(Tree, Row.Line), Row.Expected);
    }
}

TEST(FindSectionAtLine, NothingQualifiesInAnEmptyTreeOrAboveEveryHeading)
{
    TMemoryContentsTree Tree;
    EXPECT_EQ(FindSectionAtLine(Tree, 5), nullptr);
    Tree.SetHeading(*Tree.AddChild(nullptr, 1), "One", 12);
    EXPECT_EQ(FindSectionAtLine(Tree, 11), nullptr);
    EXPECT_NE(FindSectionAtLine(Tree, 12), nullptr);
}

TEST(FindSectionAtLine, LinesBeyond65535AreComparedInFull)
{
    TMemoryContentsTree Tree;
    TContentsNode* Early = Tree.AddChild(nullptr, 1);
    Tree.SetHeading(*Early, "Early", 100);
    TContentsNode* Late = Tree.AddChild(nullptr, 2);
    // Cut to 16 bits this line would be 50, which is above Early's 100, and the order of the two
    // headings would turn round.
    Tree.SetHeading(*Late, "Late", 65536 + 50);
    EXPECT_EQ(FindSectionAtLine(Tree, 65536 + 49), Early);
    EXPECT_EQ(FindSectionAtLine(Tree, 65536 + 50), Late);
    EXPECT_EQ(ScrollTargetLine(Tree, *Late), 65536u + 48);
}

TEST_F(ContentsSyncTest, ScrollTargetIsTwoLinesAboveTheHeading)
{
    EXPECT_EQ(ScrollTargetLine(Tree, *N11), 8u);
    EXPECT_EQ(ScrollTargetLine(Tree, *N2), 28u);
    EXPECT_EQ(ScrollTargetLine(Tree, *N3), 58u);
}

TEST_F(ContentsSyncTest, AnUntitledNodeScrollsToItsFirstDescendantWithAHeading)
{
    EXPECT_EQ(NodeHeadingLine(Tree, *N1), 10u);
    EXPECT_EQ(ScrollTargetLine(Tree, *N1), 8u);
    EXPECT_EQ(NodeHeadingLine(Tree, *N21), 50u);
    EXPECT_EQ(ScrollTargetLine(Tree, *N21), 48u);
}

TEST(ScrollTargetLine, HeadingsNearTheStartScrollToTheFirstLine)
{
    TMemoryContentsTree Tree;
    for (size_t Line : {1, 2, 3}) {
        SCOPED_TRACE(Line);
        TContentsNode* Node = Tree.AddChild(nullptr, static_cast<uint32_t>(Line));
        Tree.SetHeading(*Node, "Title", Line);
        EXPECT_EQ(ScrollTargetLine(Tree, *Node), Line == 3 ? 1u : 0u);
    }
}

TEST(ScrollTargetLine, ANodeWithoutAnyHeadingBelowItHasNoTarget)
{
    TMemoryContentsTree Tree;
    TContentsNode* Parent = Tree.AddChild(nullptr, 1);
    TContentsNode* Child = Tree.AddChild(Parent, 1);
    EXPECT_EQ(ScrollTargetLine(Tree, *Parent), std::nullopt);
    EXPECT_EQ(ScrollTargetLine(Tree, *Child), std::nullopt);
    // A heading with an empty title still has its line.
    Tree.SetHeading(*Child, "", 7);
    EXPECT_EQ(ScrollTargetLine(Tree, *Parent), 5u);
}

} // namespace
