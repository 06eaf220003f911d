// Runs "rfcdump --catalogue" on temporary directories and checks what it
// prints, the title cache it leaves and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "selection/RFCDirCatalogue.h"
#include "tests/support/TempDir.h"
#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Splits Text at line feeds and sorts the lines, so that a comparison does not depend on the order
// in which files were listed. A final line feed adds no empty line, and empty output gives an
// empty vector, which is what the "otocol" and "zebra" cases compare with.
std::vector<std::string> SortedLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

class RfcDumpCatalogue : public testing::Test {
protected:
    // GetRFCDirCatalogue keeps a catalogue inside this test process, so it is dropped on both
    // sides of each test; otherwise one test could see the entries of another.
    void SetUp() override { ResetRFCDirCatalogue(); }
    void TearDown() override { ResetRFCDirCatalogue(); }

    // Runs rfcdump with Arguments, each quoted for the shell.
    TRun Run(const std::vector<std::string>& Arguments) const
    {
        // The program runs as a process of its own. It shares nothing with the catalogue in this
        // process except what it leaves on disk.
        return RunProgram(RFCDUMP_PROGRAM, Arguments);
    }

    // Copies RFC files of the test data into Dir, so that no cache file
    // is ever written there.
    void CopyRfcs(std::initializer_list<const char*> Names) const
    {
        // copy_file throws when the source is missing or the target already exists, so a mistyped
        // or repeated name ends the test here.
        for (const char* Name : Names)
            fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / Name, Dir / Name);
    }

    // The place of the cache inside the listed directory. Tests that need writing to fail create a
    // directory of this name.
    std::string CachePath() const { return Dir / CRFCDirCacheFileName; }

    // Gives the tests a cache directory of the user's that they control; a file "lextant" written
    // into it blocks the second place where a cache can go.
    TUserCacheGuard UserCache;
    TTempDir Dir;
    TTempDir Work;
};

TEST_F(RfcDumpCatalogue, EachEntryWithItsFirstHeadLineInCatalogueOrder)
{
    CopyRfcs({"rfc1149.txt", "rfc2324.txt", "rfc867.txt", "rfcxx00.txt"});
    // The first line holds only the mark, and the title has spaces on both sides. The expected
    // output has none of these, so the mark, the blank line and the outer spaces must all be
    // dropped.
    Dir.Write("bom.txt", "\xEF\xBB\xBF\r\n   Title after a byte-order mark   \r\n");
    const fs::path SharedCache = fs::path(LEXTANT_SAMPLE_RFCS) / CRFCDirCacheFileName;
    // The sample directory may already hold a cache, so the test compares before and after instead
    // of requiring that there is none.
    const bool SharedCacheBefore = fs::exists(SharedCache);
    const TRun Result = Run({"--catalogue", Dir.Path()});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    // The empty file has no head line and is left out.
    EXPECT_EQ(SortedLines(Result.Out), (std::vector<std::string>{
        "bom.txt\tTitle after a byte-order mark",
        "rfc1149.txt\tNetwork Working Group                                        D. Waitzman",
        "rfc2324.txt\tNetwork Working Group                                       L. Masinter",
        "rfc867.txt\tNetwork Working Group                                          J. Postel",
    }));
    // The part below reads the catalogue back in this process, which says something about the
    // written cache only if the file is there.
    ASSERT_TRUE(fs::is_regular_file(CachePath()));
    EXPECT_EQ(fs::exists(SharedCache), SharedCacheBefore);

    // The order is the catalogue's, as the written cache keeps it.
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    // Four copied files and bom.txt make five: the empty file is still an entry, with a head line
    // count of 0.
    ASSERT_EQ(Catalogue.GetCount(), 5u);
    // Built from the entries in index order, leaving out those without head lines, and compared
    // unsorted, unlike the check above.
    std::string InOrder;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I)
        if (Catalogue.GetHeadLineCount(I) != 0)
            InOrder += Catalogue.GetFileName(I) + "\t" + std::string(Catalogue.GetHeadLine(I, 0)) + "\n";
    EXPECT_EQ(Result.Out, InOrder);
}

TEST_F(RfcDumpCatalogue, FilterShowsTheFirstAcceptedLine)
{
    CopyRfcs({"rfc1149.txt", "rfc2324.txt", "rfc867.txt", "rfcxx00.txt"});
    // The lines of each case are in sorted order, as SortedLines returns them. "avian ip" finds a
    // line where IP comes first, so the order of words is free, and "COFFEE" shows that case is
    // ignored. "otocol" finds nothing although "Protocol" contains it, while a filter of blanks
    // accepts the first head line of each file that has one.
    const struct {
        const char* Filter;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"avian ip", {"rfc1149.txt\tA Standard for the Transmission of IP Datagrams on Avian Carriers"}},
        {"COFFEE", {"rfc2324.txt\tHyper Text Coffee Pot Control Protocol (HTCPCP/1.0)"}},
        {"protocol", {"rfc2324.txt\tHyper Text Coffee Pot Control Protocol (HTCPCP/1.0)", "rfc867.txt\tDaytime Protocol"}},
        {"request 867", {"rfc867.txt\tRequest for Comments: 867                                            ISI"}},
        {"otocol", {}},
        {"zzz", {"rfc867.txt\tdd mmm yy hh:mm:ss zzz"}},
        {"zebra", {}},
        {" \t ", {"rfc1149.txt\tNetwork Working Group                                        D. Waitzman",
                     "rfc2324.txt\tNetwork Working Group                                       L. Masinter",
                     "rfc867.txt\tNetwork Working Group                                          J. Postel"}},
    };
    // Each case is a new process on the same directory, so whatever an earlier run left there must
    // not change a later answer.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Filter);
        const TRun Result = Run({"--catalogue", Dir.Path(), Case.Filter});
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Err, "");
        EXPECT_EQ(SortedLines(Result.Out), Case.Lines);
    }
}

