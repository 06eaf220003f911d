#include "selection/RFCDirCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "selection/WordsFilter.h"
#include "tests/selection/TempDir.h"

namespace {

namespace fs = std::filesystem;

using TLines = std::vector<std::string>;

// Every test starts without the program's catalogue and leaves none behind.
class RFCDirCatalogue : public testing::Test {
protected:
    void SetUp() override { ResetRFCDirCatalogue(); }
    void TearDown() override { ResetRFCDirCatalogue(); }

    // The entries as (name, head lines), sorted by name: listing order is the
    // file system's.
    static std::vector<std::pair<std::string, TLines>> SortedEntries(const TRFCDirCatalogue& Catalogue)
    {
        std::vector<std::pair<std::string, TLines>> Entries;
        for (size_t I = 0; I < Catalogue.GetCount(); ++I)
            Entries.emplace_back(Catalogue.GetFileName(I), Catalogue.GetHeadLines(I));
        std::sort(Entries.begin(), Entries.end());
        return Entries;
    }

    TTempDir Dir;
};

TEST_F(RFCDirCatalogue, HeadLinesAreTheFirstFiftyNonBlankLinesTrimmed)
{
    std::string Long(20, '\n');
    for (int I = 1; I <= 70; ++I)
        Long += "line " + std::to_string(I) + "\n";
    std::string Short;
    for (int I = 1; I <= 30; ++I)
        Short += "   text " + std::to_string(I) + "   \r\n\f\n \t \n";
    Dir.Write("long.txt", Long);
    Dir.Write("short.txt", Short);

    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    const auto Entries = SortedEntries(Catalogue);
    ASSERT_EQ(Entries.size(), 2u);
    ASSERT_EQ(Entries[0].second.size(), 50u);
    EXPECT_EQ(Entries[0].second.front(), "line 1");
    EXPECT_EQ(Entries[0].second.back(), "line 50");
    ASSERT_EQ(Entries[1].second.size(), 30u);
    EXPECT_EQ(Entries[1].second[29], "text 30");
}

TEST_F(RFCDirCatalogue, LineBreaksEndOfTextAndByteOrderMark)
{
    const struct {
        const char* Name;
        std::string Bytes;
        TLines Lines;
    } Cases[] = {
        {"bom.txt", "\xEF\xBB\xBF\nRFC 9000\r\n", {"RFC 9000"}},
        {"bomtext.txt", "\xEF\xBB\xBFTitle\n", {"Title"}},
        {"lonecr.txt", "one\rtwo\r\nthree", {"onetwo", "three"}},
        {"eof.txt", "kept\nhalf\x1Agone\nlost\n", {"kept", "half"}},
        {"nul.txt", std::string("\0\0a\0b\0\n", 7), {std::string("a\0b", 3)}},
        {"empty.txt", "", {}},
        {"blank.txt", "\n \n\t\f\n\r\n", {}},
        {"midbom.txt", "x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}},
    };
    for (const auto& Case : Cases)
        Dir.Write(Case.Name, Case.Bytes);
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), std::size(Cases));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        size_t I = 0;
        while (I < Catalogue.GetCount() && Catalogue.GetFileName(I) != Case.Name)
            ++I;
        ASSERT_LT(I, Catalogue.GetCount());
        EXPECT_EQ(Catalogue.GetHeadLines(I), Case.Lines);
    }
}

TEST_F(RFCDirCatalogue, OnlyTxtFilesCount)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write(".hidden.txt", "H\n");
    Dir.Write("b.TXT", "B\n");
    Dir.Write("c.txt.bak", "C\n");
    fs::create_directory(Dir / "x.txt");
    Dir.Write("x.txt/inner.txt", "I\n");
    fs::create_directory_symlink(Dir / "x.txt", Dir / "link.txt");
    const auto Entries = SortedEntries(GetRFCDirCatalogue(Dir.Path()));
    ASSERT_EQ(Entries.size(), 2u);
    EXPECT_EQ(Entries[0].first, ".hidden.txt");
    EXPECT_EQ(Entries[1].first, "a.txt");
}

TEST_F(RFCDirCatalogue, SameTextIsServedWithoutTouchingTheDisk)
{
    Dir.Write("a.txt", "A\n");
    const TRFCDirCatalogue* First = &GetRFCDirCatalogue(Dir.Path());
    Dir.Write("b.txt", "B\n");
    const TRFCDirCatalogue& Again = GetRFCDirCatalogue(Dir.Path());
    EXPECT_EQ(&Again, First);
    EXPECT_EQ(Again.GetCount(), 1u);
    EXPECT_EQ(Again.GetKey(), Dir.Path());
}

TEST_F(RFCDirCatalogue, EmptyDirectoryTextIsNoDirectory)
{
    const bool RootCacheBefore = fs::exists("/RFCDirCache.xml");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue("");
    EXPECT_EQ(Catalogue.GetCount(), 0u);
    EXPECT_EQ(Catalogue.GetKey(), "");
    EXPECT_EQ(fs::exists("/RFCDirCache.xml"), RootCacheBefore);
}

TEST_F(RFCDirCatalogue, UnreadableFileFailsEveryTimeUntilMended)
{
    Dir.Write("a.txt", "A\n");
    fs::create_symlink(Dir / "nowhere", Dir / "bad.txt");
    const std::string Expected = "Cannot open file \"" + (Dir / "bad.txt") + "\". No such file or directory";
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        SCOPED_TRACE(Attempt);
        try {
            GetRFCDirCatalogue(Dir.Path());
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.Message(), Expected);
        }
    }
    EXPECT_FALSE(fs::exists(Dir / RFCDirCacheFileName));
    fs::remove(Dir / "bad.txt");
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 1u);
}

