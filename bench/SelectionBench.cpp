// Scanning a directory of 9,000 RFC files into the catalogue, loading the
// title cache, and refiltering the catalogue as the user types. The pairs
// compared (the first scan and its floor, the refilter and the line-by-line
// rule) run interleaved, repetition by repetition: compare their medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench/SelectionBenchData.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/RFCDirScanner.h"
#include "selection/WordsFilter.h"
#include "xml/BinXml.h"
#include "xml/XmlNodes.h"

namespace {

using namespace SelectionBench;

std::vector<std::string> ListTxt()
{
    std::vector<std::string> Names;
    for (const auto& Item : std::filesystem::directory_iterator(RFCDirectory()))
        if (Item.path().extension() == ".txt")
            Names.push_back(Item.path().string());
    return Names;
}

// Writes the cache file of the generated directory unless it is there.
void EnsureCache()
{
    if (!std::filesystem::exists(CachePath())) {
        ResetRFCDirCatalogue();
        GetRFCDirCatalogue(RFCDirectory());
    }
}

// The floor: open every file, read its first 8 KiB, close it.
void BM_FloorOpenRead8KiB(benchmark::State& State)
{
    const std::vector<std::string> Files = ListTxt();
    char Buffer[8192];
    for (auto _ : State) {
        size_t Total = 0;
        for (const std::string& File : Files) {
            const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
            ::close(Fd);
            Total += static_cast<size_t>(N > 0 ? N : 0);
        }
        benchmark::DoNotOptimize(Total);
    }
    State.counters["files"] = static_cast<double>(Files.size());
}
BENCHMARK(BM_FloorOpenRead8KiB)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// The first scan of the directory, which also writes the cache file.
void BM_FirstScanWritingCache(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        std::filesystem::remove(CachePath());
        ResetRFCDirCatalogue();
        State.ResumeTiming();
        benchmark::DoNotOptimize(GetRFCDirCatalogue(RFCDirectory()).GetCount());
    }
    State.counters["cache_bytes"] = static_cast<double>(std::filesystem::file_size(CachePath()));
}
BENCHMARK(BM_FirstScanWritingCache)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// The share of the first scan that writes the cache file (built as a
// document, written beside it and put in place once on the disk).
void BM_WriteCacheOnly(benchmark::State& State)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(RFCDirectory());
    const std::string Path = RFCDirectory() + "/../written-cache.xml";
    for (auto _ : State)
        WriteRFCDirCache(Path, Catalogue);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_WriteCacheOnly)->Unit(benchmark::kMillisecond);