TEST_F(RfcDumpCatalogue, AnExistingCacheIsTheCatalogue)
{
    // The cache's names are the directory's: the files are not read.
    Dir.Write("a.txt", "File A\n");
    Dir.Write("b.txt", "File B\n");
    // The entries stand in neither name order nor the order of writing, and their texts differ
    // from the files' contents, so the output shows which source was used. Head lines are
    // separated by CR LF written as character references; "gone.txt" has none and prints nothing.
    Dir.Write(CRFCDirCacheFileName,
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<titles>\r\n"
        "  <file name=\"b.txt\">one&#13;&#10;Two words&#13;&#10;</file>\r\n"
        "  <file name=\"gone.txt\"/>\r\n"
        "  <file name=\"a.txt\">Only words</file>\r\n"
        "</titles>\r\n");
    const TRun All = Run({"--catalogue", Dir.Path()});
    EXPECT_EQ(All.Status, 0);
    EXPECT_EQ(All.Out, "b.txt\tone\na.txt\tOnly words\n");
    // "one" does not match, so b.txt is shown by its second cached line.
    EXPECT_EQ(Run({"--catalogue", Dir.Path(), "words"}).Out, "b.txt\tTwo words\na.txt\tOnly words\n");
}

TEST_F(RfcDumpCatalogue, EmptyDirectoryTextListsNothing)
{
    // An empty argument is still an argument: it gives an empty list and status 0, whereas leaving
    // the directory out is a usage error.
    const TRun Result = Run({"--catalogue", ""});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Result.Err, "");
}

// A cache that can be written nowhere: the catalogue is printed all the
// same, and one line on standard error says why the titles are not cached.
TEST_F(RfcDumpCatalogue, AnUnwritableCacheIsOneLineOnStandardError)
{
    Dir.Write("a.txt", "A\n");
    fs::create_directory(CachePath());
    // Without this file the cache would go to the user's cache directory and nothing would be
    // printed on standard error.
    UserCache.Dir().Write("lextant", "");
    const TRun Result = Run({"--catalogue", Dir.Path()});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, "a.txt\tA\n");
    EXPECT_EQ(Result.Err,
              "The titles could not be cached: Cannot create file \"" + CachePath() + "\". Is a directory\n");
}

TEST_F(RfcDumpCatalogue, ErrorsAreOneLineOnStandardError)
{
    Dir.Write("a.txt", "A\n");
    // Permissions stop no write for root, so a directory takes the file's
    // place, and a file the place of the user's cache directory.
    fs::create_directory(CachePath());
    UserCache.Dir().Write("lextant", "");
    const std::string Usage = "rfcdump: usage: rfcdump --catalogue DIR [FILTER]\n";
    // One argument too few and one too many. In the second case the directory is valid and its
    // cache cannot be written, yet only the usage line is expected, so the count must be checked
    // before any note about the cache is printed.
    const struct {
        std::vector<std::string> Arguments;
        std::string Err;
    } Cases[] = {
        {{"--catalogue"}, Usage},
        {{"--catalogue", Dir.Path(), "one", "two"}, Usage},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Err);
        const TRun Result = Run(Case.Arguments);
        EXPECT_EQ(Result.Status, 1);
        EXPECT_EQ(Result.Out, "");
        EXPECT_EQ(Result.Err, Case.Err);
    }
}

TEST_F(RfcDumpCatalogue, UnreadableFilesAreOneLineOnStandardErrorAndTheListStays)
{
    // By plain text "rfc10.txt" would come before "rfc2.txt"; the expected output has 2 before 10,
    // so the numbers decide.
    Dir.Write("rfc2.txt", "Two\n");
    Dir.Write("rfc10.txt", "Ten\n");
    // One link leads to nothing and the next one to itself. Both count as unreadable, but the
    // message names only bad.txt, with its reason.
    fs::create_symlink(Dir / "nowhere", Dir / "bad.txt");
    fs::create_symlink(Dir / "loop.txt", Dir / "loop.txt");
    // The second run starts with what the first one left in the directory and must still report
    // the same two files and print the same list.
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        SCOPED_TRACE(Attempt);
        const TRun Result = Run({"--catalogue", Dir.Path()});
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Out, "rfc2.txt\tTwo\nrfc10.txt\tTen\n");
        EXPECT_EQ(Result.Err, "2 files could not be read: bad.txt (No such file or directory)\n");
    }
}

} // namespace
