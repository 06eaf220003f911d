// Reading the whole RFC index (about 1.7 MB): read and parse against only
// reading the file (goal: parsing adds under 20 ms), and a second look-up of
// the same folder through the cache (only the file's size and time checked).
// The two first runs are interleaved, repetition by repetition.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndex.h"
#include "rfcindex/RFCIndexFiles.h"

namespace {

const std::string CIndexPath = LEXTANT_RFC_INDEX_FILE;

void BM_ReadIndexFile(benchmark::State& State)
{
    if (!std::filesystem::exists(CIndexPath)) {
        State.SkipWithError(("no index file at " + CIndexPath).c_str());
        return;
    }
    for (auto _ : State) {
        const std::string Bytes = ReadFileBytes(CIndexPath);
        benchmark::DoNotOptimize(Bytes.data());
    }
}

void BM_ReadAndParseIndex(benchmark::State& State)
{
    if (!std::filesystem::exists(CIndexPath)) {
        State.SkipWithError(("no index file at " + CIndexPath).c_str());
        return;
    }
    size_t Entries = 0;
    for (auto _ : State) {
        const TRFCIndex Index = TRFCIndex::Parse(ReadFileBytes(CIndexPath));
        Entries = Index.Size();
        benchmark::DoNotOptimize(Index.Entries().data());
    }
    State.counters["entries"] = static_cast<double>(Entries);
}

void BM_CachedIndexLookUp(benchmark::State& State)
{
    const std::string Folder = std::filesystem::path(CIndexPath).parent_path().string();
    TRFCIndexCache Cache;
    if (Cache.Get(Folder) == nullptr) {
        State.SkipWithError(("no index in " + Folder).c_str());
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(Cache.Get(Folder).get());
    State.counters["parses"] = static_cast<double>(Cache.ParseCount());
}

BENCHMARK(BM_ReadIndexFile)->Unit(benchmark::kMillisecond)->Repetitions(6)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadAndParseIndex)->Unit(benchmark::kMillisecond)->Repetitions(6)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CachedIndexLookUp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Repetitions of the benchmarks run interleaved unless told otherwise.
    std::vector<char*> Args(argv, argv + argc);
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    Args.insert(Args.begin() + 1, Interleave.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