// A later program run: the catalogue comes from the cache file, checked
// against the directory's listing.
void BM_CacheLoad(benchmark::State& State)
{
    EnsureCache();
    for (auto _ : State) {
        State.PauseTiming();
        ResetRFCDirCatalogue();
        State.ResumeTiming();
        benchmark::DoNotOptimize(GetRFCDirCatalogue(RFCDirectory()).GetCount());
    }
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

// A new use of a catalogue kept in memory (the Select RFC dialog opening
// again): the directory listed and compared with the catalogue's names.
void BM_UpdateKeptCatalogue(benchmark::State& State)
{
    EnsureCache();
    GetRFCDirCatalogue(RFCDirectory());
    for (auto _ : State)
        benchmark::DoNotOptimize(UpdateRFCDirCatalogue(RFCDirectory()).GetCount());
}
BENCHMARK(BM_UpdateKeptCatalogue)->Unit(benchmark::kMillisecond);

// A cache of another shape than the one written, read as a document: the
// same entries with the node strings stored as UTF-16, in a directory that
// holds only the cache.
void BM_CacheLoadAsDocument(benchmark::State& State)
{
    EnsureCache();
    // The same files (hard links), so that the cache's names agree with the
    // listing.
    const std::string Directory = RFCDirectory() + "-as-document";
    if (!std::filesystem::exists(Directory)) {
        std::filesystem::create_directories(Directory);
        for (const std::string& File : ListTxt())
            std::filesystem::create_hard_link(File, Directory + "/" + std::filesystem::path(File).filename().string());
    }
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    Document->SaveBinary(Directory + "/" + CRFCDirCacheFileName, CBinXmlWideNodeStrings);
    size_t Count = 0;
    for (auto _ : State) {
        State.PauseTiming();
        ResetRFCDirCatalogue();
        State.ResumeTiming();
        Count = GetRFCDirCatalogue(Directory).GetCount();
        benchmark::DoNotOptimize(Count);
    }
    State.counters["files"] = static_cast<double>(Count);
}
BENCHMARK(BM_CacheLoadAsDocument)->Unit(benchmark::kMillisecond);

// The same as a new program run meets it: each load in a new run of this
// program (started with CLoadOnce), whose memory is all new to it.
constexpr const char* CLoadOnce = "--load-cache-once";

void BM_CacheLoadNewProcess(benchmark::State& State)
{
    EnsureCache();
    const std::string Command = "/proc/" + std::to_string(::getpid()) + "/exe " + CLoadOnce;
    for (auto _ : State) {
        FILE* Pipe = ::popen(Command.c_str(), "r");
        double Seconds = -1;
        const bool Read = Pipe != nullptr && std::fscanf(Pipe, "%lf", &Seconds) == 1;
        const int Status = Pipe != nullptr ? ::pclose(Pipe) : -1;
        if (!Read || Seconds < 0 || Status != 0) {
            State.SkipWithError("the loading run failed");
            break;
        }
        State.SetIterationTime(Seconds);
    }
}
BENCHMARK(BM_CacheLoadNewProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// The head lines of one file of State.range(0) bytes without a line feed:
// the reader must stop after a bounded number of bytes.
void BM_HeadLinesWithoutLineFeeds(benchmark::State& State)
{
    const std::string Path = std::string(LEXTANT_BENCH_WORK_DIR) + "/no-line-feeds.txt";
    {
        std::FILE* Out = std::fopen(Path.c_str(), "wb");
        const std::string Block(1 << 20, 'x');
        for (int64_t I = 0; I < State.range(0) >> 20; ++I)
            std::fwrite(Block.data(), 1, Block.size(), Out);
        std::fclose(Out);
    }
    for (auto _ : State) {
        TRFCDirCatalogue Catalogue;
        Catalogue.AddEntry("no-line-feeds.txt");
        ReadHeadLines(Path, Catalogue);
        benchmark::DoNotOptimize(Catalogue.GetHeadText(0).size());
    }
    std::filesystem::remove(Path);
}
BENCHMARK(BM_HeadLinesWithoutLineFeeds)->Arg(16 << 20)->Arg(64 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

// Refiltering the whole catalogue for one filter text, as every keystroke does.
void BM_Refilter(benchmark::State& State, const char* Text)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(RFCDirectory());
    size_t Rows = 0;
    for (auto _ : State) {
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        Rows = Catalogue.FindAccepted(Filter).size();
        benchmark::DoNotOptimize(Rows);
    }
    State.counters["rows"] = static_cast<double>(Rows);
}
BENCHMARK_CAPTURE(BM_Refilter, http, "http")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Refilter, mime, "mime")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refilter, tls_1_3, "tls 1.3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refilter, ipv6_address, "ipv6 address")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refilter, zzz, "zzz")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// The same by the plain rule: every entry's head lines in order, each
// upper-cased and tested by Accepts (the reference the fast search matches).
void BM_RefilterLineByLine(benchmark::State& State, const char* Text)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(RFCDirectory());
    size_t Rows = 0;
    for (auto _ : State) {
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        Rows = 0;
        for (size_t E = 0; E < Catalogue.GetCount(); ++E)
            for (size_t L = 0; L < Catalogue.GetHeadLineCount(E); ++L)
                if (Filter.Accepts(Catalogue.GetHeadLine(E, L))) {
                    ++Rows;
                    break;
                }
        benchmark::DoNotOptimize(Rows);
    }
    State.counters["rows"] = static_cast<double>(Rows);
}
BENCHMARK_CAPTURE(BM_RefilterLineByLine, http, "http")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RefilterLineByLine, zzz, "zzz")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == CLoadOnce) {
        const auto Start = std::chrono::steady_clock::now();
        const size_t Count = GetRFCDirCatalogue(RFCDirectory()).GetCount();
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        std::printf("%.9f %zu\n", Seconds, Count);
        return Count != 0 ? 0 : 1;
    }
    // The repetitions of the benchmarks compared in pairs (the scan and its
    // floor, the refilter and the line-by-line rule) run interleaved, each
    // in fresh state; compare their medians.
    std::vector<char*> Args(argv, argv + argc);
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    Args.insert(Args.begin() + 1, Interleave.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    if (benchmark::ReportUnrecognizedArguments(Count, Args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
