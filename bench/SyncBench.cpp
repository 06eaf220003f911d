// bench_sync: an up-to-date folder synced by rfcsync (rsync, then the index
// and the errata file by conditional requests) against rsync alone with the
// same arguments, from the same local rsync daemon, in interleaved rounds.
// The goal: rfcsync's median is at most rsync's plus 500 ms.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "bench/BenchTiming.h"
#include "sync/RsyncCommands.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalRsyncDaemon.h"

namespace {

// The RFC Editor's collection holds about this many RFC files.
constexpr int CFileCount = 9800;
constexpr int CRounds = 9;
constexpr double CAllowanceMs = 500.0;

// Runs Program with Arguments, its output thrown away; its exit status.
int Run(const std::string& Program, const std::vector<std::string>& Arguments)
{
    // posix_spawnp takes its argument array as char* const[], hence the casts. The pointers borrow
    // the text of Program and Arguments, so both must stay unchanged until the process is started.
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    // The array ends at a null pointer, as there is no separate count.
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Descriptors 1 and 2 are redirected in the child only; this program's own output still
    // reaches the terminal for the report.
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = -1;
    // A name without a slash, such as "rsync", is looked up in PATH. A failure comes back as the
    // return value, and Pid is then no process to wait for.
    const int Started = ::posix_spawnp(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Started != 0)
        return -1;
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    // A process ended by a signal gives -1. An exit status lies in 0 to 255, so -1 can't be
    // mistaken for one, and a caller need only compare with 0.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

void WriteFile(const std::filesystem::path& Path, const std::string& Bytes)
{
    FILE* Out = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
    std::fclose(Out);
}

std::string ReadFile(const std::string& Path)
{
    std::string Bytes;
    FILE* In = std::fopen(Path.c_str(), "rb");
    char Buffer[65536];
    size_t N;
    // A file that can't be opened gives an empty string, just as an empty file does.
    while (In != nullptr && (N = std::fread(Buffer, 1, sizeof Buffer, In)) > 0)
        Bytes.append(Buffer, N);
    if (In != nullptr)
        std::fclose(In);
    return Bytes;
}

} // namespace

int main()
{
    const std::filesystem::path Work = std::filesystem::path(LEXTANT_BENCH_WORK_DIR) / "sync-bench";
    // A run whose first syncs fail returns without removing its folders, so they are cleared here,
    // before the module is generated.
    std::filesystem::remove_all(Work);
    for (const char* Folder : {"module", "daemon", "rfcsync", "rsync"})
        std::filesystem::create_directories(Work / Folder);
    // RFC-shaped files of a few kilobytes each.
    for (int I = 1; I <= CFileCount; ++I) {
        std::string Text = "Network Working Group                                    Request for Comments: " +
                           std::to_string(I) + "\n\n";
        // The length varies from 40 to 119 lines: file 79 gets 40 + 79 = 119, file 80 gets 40 + 0
        // = 40.
        for (int Line = 0; Line < 40 + I % 80; ++Line)
            Text += "   Line " + std::to_string(Line) + " of a generated RFC, long enough to look like one.\n";
        WriteFile(Work / "module" / ("rfc" + std::to_string(I) + ".txt"), Text);
    }
    const TLocalRsyncDaemon Daemon((Work / "module").string(), (Work / "daemon").string());
    TLocalHttpServer Server;
    THttpAnswer Index;
    Index.Body = ReadFile(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt");
    // The quotes are part of an entity tag in HTTP. The tag stays the same through all rounds, so
    // a conditional request can match it.
    Index.ETag = "\"index\"";
    Server.Set("/rfc-index.txt", Index);
    THttpAnswer Errata;
    Errata.Body = ReadFile(std::string(LEXTANT_TEST_DATA) + "/sync/errata.json");
    Errata.ETag = "\"errata\"";
    Server.Set("/errata.json", Errata);

    // Each program has its own target folder, so neither finds its work already done by the other.
    const std::vector<std::string> RfcSync = {"--source", Daemon.Source(), "--site", Server.Url(), (Work / "rfcsync").string()};
    TRsyncOptions Options;
    Options.Source = Daemon.Source();
    Options.Directory = (Work / "rsync").string();
    const std::vector<std::string> Rsync = RsyncArguments(Options);
    // Both folders up to date first.
    if (Run(RFCSYNC_PROGRAM, RfcSync) != 0 || Run("rsync", Rsync) != 0) {
        std::fprintf(stderr, "bench_sync: the first syncs failed\n");
        return 1;
    }

    std::vector<double> RsyncTimes;
    std::vector<double> RfcSyncTimes;
    for (int Round = 0; Round < CRounds; ++Round) {
        // The order turns round every other round.
        const auto TimeRsync = [&] { RsyncTimes.push_back(MillisecondsOf([&] { Run("rsync", Rsync); })); };
        // The time covers the whole of Run, from the start of the process to its exit, so both
        // sides carry the same cost of starting one.
        const auto TimeRfcSync = [&] { RfcSyncTimes.push_back(MillisecondsOf([&] { Run(RFCSYNC_PROGRAM, RfcSync); })); };
        // Even rounds start with rsync: 5 of the 9, against 4 that start with rfcsync.
        if (Round % 2 == 0) {
            TimeRsync();
            TimeRfcSync();
        } else {
            TimeRfcSync();
            TimeRsync();
        }
    }
    // The medians are taken for each side on its own, and then subtracted; they may come from
    // different rounds.
    const double RsyncMs = Median(RsyncTimes);
    const double RfcSyncMs = Median(RfcSyncTimes);
    std::printf("up-to-date folder of %d RFC files, %d interleaved rounds, medians:\n", CFileCount, CRounds);
    std::printf("  rsync alone                 %8.1f ms\n", RsyncMs);
    std::printf("  rfcsync (+ index, errata) %8.1f ms\n", RfcSyncMs);
    // Medians of 300 and 720 ms differ by 420 ms and meet the goal, as would exactly 500 ms.
    std::printf("  difference                  %8.1f ms (goal: at most %.0f ms) %s\n", RfcSyncMs - RsyncMs, CAllowanceMs,
                RfcSyncMs - RsyncMs <= CAllowanceMs ? "met" : "MISSED");
    std::filesystem::remove_all(Work);
    // A missed goal shows only in the printed text; the exit status is still 0.
    return 0;
}
