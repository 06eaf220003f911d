// Runs "rfcdump --info" and "rfcdump --links" on RFC files in temporary
// folders beside copies of the index fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/RunProgram.h"

namespace {

// Reads the fixture as raw bytes, so the copy a test writes into its temporary folder matches the
// stored file byte for byte.
std::string Fixture(const char* Name)
{
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/" + Name);
}

// Takes the list by value, so putting "--info" in front leaves the caller's arguments alone. An
// empty list still runs the program, with the option and no file, which is how the usage error is
// reached.
TRun RunInfo(std::vector<std::string> Arguments)
{
    Arguments.insert(Arguments.begin(), "--info");
    return RunProgram(RFCDUMP_PROGRAM, Arguments);
}

} // namespace

TEST(RfcDumpInfo, PrintsTheEntryOrNoIndexEntry)
{
    TTempDir Indexed;
    Indexed.Write("rfc-index.txt", Fixture("rfc-index.txt"));
    TTempDir Damaged;
    // The content is not an index, and the expected outcome is the same as in a folder with no
    // index: a normal "no index entry", not an error.
    Damaged.Write("Rfc-Index.TXT", Fixture("not-an-index.txt"));
    TTempDir Plain;
    // The three folders get the same files with the same one-line body, so titles, dates and
    // references in the output can come only from the index beside the file.
    for (const TTempDir* Folder : {&Indexed, &Damaged, &Plain})
        for (const char* Name : {"rfc2616.txt", "RFC3986.TXT", "rfc0014.txt", "rfc9110.txt", "notes.txt"})
            Folder->Write(Name, "text\n");

    const std::string NoEntry = "no index entry\n";
    // Labels are printed even when their value is empty, with no space after the colon. The number
    // loses its leading zeros (rfc0014.txt gives 14), and references need not be in numeric order,
    // as rfc2732 rfc2396 rfc1808 shows.
    const struct {
        std::string File;
        std::string Out;
    } Cases[] = {
        {Indexed / "rfc2616.txt",
         "number: 2616\n"
         "title: Hypertext Transfer Protocol -- HTTP/1.1\n"
         "date: June 1999\n"
         "status: DRAFT STANDARD\n"
         "obsoletes: rfc2068\n"
         "obsoleted-by: rfc7230 rfc7231 rfc7232 rfc7233 rfc7234 rfc7235\n"
         "updates:\n"
         "updated-by: rfc2817 rfc5785 rfc6266 rfc6585\n"
         "also:\n"
         "doi: 10.17487/RFC2616\n"},
        {Indexed / "RFC3986.TXT",
         "number: 3986\n"
         "title: Uniform Resource Identifier (URI): Generic Syntax\n"
         "date: January 2005\n"
         "status: INTERNET STANDARD\n"
         "obsoletes: rfc2732 rfc2396 rfc1808\n"
         "obsoleted-by:\n"
         "updates: rfc1738\n"
         "updated-by: rfc6874 rfc7320\n"
         "also: std66\n"
         "doi: 10.17487/RFC3986\n"},
        {Indexed / "rfc0014.txt",
         "number: 14\ntitle: Not Issued.\ndate:\nstatus:\nobsoletes:\nobsoleted-by:\nupdates:\nupdated-by:\n"
         "also:\ndoi:\n"},
        {Indexed / "rfc9110.txt", NoEntry},
        {Indexed / "notes.txt", NoEntry},
        {Damaged / "rfc2616.txt", NoEntry},
        {Plain / "rfc2616.txt", NoEntry},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File);
        const TRun Result = RunInfo({Case.File});
        // A file without an entry is an answer, not a failure, so those cases also expect status 0
        // and an empty error stream.
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Out, Case.Out);
        EXPECT_EQ(Result.Err, "");
    }
    // Nothing is written beside the files.
    EXPECT_FALSE(std::filesystem::exists(Plain / "rfc-index.txt"));
    EXPECT_FALSE(std::filesystem::exists(Indexed / "RFCDirCache.xml"));
}

TEST(RfcDumpInfo, ErrorsAreOneLineOnStandardError)
{
    // Stays empty, so rfc1.txt is a valid single argument whose file does not exist.
    TTempDir Folder;
    // Expected for no file and for two: the option takes exactly one. "a" and "b" do not exist
    // either, yet the argument count is what gets reported.
    const std::string Usage = "rfcdump: usage: rfcdump --info FILE\n";
    const struct {
        std::vector<std::string> Arguments;
        std::string Err;
    } Cases[] = {
        {{Folder / "rfc1.txt"},
         "rfcdump: Cannot open file \"" + (Folder / "rfc1.txt") + "\". No such file or directory\n"},
        {{}, Usage},
        {{"a", "b"}, Usage},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Err);
        const TRun Result = RunInfo(Case.Arguments);
        EXPECT_EQ(Result.Status, 1);
        EXPECT_EQ(Result.Out, "");
        EXPECT_EQ(Result.Err, Case.Err);
    }
}

TEST(RfcDumpLinks, SeriesNumbersLinkTheFirstRfcOfTheIndexBesideTheFile)
{
    const std::string Text = "Network Working Group\n"
                             "\n"
                             "1.  Introduction\n"
                             "\n"
                             "   See STD 66, BCP 14, STD 5 and FYI 4 in RFC 3986.\n";
    TTempDir Indexed;
    Indexed.Write("rfc-index.txt", Fixture("rfc-index.txt"));
    Indexed.Write("rfc9999.txt", Text);
    TTempDir Plain;
    Plain.Write("rfc9999.txt", Text);
    // The first member the index names: RFC 3986 for STD 66, RFC 2119 (before 8174) for BCP 14;
    // FYI 4 has none, and "RFC 3986" is a reference without an index too.
    const TRun WithIndex = RunProgram(RFCDUMP_PROGRAM, {"--links", Indexed / "rfc9999.txt"});
    EXPECT_EQ(WithIndex.Status, 0);
    // Lines and columns count from 0 and the end column is exclusive: "STD 66" on the fifth line
    // follows three spaces, "See" and a space, so it covers columns 7 to 12 and prints as
    // 4:7-4:13.
    EXPECT_EQ(WithIndex.Out, "4:7-4:13 rfc3986\n"
                             "4:15-4:21 rfc2119\n"
                             "4:23-4:28 rfc791\n"
                             "4:42-4:50 rfc3986\n"
                             "links 4\n");
    const TRun Without = RunProgram(RFCDUMP_PROGRAM, {"--links", Plain / "rfc9999.txt"});
    EXPECT_EQ(Without.Status, 0);
    // The same text loses its three series links without an index, while the direct RFC reference
    // keeps its place.
    EXPECT_EQ(Without.Out, "4:42-4:50 rfc3986\nlinks 1\n");
}
