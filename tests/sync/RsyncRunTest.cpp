// rsync against a real daemon on 127.0.0.1 serving a module folder.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <sstream>
#include <thread>

#include "sync/RsyncRuns.h"
#include "tests/support/LocalRsyncDaemon.h"
#include "tests/sync/SyncTestSupport.h"

namespace {

// Gives each test a temporary root holding a filled module folder and a daemon that serves it.
// Members are destroyed in reverse order of declaration, so FDaemon goes before FRoot deletes the
// tree the daemon works in; keep FRoot declared first.
class RsyncRun : public ::testing::Test {
protected:
    // The module folder must exist before MakeModuleFolder, whose copy_file does not create it,
    // and it is filled before the daemon starts to serve it.
    RsyncRun()
    {
        std::filesystem::create_directory(FRoot / "module");
        std::filesystem::create_directory(FRoot / "daemon");
        MakeModuleFolder(FRoot / "module");
        FDaemon = std::make_unique<TLocalRsyncDaemon>(FRoot / "module", FRoot / "daemon");
    }

    // Runs one sync to its end on the calling thread. Cancel stays false, so a test that wants to
    // stop a run has to call RunRsync itself. Options are built anew on each call, so a changed
    // FProgram counts from the next call on.
    TRsyncResult Sync(const std::string& Folder, const TRsyncEvents& Events = {})
    {
        TRsyncOptions Options;
        Options.Program = FProgram;
        Options.Source = FDaemon->Source();
        Options.Directory = Folder;
        const std::atomic<bool> Cancel{false};
        return RunRsync(Options, Events, Cancel);
    }

    std::string Module() const { return FRoot / "module"; }

    TSyncTempDir FRoot;
    std::unique_ptr<TLocalRsyncDaemon> FDaemon;
    // Tests replace this to slow rsync down or to name a program that does not exist.
    std::string FProgram = "rsync";
};

} // namespace

TEST_F(RsyncRun, SyncGivesIdenticalFilesAndASecondChangesNothing)
{
    // Neither "collection" nor "rfc" exists yet, so the run has to create both levels.
    const std::string Folder = FRoot / "collection/rfc";
    // A server's file with odd modes still arrives as plain readable text.
    std::filesystem::permissions(Module() + "/rfc791.txt", std::filesystem::perms(0755));
    std::vector<std::string> Coming;
    TRsyncEvents Events;
    Events.OnFile = [&](const TRsyncFileLine& File) { Coming.push_back(File.Name); };
    const TRsyncResult First = Sync(Folder, Events);
    ASSERT_TRUE(First.Succeeded) << First.Error;
    // The six sample RFCs of MakeModuleFolder; README.md, rfc-index.xml and old/rfc5.txt must not
    // be counted.
    EXPECT_EQ(First.NewFiles.size(), 6u);
    EXPECT_TRUE(First.ChangedFiles.empty());
    EXPECT_EQ(First.Unchanged, 0u);
    EXPECT_EQ(Coming.size(), 6u);
    EXPECT_EQ(RfcFiles(Folder), RfcFiles(Module()));
    // Only the top folder's rfc*.txt: no README, no index of another form, no subfolder.
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"rfc1.txt", "rfc2119.txt", "rfc791.txt", "rfc8259.txt",
                                                       "rfc9110.txt", "rfc9112.txt"}));
    // The module's copy has 0755, so 0644 cannot have been carried over from the server; it comes
    // from the --chmod=F644 argument.
    EXPECT_EQ(std::filesystem::status(Folder + "/rfc791.txt").permissions(), std::filesystem::perms(0644));

    // The first run also set the modification times, so size and time agree and rsync's quick
    // check skips all six files.
    const TRsyncResult Second = Sync(Folder);
    ASSERT_TRUE(Second.Succeeded) << Second.Error;
    EXPECT_TRUE(Second.NewFiles.empty());
    EXPECT_TRUE(Second.ChangedFiles.empty());
    EXPECT_EQ(Second.Unchanged, 6u);
}

