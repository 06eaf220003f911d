// The whole pipeline on published RFCs: read, normalise, build the contents.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "platform/TextFiles.h"

namespace {

using TLines = std::vector<std::string>;

// Joins with "/" because the samples directory is given without a trailing separator. Tests that
// need the raw file call this as well, so they read the same file that TDocument loaded.
std::string RfcPath(const std::string& Name)
{
    return std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name;
}

// One document taken through all three steps by its constructor. The line numbers held by Tree and
// View are indices into Lines as normalised, so they must not be used on the lines of the raw
// file.
struct TDocument {
    TDocumentLines Lines;
    TMemoryContentsTree Tree;
    TMemoryContentsView View;

    explicit TDocument(const std::string& Name)
    {
        Lines.LoadFromFile(RfcPath(Name));
        // Normalising has to come before BuildContents: it removes lines, and doing that later
        // would leave the nodes pointing at the wrong ones.
        NormaliseDocument(Lines);
        BuildContents(Lines, Tree, View);
    }
};

// True for an empty line too. A form feed counts as text here, unlike in MissingLines, which skips
// lines of only form feeds.
bool IsLayoutBlank(const std::string& Line)
{
    return Line.find_first_not_of(" \t") == std::string::npos;
}

// The lines of the file as read that are missing from the
// normalised lines, matched in order; blank lines and lines of only form
// feeds are left out.
TLines MissingLines(const std::string& Name, const TDocumentLines& Normalised)
{
    // Read again from disk, since the lines in the document have already been normalised.
    const TLines Original = ReadTextFile(RfcPath(Name)).Lines;
    TLines Missing;
    size_t J = 0;
    const TLines& Out = Normalised.Lines();
    const auto Skipped = [](const std::string& Line) {
        return Line.find_first_not_of(" \t\f") == std::string::npos;
    };
    for (const std::string& Line : Original) {
        if (Skipped(Line))
            continue;
        while (J < Out.size() && Skipped(Out[J]))
            ++J;
        // J moves on only at an exact match. With A, B, C read and A, C kept, B is compared with C
        // and reported, then C matches. A normalised line that was altered never matches, so J
        // stays there and every later line with text is reported as well.
        if (J < Out.size() && Out[J] == Line)
            ++J;
        else
            Missing.push_back(Line);
    }
    return Missing;
}

void ExpectOnlyPageLayoutMissing(const std::string& Name, const std::function<bool(const std::string&)>& IsLayout)
{
    SCOPED_TRACE(Name);
    TDocument Doc(Name);
    const TLines Missing = MissingLines(Name, Doc.Lines);
    // Without this check the loop below would pass on a document from which nothing was removed.
    EXPECT_FALSE(Missing.empty());
    for (const std::string& Line : Missing)
        EXPECT_TRUE(IsLayout(Line)) << "page text deleted: " << Line;
}

bool Contains(const std::string& Line, const char* Part)
{
    return Line.find(Part) != std::string::npos;
}

TEST(RealRfc, Rfc791TreeHasItsSectionsAndSubsections)
{
    TDocument Doc("rfc791.txt");
    struct TNodeRow {
        uint32_t Component;
        const char* Title;
        std::vector<const char*> Children;
    };
    const TNodeRow Expected[] = {
        {1, "Introduction", {"Motivation", "Scope", "Interfaces", "Operation"}},
        {2, "Overview", {"Relation to other protocols", "Model of operation", "Function description", "Gateways"}},
        {3, "Specification", {"Internet header format", "Discussion", "Interfaces"}},
    };
    // A null parent stands for the top level. More than three nodes are allowed there; only the
    // first three are compared.
    ASSERT_GE(Doc.Tree.GetChildCount(nullptr), 3u);
    for (size_t I = 0; I < std::size(Expected); ++I) {
        const TNodeRow& Row = Expected[I];
        SCOPED_TRACE(Row.Title);
        const TContentsNode* Node = Doc.Tree.GetChild(nullptr, I);
        EXPECT_EQ(Node->GetComponent(), Row.Component);
        EXPECT_EQ(Node->GetTitle(), Row.Title);
        // Stops the test on a different count, so that GetChild below is not asked for a child
        // that does not exist.
        ASSERT_EQ(Doc.Tree.GetChildCount(Node), Row.Children.size());
        for (size_t C = 0; C < Row.Children.size(); ++C) {
            const TContentsNode* Child = Doc.Tree.GetChild(Node, C);
            // Indices start at 0 and section numbers at 1: child 0 of section 3 must have
            // component 1, and its line must contain "3.1".
            EXPECT_EQ(Child->GetComponent(), C + 1);
            EXPECT_EQ(Child->GetTitle(), Row.Children[C]);
            // The node's line is its heading: "  1.1.  Motivation".
            const std::string& Heading = Doc.Lines[Child->GetLine()];
            EXPECT_TRUE(Contains(Heading, (std::to_string(Row.Component) + "." + std::to_string(C + 1)).c_str()))
                << Heading;
        }
    }
}

TEST(RealRfc, EveryNodeLineIsAnEmphasisedHeadingLine)
{
    TDocument Doc("rfc2616.txt");
    std::vector<size_t> Lines;
    ForEachContentsNode(Doc.Tree, [&](TContentsNode& Node, size_t) {
        // Nodes without a title are left out, so the comparison says nothing about their lines.
        if (!Node.GetTitle().empty())
            Lines.push_back(Node.GetLine());
    });
    std::vector<size_t> Emphasised = Doc.View.Emphasised();
    // Both lists are sorted so that only their contents matter, not the order of the walk.
    // Duplicates still count: a line listed twice on one side only makes the vectors differ.
    std::sort(Lines.begin(), Lines.end());
    std::sort(Emphasised.begin(), Emphasised.end());
    // Two empty lists would compare equal, so a minimum size is asked for first.
    EXPECT_GT(Lines.size(), 100u);
    EXPECT_EQ(Lines, Emphasised);
}

TEST(RealRfc, DotLeaderLinesAreNeverHeadings)
{
    size_t DotLeaderCandidates = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS)) {
        if (Entry.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(Entry.path().filename().string());
        TDocument Doc(Entry.path().filename().string());
        const TLines& L = Doc.Lines.Lines();
        std::vector<uint32_t> Path;
        std::string Title;
        // A candidate has an empty line on both sides, so the first and last lines cannot be one.
        // Writing I + 1 < size() also keeps an empty document out of the loop, where size() - 1
        // would wrap round to a huge number.
        for (size_t I = 1; I + 1 < L.size(); ++I)
            if (L[I - 1].empty() && L[I + 1].empty() && Contains(L[I], "...") && ParseHeading(L[I], Path, Title))
                ++DotLeaderCandidates;
        for (const size_t Line : Doc.View.Emphasised())
            EXPECT_FALSE(Contains(L[Line], "...")) << L[Line];
    }
    // Shows that the samples hold dotted lines which ParseHeading accepts and which stand between
    // empty lines. Otherwise the checks above could pass without meeting a single hard case.
    EXPECT_GT(DotLeaderCandidates, 0u);
}

