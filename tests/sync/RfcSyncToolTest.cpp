// The rfcsync program against a real rsync daemon and HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalRsyncDaemon.h"
#include "tests/support/RunProgram.h"
#include "tests/sync/SyncTestSupport.h"

namespace {

std::string Fixture(const std::string& Name)
{
    return ReadFile(std::string(LEXTANT_TEST_DATA) + "/" + Name);
}

// Base of the program tests: one rsync daemon serves the RFC files and one HTTP server the index,
// the errata and RFC 9110. The tests run the built program and judge it by exit status, output and
// the files it leaves.
class RfcSyncTool : public ::testing::Test {
protected:
    RfcSyncTool()
    {
        std::filesystem::create_directory(FRoot / "module");
        std::filesystem::create_directory(FRoot / "daemon");
        MakeModuleFolder(FRoot / "module");
        // The daemon is made last and held by pointer because both of its folders must exist
        // first, and the module is filled before it is served.
        FDaemon = std::make_unique<TLocalRsyncDaemon>(FRoot / "module", FRoot / "daemon");
        THttpAnswer Index;
        Index.Body = Fixture("rfcindex/rfc-index.txt");
        // The index carries only an ETag and the errata only a Last-Modified time, so a second
        // sync tests both ways of finding a file unchanged.
        Index.ETag = "\"i1\"";
        FServer.Set("/rfc-index.txt", Index);
        THttpAnswer Errata;
        Errata.Body = Fixture("sync/errata.json");
        Errata.LastModified = "Tue, 01 Dec 2026 08:00:00 GMT";
        FServer.Set("/errata.json", Errata);
        THttpAnswer Rfc;
        Rfc.Body = Fixture("rfc/rfc9110.txt");
        FServer.Set("/rfc/rfc9110.txt", Rfc);
    }

    // rfcsync with Arguments, its configuration and data folders in the test's folder.
    TRun Run(const std::vector<std::string>& Arguments)
    {
        // Both XDG folders point into the test's own folder, so a run neither reads nor changes
        // the configuration and collection of the person running the tests. Paths and arguments
        // are quoted because the command is one string.
        std::string Command = "env XDG_CONFIG_HOME=" + Quoted(FRoot / "config") + " XDG_DATA_HOME=" + Quoted(FRoot / "data") +
                              " " + Quoted(RFCSYNC_PROGRAM);
        for (const std::string& Argument : Arguments)
            Command += " " + Quoted(Argument);
        return RunProgram(Command);
    }

    // Source and site are both given, so a sync in these tests asks the local servers and not the
    // program's defaults.
    std::vector<std::string> SyncArguments(const std::string& Folder) const
    {
        return {"--source", FDaemon->Source(), "--site", FServer.Url(), Folder};
    }

    // Declared first, so it is built before the daemon that uses its folders and destroyed after
    // it.
    TSyncTempDir FRoot;
    std::unique_ptr<TLocalRsyncDaemon> FDaemon;
    TLocalHttpServer FServer;
};

} // namespace

TEST_F(RfcSyncTool, SyncThenNothingChanges)
{
    const std::string Folder = FRoot / "rfc";
    TRun First = Run(SyncArguments(Folder));
    EXPECT_EQ(First.Status, 0) << First.Err;
    // Six is the number of RFC files that MakeModuleFolder put into the module; a change there
    // changes the counts expected in this file.
    EXPECT_EQ(First.Out, "rfcsync: 6 new, 0 changed, 0 unchanged; index updated; errata updated\n");
    EXPECT_EQ(First.Err, "");
    EXPECT_EQ(RfcFiles(Folder), RfcFiles(FRoot / "module"));
    EXPECT_EQ(ReadFile(Folder + "/rfc-index.txt"), Fixture("rfcindex/rfc-index.txt"));
    EXPECT_EQ(ReadFile(Folder + "/errata.json"), Fixture("sync/errata.json"));

    // The same command again must find its six files in place and count them as unchanged, and the
    // tag and time kept from the first run must spare the index and errata.
    TRun Second = Run(SyncArguments(Folder));
    EXPECT_EQ(Second.Status, 0) << Second.Err;
    EXPECT_EQ(Second.Out, "rfcsync: 0 new, 0 changed, 6 unchanged; index unchanged; errata unchanged\n");
}

TEST_F(RfcSyncTool, DamagedIndexKeepsTheGoodOne)
{
    const std::string Folder = FRoot / "rfc";
    // The good files must be in place first; without them the comparisons at the end would prove
    // nothing, so a failure here stops the test.
    ASSERT_EQ(Run(SyncArguments(Folder)).Status, 0);
    THttpAnswer Damaged;
    Damaged.Body = Fixture("rfcindex/not-an-index.txt");
    FServer.Set("/rfc-index.txt", Damaged);
    THttpAnswer Cut;
    // Trailing spaces are allowed in JSON, so the body differs from the stored file but is still
    // valid. Only the cut after 100 bytes makes this download fail.
    Cut.Body = Fixture("sync/errata.json") + "  ";
    Cut.CutAfter = 100;
    FServer.Set("/errata.json", Cut);
    const TRun Run2 = Run(SyncArguments(Folder));
    // One failed part makes the exit status 1, yet the others still run: rsync reports its six
    // files, and the errata are tried after the index has failed. The summary goes to standard
    // output, the errors to standard error.
    EXPECT_EQ(Run2.Status, 1);
    EXPECT_EQ(Run2.Out, "rfcsync: 0 new, 0 changed, 6 unchanged; index failed; errata failed\n");
    EXPECT_EQ(Run2.Err,
              "rfcsync: rfc-index.txt: the download is damaged: it has no \"RFC INDEX\" banner; the old file is kept\n"
              "rfcsync: errata.json: the connection broke off before the file was whole; nothing was replaced\n");
    EXPECT_EQ(ReadFile(Folder + "/rfc-index.txt"), Fixture("rfcindex/rfc-index.txt"));
    EXPECT_EQ(ReadFile(Folder + "/errata.json"), Fixture("sync/errata.json"));
}

