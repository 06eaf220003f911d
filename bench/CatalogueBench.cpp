// bench_catalogue: the catalogue of an RFC folder (the generated 1x and 10x
// collections, or --dir DIR) against its floor, warm in the page cache:
// opening every *.txt file and reading its first 8 KiB on one thread. Per
// round, in turn (the order turned round every other round): the floor, the
// first scan without a title cache (which also writes the cache), and the
// catalogue read from the cache by a new process (the time of the load in
// that process, and its peak memory). Prints the medians and the ratios to
// the floor, whose goals are at most 2 for the first scan and at most 0.5
// for the cached load.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/RfcCollection.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/RFCDirScanner.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CLoadOnce = "--load-cache-once";
constexpr const char* CScanOnce = "--scan-once";

double FloorMs(const std::string& Directory, const std::vector<std::string>& Names)
{
    static char Buffer[8192];
    size_t Total = 0;
    const double Ms = MillisecondsOf([&] {
        for (const std::string& Name : Names) {
            const int Fd = ::open((Directory + "/" + Name).c_str(), O_RDONLY | O_CLOEXEC);
            if (Fd < 0)
                continue;
            const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
            ::close(Fd);
            Total += static_cast<size_t>(N > 0 ? N : 0);
        }
    });
    if (Total == 0)
        std::printf("  (the floor read nothing)\n");
    return Ms;
}

double FirstScanMs(const std::string& Directory)
{
    std::error_code Ignored;
    fs::remove(FolderRFCDirCachePath(Directory), Ignored);
    ResetRFCDirCatalogue();
    return MillisecondsOf([&] { GetRFCDirCatalogue(Directory); });
}

// The load in a new process: its own time and its peak memory in MB.
bool CachedLoad(const std::string& Self, const std::string& Directory, double& Ms, double& PeakMb)
{
    const std::string Command = Self + " " + CLoadOnce + " '" + Directory + "'";
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (Pipe == nullptr)
        return false;
    const bool Read = std::fscanf(Pipe, "%lf %lf", &Ms, &PeakMb) == 2;
    return ::pclose(Pipe) == 0 && Read;
}

int LoadOnce(const std::string& Directory)
{
    const auto Start = std::chrono::steady_clock::now();
    const size_t Count = GetRFCDirCatalogue(Directory).GetCount();
    const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    std::printf("%.4f %.1f %zu\n", Ms, static_cast<double>(Usage.ru_maxrss) / 1024.0, Count);
    return Count != 0 ? 0 : 1;
}

// The first scan in this process (the cache deleted first): its time and
// the process's peak memory, for a profiler.
int ScanOnce(const std::string& Directory)
{
    const double Ms = FirstScanMs(Directory);
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    std::printf("%.4f %.1f %zu\n", Ms, static_cast<double>(Usage.ru_maxrss) / 1024.0,
                GetRFCDirCatalogue(Directory).GetCount());
    return 0;
}

double Ratio(const std::vector<double>& A, const std::vector<double>& B)
{
    std::vector<double> R;
    for (size_t I = 0; I < A.size() && I < B.size(); ++I)
        R.push_back(A[I] / B[I]);
    return Median(R);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == CLoadOnce)
        return LoadOnce(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == CScanOnce)
        return ScanOnce(argv[2]);
    const std::string Self = fs::read_symlink("/proc/self/exe").string();
    for (const RfcCollection::TFolder& Folder : RfcCollection::FoldersFromArguments(argc, argv)) {
        const std::vector<std::string> Names = ListRFCDirNames(Folder.Path);
        const int Rounds = Names.size() > 50000 ? 5 : 9;
        std::vector<double> Floor, Scan, Cached, Peak;
        // One run of each first, so that every file is in the page cache.
        FloorMs(Folder.Path, Names);
        FirstScanMs(Folder.Path);
        bool Failed = false;
        for (int Round = 0; Round < Rounds && !Failed; ++Round) {
            std::vector<std::function<void()>> Steps = {
                [&] { Floor.push_back(FloorMs(Folder.Path, Names)); },
                [&] { Scan.push_back(FirstScanMs(Folder.Path)); },
                [&] {
                    double Ms = 0, Mb = 0;
                    Failed = !CachedLoad(Self, Folder.Path, Ms, Mb);
                    Cached.push_back(Ms);
                    Peak.push_back(Mb);
                },
            };
            if (Round % 2 != 0)
                std::reverse(Steps.begin(), Steps.end());
            for (const auto& Step : Steps)
                Step();
        }
        ResetRFCDirCatalogue();
        if (Failed) {
            std::printf("folder %s: the loading process failed\n", Folder.Label.c_str());
            continue;
        }
        std::printf("folder %s, %zu files, %d rounds:\n", Folder.Label.c_str(), Names.size(), Rounds);
        std::printf("  floor (open and read 8 KiB, one thread)  %8.1f ms\n", Median(Floor));
        std::printf("  first scan without a cache               %8.1f ms   ratio to the floor %.2f (goal <= 2)\n",
                    Median(Scan), Ratio(Scan, Floor));
        std::printf("  cached catalogue, new process            %8.1f ms   ratio to the floor %.2f (goal <= 0.5), "
                    "peak %.0f MB\n",
                    Median(Cached), Ratio(Cached, Floor), Median(Peak));
        std::fflush(stdout);
    }
    return 0;
}