TEST(RealRfc, PageBreaksWithSpaceFillerLinesKeepTheText)
{
    ExpectOnlyPageLayoutMissing("rfc1237.txt", [](const std::string& Line) {
        return Contains(Line, "RFC 1237  Guidelines for OSI NSAP Allocation") || Contains(Line, "[Page ");
    });
}

TEST(RealRfc, PageHeadersOnTheFormFeedLineKeepTheText)
{
    ExpectOnlyPageLayoutMissing("rfc1661.txt", [](const std::string& Line) {
        // Lines are compared as read, form feed included. A lost line that starts with "RFC 1661"
        // but has no form feed before it therefore fails the test.
        return Line.starts_with("\fRFC 1661 ") || (Line.starts_with("Simpson ") && Contains(Line, "[Page "));
    });
    TDocument Doc("rfc1661.txt");
    // Section 3 and its subsections follow a page header on a form-feed line.
    const TContentsNode* Section3 = Doc.Tree.GetChild(nullptr, 2);
    EXPECT_EQ(Section3->GetTitle(), "Ppp link operation");
    EXPECT_EQ(Doc.Tree.GetChildCount(Section3), 7u);
}

TEST(RealRfc, FormFeedsInsideParagraphsKeepTheText)
{
    // rfc1142 breaks pages in the middle of words; only the short runs
    // between two blank lines next to a form feed go, as page headers.
    TDocument Doc("rfc1142.txt");
    const TLines Missing = MissingLines("rfc1142.txt", Doc.Lines);
    size_t NonBlank = 0;
    // Lines of only form feeds are counted here though MissingLines skips them, which makes the
    // limit below very slightly looser.
    for (const std::string& Line : ReadTextFile(RfcPath("rfc1142.txt")).Lines)
        NonBlank += IsLayoutBlank(Line) ? 0 : 1;
    EXPECT_GT(Doc.Lines.GetCount(), 11000u);
    // Multiplying avoids the rounding of an integer division: of 11050 lines, 110 may be missing
    // (11000 < 11050) but not 111.
    EXPECT_LT(Missing.size() * 100, NonBlank) << "more than 1% of the lines lost";
    EXPECT_GT(Doc.Tree.GetNodeCount(), 0u);
}