TEST_F(RfcSyncTool, GetFetchesOneRfc)
{
    const std::string Folder = FRoot / "single";
    const TRun Get = Run({"--get", "9110", "--site", FServer.Url(), Folder});
    EXPECT_EQ(Get.Status, 0) << Get.Err;
    EXPECT_EQ(Get.Out, "rfcsync: rfc9110.txt downloaded in " + Folder + "\n");
    // The folder holds the one RFC and nothing else, so --get fetches neither index nor errata.
    EXPECT_EQ(Names(Folder), std::vector<std::string>{"rfc9110.txt"});
    EXPECT_EQ(ReadFile(Folder + "/rfc9110.txt"), Fixture("rfc/rfc9110.txt"));

    // 9999 is a valid RFC number, so the program does ask the server. The failure therefore gives
    // status 1, not the 2 of a wrong argument.
    const TRun Missing = Run({"--get", "9999", "--site", FServer.Url(), Folder});
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Err, "rfcsync: rfc9999.txt: the server answered 404 Not Found for " + FServer.Url() + "rfc/rfc9999.txt\n");
}

TEST_F(RfcSyncTool, WrongArgumentsAreRefused)
{
    // Status 2 stands for a command line that cannot be understood. The ftp site is well-formed as
    // an option and is refused only when its value is used as a site, which gives status 1.
    const struct {
        std::vector<std::string> Arguments;
        int Status;
        std::string Err;
    } Cases[] = {
        {{"--get", "../etc/passwd"}, 2, "rfcsync: --get takes the number of an RFC (such as 9110), not \"../etc/passwd\"\n"},
        {{"--get", "9110.txt"}, 2, "rfcsync: --get takes the number of an RFC (such as 9110), not \"9110.txt\"\n"},
        {{"--get"}, 2, "rfcsync: --get needs a value\n"},
        {{"--delete"}, 2, "rfcsync: unknown option --delete; see rfcsync --help\n"},
        {{"a", "b"}, 2, "rfcsync: one folder only; see rfcsync --help\n"},
        {{"--site", "ftp://example.org/", "x"}, 1,
         "rfcsync: \"ftp://example.org/\" is no web site: give https://HOST/ (or http:// for a mirror)\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Err);
        const TRun Result = Run(Case.Arguments);
        EXPECT_EQ(Result.Status, Case.Status);
        EXPECT_EQ(Result.Err, Case.Err);
    }
}

TEST_F(RfcSyncTool, MissingRsyncNamesThePackageAndTheIndexStillComes)
{
    const std::string Folder = FRoot / "rfc";
    std::vector<std::string> Arguments = SyncArguments(Folder);
    // The path points to a program that does not exist, so the test does not depend on whether
    // rsync is installed.
    Arguments.insert(Arguments.begin(), {"--rsync", FRoot / "no/rsync"});
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err, "rfcsync: The program \"" + FRoot / "no/rsync" +
                              "\" was not found: install the package rsync (apt-get install rsync) to get the RFC "
                              "collection; single RFCs can still be downloaded\n");
    // The summary is still printed, with zeros for the RFC files. Index and errata come over HTTP
    // and do not need rsync.
    EXPECT_EQ(Result.Out, "rfcsync: 0 new, 0 changed, 0 unchanged; index updated; errata updated\n");
    EXPECT_TRUE(std::filesystem::exists(Folder + "/rfc-index.txt"));
}

TEST_F(RfcSyncTool, DefaultFolderIsMadeAndStored)
{
    const TRun Result = Run({"--get", "9110", "--site", FServer.Url()});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    // No folder was given, so the program uses lextant/rfc below XDG_DATA_HOME, which Run points
    // to the data folder of this test.
    const std::string Folder = FRoot / "data/lextant/rfc";
    EXPECT_TRUE(std::filesystem::exists(Folder + "/rfc9110.txt"));
    const std::string Config = ReadFile(FRoot / "config/lextant.config");
    EXPECT_NE(Config.find("RFCDirectory=\"" + Folder + "\""), std::string::npos) << Config;
    // Once stored, the configured folder is used.
    WriteFile(FRoot / "config/lextant.config", "<config RFCDirectory=\"" + FRoot / "mine" + "\"/>");
    // The command is unchanged; only the rewritten configuration sends the file to "mine", a
    // folder that did not exist before.
    EXPECT_EQ(Run({"--get", "9110", "--site", FServer.Url()}).Status, 0);
    EXPECT_TRUE(std::filesystem::exists(FRoot / "mine/rfc9110.txt"));
}