TEST_F(RsyncRun, ChangedFileComesAgainAndTheUsersOwnFilesStay)
{
    const std::string Folder = FRoot / "rfc";
    ASSERT_TRUE(Sync(Folder).Succeeded);
    // The three files are at risk in different ways. my-notes.txt does not match the include
    // pattern, while rfc99999.txt and rfc-index.txt do match it but are missing on the server,
    // which is where a deleting sync would remove them.
    WriteFile(Folder + "/my-notes.txt", "mine");
    WriteFile(Folder + "/rfc99999.txt", "my own draft");
    WriteFile(Folder + "/rfc-index.txt", "an index kept here");
    WriteFile(Module() + "/rfc1.txt", "RFC 1, corrected\n");
    // rsync skips a file whose size and time both agree, so the time is moved an hour ahead to
    // make the difference certain.
    std::filesystem::last_write_time(Module() + "/rfc1.txt", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    const TRsyncResult Result = Sync(Folder);
    ASSERT_TRUE(Result.Succeeded) << Result.Error;
    EXPECT_EQ(Result.ChangedFiles, std::vector<std::string>{"rfc1.txt"});
    // The module's six files less the changed one. The user's rfc99999.txt and rfc-index.txt are
    // not part of the count.
    EXPECT_EQ(Result.Unchanged, 5u);
    EXPECT_EQ(ReadFile(Folder + "/rfc1.txt"), "RFC 1, corrected\n");
    EXPECT_EQ(ReadFile(Folder + "/my-notes.txt"), "mine");
    EXPECT_EQ(ReadFile(Folder + "/rfc99999.txt"), "my own draft");
    EXPECT_EQ(ReadFile(Folder + "/rfc-index.txt"), "an index kept here");
}

TEST_F(RsyncRun, CancelledOrKilledSyncLeavesNoPartialFileAndTheNextCompletes)
{
    // A large RFC and a slow rsync (bandwidth limit through a wrapper), so that each sync is stopped midway.
    std::string Large;
    // 6u << 20 is 6291456 bytes. At the wrapper's limit of about 1000 KiB a second that takes some
    // six seconds, so a stop after 300 ms falls well inside the transfer. It also stays below the
    // --max-size argument.
    while (Large.size() < (6u << 20))
        Large += "Network Working Group                                          Test line " + std::to_string(Large.size()) + "\n";
    WriteFile(Module() + "/rfc99998.txt", Large);
    const std::string PidFile = FRoot / "rsync.pid";
    // exec replaces the shell with rsync in the same process, so the number written from $$ is
    // rsync's own.
    WriteFile(FRoot / "slow-rsync", "#!/bin/sh\necho $$ > '" + PidFile + "'\nexec rsync --bwlimit=1000 \"$@\"\n");
    std::filesystem::permissions(FRoot / "slow-rsync", std::filesystem::perms(0755));
    FProgram = FRoot / "slow-rsync";
    const std::string Folder = FRoot / "rfc";

    // Both rounds use the same Folder, so the killed run starts from what the cancelled one left
    // behind.
    for (const bool Kill : {false, true}) {
        SCOPED_TRACE(Kill ? "killed" : "cancelled");
        // A number left from the previous round would send the signal to the wrong process.
        std::filesystem::remove(PidFile);
        TRsyncOptions Options;
        Options.Program = FProgram;
        Options.Source = FDaemon->Source();
        Options.Directory = Folder;
        std::atomic<bool> Cancel{false};
        // Atomic because the callback sets it during the run while this thread polls it. Result is
        // a plain object and may be read only after the join.
        std::atomic<bool> LargeComing{false};
        TRsyncEvents Events;
        Events.OnFile = [&](const TRsyncFileLine& File) {
            if (File.Name == "rfc99998.txt")
                LargeComing = true;
        };
        TRsyncResult Result;
        std::thread Worker([&] { Result = RunRsync(Options, Events, Cancel); });
        // Ends the wait after 20 seconds if the large file is never announced, instead of polling
        // forever.
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!LargeComing && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Lets some bytes of the large file arrive, which the size check on the partial file
        // needs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (Kill) {
            // rsync and the process it forked (one generates, one receives) go at once.
            const pid_t Pid = std::stoi(ReadFile(PidFile));
            // The list of children is read before the kill, because it disappears with the parent
            // process.
            std::istringstream Children(ReadFile("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children"));
            ::kill(Pid, SIGKILL);
            for (pid_t Child; Children >> Child;)
                ::kill(Child, SIGKILL);
        } else
            Cancel = true;
        Worker.join();
        EXPECT_FALSE(Result.Succeeded);
        // A killed rsync is a failure, not a cancellation.
        EXPECT_EQ(Result.Cancelled, !Kill);
        // No rfc99998.txt until it is whole; every rfc*.txt there is whole.
        EXPECT_FALSE(std::filesystem::exists(Folder + "/rfc99998.txt"));
        for (const auto& [Name, Bytes] : RfcFiles(Folder)) {
            SCOPED_TRACE(Name);
            EXPECT_EQ(Bytes, ReadFile(Module() + "/" + Name));
        }
        // Checked only for the cancelled run: SIGKILL gives rsync no chance to move its unfinished
        // file into the partial folder.
        if (!Kill) {
            // The part that came waits in the hidden partial folder.
            ASSERT_TRUE(std::filesystem::exists(Folder + "/.rfcsync-partial/rfc99998.txt"));
            EXPECT_GT(std::filesystem::file_size(Folder + "/.rfcsync-partial/rfc99998.txt"), 0u);
        }
    }

    FProgram = "rsync";
    const TRsyncResult Next = Sync(Folder);
    ASSERT_TRUE(Next.Succeeded) << Next.Error;
    EXPECT_EQ(RfcFiles(Folder), RfcFiles(Module()));
    // Nothing hidden is left over but the (empty or gone) partial folder.
    for (const std::string& Name : Names(Folder)) {
        // rsync's temporary files start with a dot, like .rfc1.txt.AbCdEf, so one left by the
        // killed run would fail this check.
        SCOPED_TRACE(Name);
        EXPECT_TRUE(Name.rfind("rfc", 0) == 0 || Name == ".rfcsync-partial");
    }
}