TEST(RealRfc, NulRunsDoNotEndTheText)
{
    for (const char* Name : {"rfc734.txt", "rfc736.txt", "rfc752.txt"}) {
        SCOPED_TRACE(Name);
        TDocument Doc(Name);
        const std::string Text = Doc.Lines.GetText();
        EXPECT_EQ(Text.find('\0'), std::string::npos);
        // Every page shows: a line from the middle of each page's text (its
        // first three and its last non-blank lines may be header and footer).
        const std::string Raw = ReadFileBytes(RfcPath(Name));
        size_t Pages = 0;
        // Each round takes the bytes up to the next form feed. On the last page End is the size of
        // the file, so Start ends up past it and the loop stops.
        for (size_t Start = 0; Start < Raw.size();) {
            size_t End = Raw.find('\f', Start);
            if (End == std::string::npos)
                End = Raw.size();
            TLines Body;
            for (const std::string& Line : SplitTextLines(Raw.substr(Start, End - Start)))
                if (!IsLayoutBlank(Line))
                    Body.push_back(Line);
            // Five lines are the least that work: the index is then 2 + 2 - 1 = 3, after the first
            // three lines and before the last. With four lines it would also be 3, which is the
            // last line.
            if (Body.size() > 4) {
                ++Pages;
                const std::string& Middle = Body[2 + Body.size() / 2 - 1];
                // The line ends on both sides make this a match of a whole line, not of a part of
                // a longer one.
                EXPECT_NE(Text.find("\r\n" + Middle + "\r\n"), std::string::npos) << Middle;
            }
            Start = End + 1;
        }
        EXPECT_GT(Pages, 1u);
        // The NUL run after the file's last line adds no empty line.
        const size_t LastEnd = Raw.find_last_not_of('\0');
        ASSERT_NE(LastEnd, std::string::npos);
        // LastEnd is the newline that closes the last line, so the search starts one byte before
        // it. In "ab\ncd\n" followed by NULs, LastEnd is 5, the newline found is at 2, and the
        // text is the two bytes from 3, "cd". If none is found, npos + 1 gives 0, the start of the
        // file.
        const size_t LastStart = Raw.rfind('\n', LastEnd - 1) + 1;
        ASSERT_FALSE(Doc.Lines.IsEmpty());
        EXPECT_EQ(Doc.Lines[Doc.Lines.GetCount() - 1], Raw.substr(LastStart, LastEnd - LastStart));
    }
}

TEST(RealRfc, Rfc734ShowsAllItsPages)
{
    TDocument Doc("rfc734.txt");
    const TLines& L = Doc.Lines.Lines();
    EXPECT_GT(L.size(), 600u);
    EXPECT_NE(std::find(L.begin(), L.end(), "STANFORD/ITS CHARACTER SET"), L.end());
}