TEST(RFCDirCatalogueText, UpperCasedLinesMatchTheCodePageMapping)
{
    std::string AllBytes;
    for (int C = 33; C < 256; ++C)
        AllBytes.push_back(static_cast<char>(C));
    const std::string Lines[] = {
        "",
        "short line",
        "exactly sixteen!",
        "Request for Comments: 2616 -- hypertext transfer protocol, version 1.1",
        "mixed \xEF\xF0\xEE\xF2\xEE\xEA\xEE\xEB in the middle of ascii text and more ascii after it",
        "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xB8\xA2" "abc",
        "@[`{ edges of the letter ranges: @ABCZ[ `abcz{ repeated @[`{",
        AllBytes,
    };
    TRFCDirCatalogue Catalogue;
    Catalogue.AddEntry("a.txt");
    for (const std::string& Line : Lines)
        Catalogue.AddHeadLine(Line);
    ASSERT_EQ(Catalogue.GetHeadLineCount(0), std::size(Lines));
    for (size_t I = 0; I < std::size(Lines); ++I) {
        SCOPED_TRACE(Lines[I]);
        EXPECT_EQ(Catalogue.GetHeadLine(0, I), Lines[I]);
        EXPECT_EQ(Catalogue.GetUpperHeadLine(0, I), AnsiUpperCase(Lines[I]));
    }
}

TEST(RFCDirCatalogueText, HeadTextEncodingIsJudgedOnAllHeadLinesOfAnEntry)
{
    const struct {
        std::vector<std::string> Lines;
        TTextEncoding Encoding;
    } Cases[] = {
        {{"plain", "ascii"}, TTextEncoding::teAnsi},
        {{"plain", "Caf\xC3\xA9"}, TTextEncoding::teUtf8},
        {{"\xCF\xF0\xE8\xE2\xE5\xF2"}, TTextEncoding::teAnsi},
        // One line that is no UTF-8 makes the whole entry Windows-1251.
        {{"Caf\xC3\xA9", "\xE0\xE1"}, TTextEncoding::teAnsi},
        {{}, TTextEncoding::teAnsi},
    };
    TRFCDirCatalogue Catalogue;
    for (const auto& Case : Cases) {
        Catalogue.AddEntry("x.txt");
        for (const std::string& Line : Case.Lines)
            Catalogue.AddHeadLine(Line);
    }
    for (int Pass = 0; Pass < 2; ++Pass)
        for (size_t I = 0; I < std::size(Cases); ++I)
            EXPECT_EQ(Catalogue.GetHeadTextEncoding(I), Cases[I].Encoding) << I << " pass " << Pass;
    // A line added after the judgement is judged with the others.
    Catalogue.AddHeadLine("\xC3\xA9");
    EXPECT_EQ(Catalogue.GetHeadTextEncoding(std::size(Cases) - 1), TTextEncoding::teUtf8);
    Catalogue.AddEntry("y.txt");
    Catalogue.AddHeadLine("\xC3\xA9");
    EXPECT_EQ(Catalogue.GetHeadTextEncoding(std::size(Cases)), TTextEncoding::teUtf8);
}

// The result of the straightforward rule: each entry's first head line that
// the filter accepts.
std::vector<TRFCDirCatalogue::TMatch> NaiveAccepted(const TRFCDirCatalogue& Catalogue, const TWordsFilter& Filter)
{
    std::vector<TRFCDirCatalogue::TMatch> Matches;
    for (size_t E = 0; E < Catalogue.GetCount(); ++E)
        for (size_t L = 0; L < Catalogue.GetHeadLineCount(E); ++L)
            if (Filter.Accepts(Catalogue.GetHeadLine(E, L))) {
                Matches.push_back({E, L});
                break;
            }
    return Matches;
}

TEST_F(RFCDirCatalogue, FindAcceptedGivesEachEntrysFirstAcceptedLine)
{
    for (const auto& Item : fs::directory_iterator(LEXTANT_RFC_DIR))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    Dir.Write("fifth.txt", "one\ntwo\nthree\nfour\nZebra Crossing Protocol\nzebra again\n");
    // Words found in one entry, but on different lines.
    Dir.Write("split.txt", "alpha words\nbeta words\nquagga\n");
    Dir.Write("joined.txt", "beta\nquagga alpha beta words\n");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_GT(Catalogue.GetCount(), 30u);
    for (const char* Text : {"http", "mime", "tls 1.3", "ipv6 address", "zzz", "the", "   ", "rfc", "request comments",
             "zebra", "crossing zebra", "e", "1", "network working group", "\xE0", "internet standard obsoletes",
             "alpha beta", "beta alpha words", "quagga words", "words quagga", "alpha words"}) {
        SCOPED_TRACE(Text);
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        const auto Fast = Catalogue.FindAccepted(Filter);
        const auto Slow = NaiveAccepted(Catalogue, Filter);
        ASSERT_EQ(Fast.size(), Slow.size());
        for (size_t I = 0; I < Fast.size(); ++I) {
            EXPECT_EQ(Fast[I].Entry, Slow[I].Entry);
            EXPECT_EQ(Fast[I].Line, Slow[I].Line);
        }
    }
    TWordsFilter Zebra;
    Zebra.SetFilterText("zebra");
    const auto Matches = Catalogue.FindAccepted(Zebra);
    ASSERT_EQ(Matches.size(), 1u);
    EXPECT_EQ(Catalogue.GetFileName(Matches[0].Entry), "fifth.txt");
    EXPECT_EQ(Matches[0].Line, 4u);
}

} // namespace