TEST_F(RsyncRun, MissingRsyncNamesThePackage)
{
    // One program is given by path, the other by a bare name that has to be looked up.
    for (const char* Program : {"/nonexistent/rsync", "rsync-that-is-not-installed"}) {
        SCOPED_TRACE(Program);
        FProgram = Program;
        const TRsyncResult Result = Sync(FRoot / "rfc");
        EXPECT_FALSE(Result.Succeeded);
        EXPECT_EQ(Result.Error, MissingRsyncMessage(Program));
        // The line above compares with the same function that makes the message, so the wording is
        // checked separately.
        EXPECT_NE(Result.Error.find("install the package rsync"), std::string::npos);
    }
}

TEST_F(RsyncRun, ServerFailuresAreExplained)
{
    // Built by hand because Sync always uses the daemon's own source.
    TRsyncOptions Options;
    Options.Directory = FRoot / "rfc";
    const std::atomic<bool> Cancel{false};
    Options.Source = "rsync://127.0.0.1:" + std::to_string(FDaemon->Port()) + "/nomodule";
    TRsyncResult Result = RunRsync(Options, {}, Cancel);
    EXPECT_EQ(Result.Error, "The server 127.0.0.1 has no module \"" + Options.Source + "\"");
    // A port where nothing listens: the daemon ended.
    const int Port = FDaemon->Port();
    // The port is read before this, as FDaemon is null afterwards.
    FDaemon.reset();
    Options.Source = "rsync://127.0.0.1:" + std::to_string(Port) + "/rfcs";
    Result = RunRsync(Options, {}, Cancel);
    EXPECT_EQ(Result.Error, "127.0.0.1 refuses the connection (no rsync server there)");
    // A file where the folder should be.
    WriteFile(FRoot / "file", "x");
    Options.Directory = FRoot / "file";
    // Source still names the ended daemon, so the folder problem has to be reported ahead of the
    // refused connection.
    Result = RunRsync(Options, {}, Cancel);
    EXPECT_FALSE(Result.Succeeded);
    EXPECT_NE(Result.Error.find("cannot be used"), std::string::npos) << Result.Error;
}
