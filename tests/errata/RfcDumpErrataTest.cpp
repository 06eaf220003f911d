// Runs "rfcdump --errata" on RFC files in temporary folders beside copies of
// the errata fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/RunProgram.h"

namespace {

std::string Fixture()
{
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/errata/errata.json");
}

std::string SampleRfc(const char* Name)
{
    return ReadFileBytes(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name);
}

TRun RunErrata(const std::string& File)
{
    return RunProgram(RFCDUMP_PROGRAM, {"--errata", File});
}

} // namespace

TEST(RfcDumpErrata, PrintsTheErrataOfTheRFCWithTheirLines)
{
    TTempDir Folder;
    Folder.Write("errata.json", Fixture());
    Folder.Write("rfc9110.txt", SampleRfc("rfc9110.txt"));
    Folder.Write("rfc2119.txt", SampleRfc("rfc2119.txt"));
    Folder.Write("notes.txt", "text\n");
    const struct {
        std::string File;
        std::string Out;
    } Cases[] = {
        {Folder / "rfc9110.txt",
         "7105 Verified Editorial section B.1. at 9975\n"
         "7107 Rejected Technical section 6.5.1 at 2223\n"
         "7109 Verified Editorial section 15.4.9 at 7502\n"
         "7138 Verified Technical section 12.5.1 at 5459\n"
         "7306 Verified Technical section 14.1.1 at 6339\n"
         "7419 Verified Technical section 8.3.2 at 3005\n"
         "7530 Rejected Editorial section 15.5.2. at 7545\n"
         "7599 Rejected Technical section 6.4.1 at 2140\n"
         "7870 Rejected Technical section 8.6 at 3262\n"
         "8138 Rejected Technical section 15.4 at 7304\n"
         "8268 Verified Editorial section B.2 at 10014\n"
         "8459 Rejected Technical section 15 at 6786\n"
         "errata 12\n"},
        {Folder / "rfc2119.txt", "errata 0\n"},
        {Folder / "notes.txt", "errata 0\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File);
        const TRun Run = RunErrata(Case.File);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Out, Case.Out);
        EXPECT_EQ(Run.Err, "");
    }
}

TEST(RfcDumpErrata, SaysNoErrataFileOrWhyTheFileCannotBeRead)
{
    TTempDir Plain;
    Plain.Write("rfc9110.txt", "text\n");
    const TRun None = RunErrata(Plain / "rfc9110.txt");
    EXPECT_EQ(None.Status, 0);
    EXPECT_EQ(None.Out, "no errata file\n");

    TTempDir Damaged;
    Damaged.Write("rfc9110.txt", "text\n");
    Damaged.Write("errata.json", "{\"not\": \"a list\"}");
    const TRun Bad = RunErrata(Damaged / "rfc9110.txt");
    EXPECT_EQ(Bad.Status, 1);
    EXPECT_EQ(Bad.Out, "");
    EXPECT_EQ(Bad.Err, "rfcdump: " + Damaged / "errata.json" + ": the errata file holds no list of errata\n");

    const TRun Missing = RunErrata(Plain / "rfc1.txt");
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Out, "");
    EXPECT_EQ(Missing.Err.rfind("rfcdump: ", 0), 0u);
}