TEST(RealRfc, EncodingIsDecidedWhenRead)
{
    struct TRow {
        const char* Name;
        TTextEncoding Encoding;
    };
    // The last row is an empty file: with no bytes to judge by, the encoding is still a definite
    // one, teAnsi.
    const TRow Rows[] = {
        {"rfc791.txt", TTextEncoding::teAnsi},
        {"rfc2166.txt", TTextEncoding::teAnsi},
        {"rfc1305.txt", TTextEncoding::teAnsi},
        {"rfc9110.txt", TTextEncoding::teUtf8},
        {"rfc9000.txt", TTextEncoding::teUtf8},
        {"rfc8264.txt", TTextEncoding::teUtf8},
        {"rfcxx00.txt", TTextEncoding::teAnsi},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TDocumentLines Lines;
        Lines.LoadFromFile(RfcPath(Row.Name));
        EXPECT_EQ(Lines.GetEncoding(), Row.Encoding);
    }
}

TEST(RealRfc, ByteOrderMarkIsNotPartOfTheText)
{
    TDocument Doc("rfc9110.txt");
    ASSERT_GT(Doc.Lines.GetCount(), 2u);
    // The file's first line is empty, so a mark left in the text would show up here.
    EXPECT_EQ(Doc.Lines[0], "");
    EXPECT_EQ(Doc.Lines.GetText().find("\xEF\xBB\xBF"), std::string::npos);
    EXPECT_EQ(Doc.Lines[1].find("Internet Engineering Task Force (IETF)"), 0u);
}

TEST(RealRfc, NumbersTooBigFor32BitsAreNotHeadings)
{
    {
        // One-line paragraphs "67894444333322220000  NSAP-PTR ..." and no numbered sections.
        TDocument Doc("rfc1348.txt");
        EXPECT_GT(Doc.Lines.GetCount(), 150u);
        // 67894444333322220000 does not fit even in 64 bits. A parser that let it wrap round would
        // get some smaller number and make a node of it.
        EXPECT_EQ(Doc.Tree.GetNodeCount(), 0u);
    }
    // The paragraph "4294967295  Reserved" stands between blank lines, and
    // the heading right after it is still found.
    TDocument Doc("rfc6876.txt");
    EXPECT_GT(Doc.Tree.GetNodeCount(), 50u);
    const TLines& L = Doc.Lines.Lines();
    const auto Big = std::find_if(L.begin(), L.end(), [](const std::string& Line) {
        return Line.starts_with("   4294967295 ");
    });
    // Must stop the test when the line is not found, as Index would then be the line count and
    // L[Index + 2] out of range.
    ASSERT_NE(Big, L.end());
    const size_t Index = static_cast<size_t>(Big - L.begin());
    const std::vector<size_t>& Emphasised = Doc.View.Emphasised();
    // 4294967295 is the largest value that 32 bits hold, so it would still fit in a uint32_t; it
    // must not become a heading all the same.
    EXPECT_EQ(std::find(Emphasised.begin(), Emphasised.end(), Index), Emphasised.end());
    EXPECT_NE(std::find(Emphasised.begin(), Emphasised.end(), Index + 2), Emphasised.end());
    EXPECT_EQ(L[Index + 2], "3.7.  PT-TLS Version Negotiation");
}

TEST(RealRfc, ComponentsAbove65535KeepTheirValue)
{
    TDocument Doc("rfc4634.txt");
    bool Found = false;
    ForEachContentsNode(Doc.Tree, [&](TContentsNode& Node, size_t Depth) {
        // Kept in 16 bits, 1100001 would turn into 1100001 - 16 * 65536 = 51425.
        if (Depth == 0 && Node.GetComponent() == 1100001)
            Found = true;
    });
    EXPECT_TRUE(Found);
}

TEST(RealRfc, EmptyFileGivesNoLinesAndNoNodes)
{
    TDocument Doc("rfcxx00.txt");
    // An empty file has no lines at all, not one empty line.
    EXPECT_EQ(Doc.Lines.GetCount(), 0u);
    EXPECT_EQ(Doc.Tree.GetNodeCount(), 0u);
    EXPECT_TRUE(Doc.View.Emphasised().empty());
}

} // namespace
