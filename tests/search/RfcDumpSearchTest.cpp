// Runs "rfcdump --search" on a copy of the fixture folder tests/data/search
// and checks what it prints and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "tests/support/TempDir.h"
#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of the three fixture files, because a run writes its title cache
// into the folder it searches.
class RfcDumpSearch : public testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is state of the test process that outlives a single test, so it is dropped
        // before and after each one.
        ResetRFCDirCatalogue();
        for (const char* Name : {"paged.txt", "utf8.txt", "plain.txt"})
            fs::copy_file(fs::path(LEXTANT_TEST_DATA) / "search" / Name, Dir / Name);
    }
    void TearDown() override { ResetRFCDirCatalogue(); }

    TRun Run(const std::vector<std::string>& Arguments) const
    {
        // The program runs as its own process, so it shares no catalogue with the test; what it
        // leaves behind is the cache file in Dir.
        return RunProgram(RFCDUMP_PROGRAM, Arguments);
    }

    // The directory's files in catalogue order (after a run, from its title cache).
    std::vector<std::string> CatalogueOrder() const
    {
        const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
        std::vector<std::string> Names;
        for (size_t I = 0; I < Catalogue.GetCount(); ++I)
            Names.push_back(Catalogue.GetFileName(I));
        return Names;
    }

    TTempDir Dir;
};

TEST_F(RfcDumpSearch, PrintsHitLinesInCatalogueOrderThenTheCount)
{
    const TRun Result = Run({"--search", Dir.Path(), "greeting"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    std::string Expected;
    for (const std::string& Name : CatalogueOrder()) {
        // The file order is taken from the catalogue, not fixed here. Case is ignored by default
        // and parts of words match, so "greeting" finds "Greetings". Two lines of utf8.txt and one
        // of plain.txt make "hits 3 in 2 files".
        if (Name == "utf8.txt")
            Expected += "utf8.txt:3:                     Greetings in UTF-8\n"
                        "utf8.txt:5:   Привет, мир: the greeting.\n";
        if (Name == "plain.txt")
            Expected += "plain.txt:5:   No greeting here; gadgets only.\n";
    }
    EXPECT_EQ(Result.Out, Expected + "hits 3 in 2 files\n");
}

TEST_F(RfcDumpSearch, OptionsAndTheTextsBytes)
{
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Out;
    };
    const TCase Cases[] = {
        {{"--match-case", "Widget"},
         "paged.txt:4:                        Paged Widget Protocol\n"
         "paged.txt:8:   The widget protocol moves widgets.  WidgetCount and widget_count\n"
         "hits 2 in 1 files\n"},
        {{"--whole-word", "count"},
         "paged.txt:9:   are fields; a widget-count is not.\n"
         "paged.txt:14:   Every PROTOCOL message carries a count.\n"
         "hits 2 in 1 files\n"},
        // The file's own lines: the page break's footer and header lines count.
        {{"--whole-word", "--file-lines", "count"},
         "paged.txt:9:   are fields; a widget-count is not.\n"
         "paged.txt:21:   Every PROTOCOL message carries a count.\n"
         "hits 2 in 1 files\n"},
        {{"--match-case", "--whole-word", "ПРИВЕТ"}, "utf8.txt:6:   ПРИВЕТ again, and мирный is not мир.\n"
                                                     "hits 1 in 1 files\n"},
        // The Windows-1251 line is printed as its bytes.
        {{"ёлка"}, "paged.txt:10:   \xD1\xEB\xEE\xE2\xEE \xCA\xC8\xD0\xC8\xCB\xCB\xC8\xD6\xC0 and \xB8\xEB\xEA\xE0.\n"
                   "hits 1 in 1 files\n"},
        {{"Page 1"}, "hits 0 in 0 files\n"},
        {{"   "}, "hits 0 in 0 files\n"},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Arguments{"--search", Dir.Path()};
        Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
        SCOPED_TRACE(Case.Arguments.back());
        const TRun Result = Run(Arguments);
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Out, Case.Out);
        EXPECT_EQ(Result.Err, "");
    }
}

// Every line end the line split knows counts one file line: CR LF, LF and a lone CR.
TEST_F(RfcDumpSearch, FileLinesCountEveryKindOfLineEnd)
{
    Dir.Write("ends.txt", "one\rtwo\r\nthree\n\n\nfour hit\r\rfive hit\n");
    const TRun Result = Run({"--search", Dir.Path(), "--file-lines", "hit"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, "ends.txt:6:four hit\nends.txt:8:five hit\nhits 2 in 1 files\n");
}

TEST_F(RfcDumpSearch, UnreadableFileIsAnErrorLineAndTheSearchGoesOn)
{
    // The cache lists a file that is then replaced by a dangling link.
    ASSERT_EQ(Run({"--search", Dir.Path(), "x"}).Status, 0);
    fs::remove(Dir / "plain.txt");
    // The dangling link keeps the name in the folder while opening it fails, which gives the "No
    // such file" message.
    fs::create_symlink(Dir / "gone", Dir / "plain.txt");
    const TRun Result = Run({"--search", Dir.Path(), "widget"});
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err, "rfcdump: Cannot read file \"" + (Dir / "plain.txt") + "\". No such file or directory\n");
    EXPECT_NE(Result.Out.find("utf8.txt:7:   Ωmega and widget.\n"), std::string::npos);
    EXPECT_TRUE(Result.Out.ends_with("hits 4 in 2 files\n"));
}

// The files and their order come from the folder's listing (natural order of
// the names): the title cache is neither read nor written, so one that
// cannot be read changes nothing.
TEST_F(RfcDumpSearch, FilesComeFromTheListingWithoutTheTitleCache)
{
    const std::string Broken = "<?xml version=\"1.0\"?>\r\n<!-- no document element -->\r\n";
    Dir.Write(CRFCDirCacheFileName, Broken);
    Dir.Write("rfc10.txt", "\n   A greeting of ten.\n");
    Dir.Write("rfc2.txt", "\n   A greeting of two.\n");
    Dir.Write("rfc02.txt", "\n   A greeting of two again.\n");
    fs::create_directory(Dir / "folder.txt");
    const TRun Result = Run({"--search", Dir.Path(), "--whole-word", "greeting"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Out, "plain.txt:5:   No greeting here; gadgets only.\n"
                          "rfc02.txt:2:   A greeting of two again.\n"
                          "rfc2.txt:2:   A greeting of two.\n"
                          "rfc10.txt:2:   A greeting of ten.\n"
                          "utf8.txt:5:   Привет, мир: the greeting.\n"
                          "hits 5 in 5 files\n");
    EXPECT_EQ(ReadFileBytes(Dir / CRFCDirCacheFileName), Broken);
}

// A hit on a long line prints an excerpt around the hit, "..." where it is cut.
TEST_F(RfcDumpSearch, AHitOnALongLinePrintsAnExcerpt)
{
    Dir.Write("long.txt", "\n   Long Lines\n\n" + std::string(5000, 'x') + " needle " + std::string(5000, 'y') +
                              "\nthe needle at the start " + std::string(1000, 'z') + "\n");
    const TRun Result = Run({"--search", Dir.Path(), "needle"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, "long.txt:4:..." + std::string(31, 'x') + " needle " + std::string(281, 'y') +
                              "...\n"
                              "long.txt:5:the needle at the start " + std::string(320 - 24, 'z') + "...\n"
                              "hits 2 in 1 files\n");
}

// A file too large to be read whole (sparse: its hole is NUL bytes, no
// text) is searched in blocks: its hits print as any other file's.
TEST_F(RfcDumpSearch, AHitBeyondAQuarterGigabyteIsPrinted)
{
    Dir.Write("huge.txt", "a needle at the start\n");
    fs::resize_file(Dir / "huge.txt", (size_t(256) << 20) + 1);
    std::ofstream(Dir / "huge.txt", std::ios::binary | std::ios::app) << std::string(2000, 'x') << " needle\n";
    const TRun Result = Run({"--search", Dir.Path(), "needle"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Out, "huge.txt:1:a needle at the start\n"
                          "huge.txt:2:..." + std::string(31, 'x') + " needle\n"
                          "hits 2 in 1 files\n");
}

// The folder's RFC index is no document: its lines are not searched.
TEST_F(RfcDumpSearch, TheRFCIndexIsNotSearched)
{
    fs::copy_file(fs::path(LEXTANT_TEST_DATA) / "rfcindex" / "rfc-index.txt", Dir / "rfc-index.txt");
    Dir.Write("RFC-Index.txt", "greeting\n");
    const TRun Result = Run({"--search", Dir.Path(), "--whole-word", "protocol"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, "paged.txt:4:                        Paged Widget Protocol\n"
                          "paged.txt:8:   The widget protocol moves widgets.  WidgetCount and widget_count\n"
                          "paged.txt:14:   Every PROTOCOL message carries a count.\n"
                          "hits 3 in 1 files\n");
    EXPECT_TRUE(Run({"--search", Dir.Path(), "greeting"}).Out.ends_with("hits 3 in 2 files\n"));
}

TEST_F(RfcDumpSearch, WrongArgumentsGiveTheUsage)
{
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"--search"}, {"--search", Dir.Path()}, {"--search", Dir.Path(), "a", "b"}}) {
        const TRun Result = Run(Arguments);
        EXPECT_EQ(Result.Status, 1);
        EXPECT_EQ(Result.Err, "rfcdump: usage: rfcdump --search DIR [--match-case] [--whole-word] [--file-lines] TEXT\n");
        EXPECT_EQ(Result.Out, "");
    }
}

} // namespace
