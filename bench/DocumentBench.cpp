// Time to open the largest RFC of the RFC folder: reading, normalising and
// building the contents, against only reading the file and splitting it into
// lines. Prints the ratio of the two (goal: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "platform/TextFiles.h"

namespace {

std::string LargestRfc()
{
    std::string Name;
    std::uintmax_t Largest = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_RFC_DIR)) {
        if (Entry.path().extension() != ".txt" || !Entry.is_regular_file())
            continue;
        if (Entry.file_size() > Largest) {
            Largest = Entry.file_size();
            Name = Entry.path().string();
        }
    }
    return Name;
}

const std::string& File()
{
    static const std::string Name = LargestRfc();
    return Name;
}

void BM_ReadAndSplit(benchmark::State& State)
{
    size_t Lines = 0;
    for (auto _ : State) {
        const std::vector<std::string> Split = SplitTextLines(ReadFileBytes(File()));
        Lines = Split.size();
        benchmark::DoNotOptimize(Split.data());
    }
    State.counters["lines"] = static_cast<double>(Lines);
}

void BM_ReadNormaliseContents(benchmark::State& State)
{
    size_t Lines = 0;
    size_t Nodes = 0;
    for (auto _ : State) {
        TDocumentLines Document;
        Document.LoadFromFile(File());
        NormaliseDocument(Document);
        TMemoryContentsTree Tree;
        TMemoryContentsView View;
        BuildContents(Document, Tree, View);
        Lines = Document.GetCount();
        Nodes = Tree.GetNodeCount();
        benchmark::DoNotOptimize(Nodes);
    }
    State.counters["lines"] = static_cast<double>(Lines);
    State.counters["nodes"] = static_cast<double>(Nodes);
}

// Repeated, and compared by their medians: one run is easily off by a fifth on a busy machine.
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadNormaliseContents)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(7)->DisplayAggregatesOnly(true);

// Shows the usual table and keeps each benchmark's times per iteration, one
// per repetition, for the median.
class TRatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (R.error_occurred)
                continue;
            if (R.run_type == Run::RT_Iteration)
                FTimes[R.run_name.function_name].push_back(R.GetAdjustedRealTime());
            else if (R.aggregate_name == "median")
                FMedians[R.run_name.function_name] = R.GetAdjustedRealTime();
        }
    }

    // The median time of a benchmark, 0 when it did not run.
    double Median(const std::string& Name) const
    {
        if (const auto Given = FMedians.find(Name); Given != FMedians.end())
            return Given->second;
        const auto Found = FTimes.find(Name);
        if (Found == FTimes.end() || Found->second.empty())
            return 0;
        std::vector<double> Times = Found->second;
        std::sort(Times.begin(), Times.end());
        const size_t N = Times.size();
        return N % 2 ? Times[N / 2] : (Times[N / 2 - 1] + Times[N / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> FTimes;
    std::map<std::string, double> FMedians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (File().empty()) {
        std::fprintf(stderr, "bench_document: no *.txt file in %s\n", LEXTANT_RFC_DIR);
        return 1;
    }
    std::printf("file %s (%ju bytes)\n", File().c_str(), std::filesystem::file_size(File()));
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Base = Reporter.Median("BM_ReadAndSplit");
    const double Full = Reporter.Median("BM_ReadNormaliseContents");
    if (Base > 0 && Full > 0)
        std::printf("ratio read+normalise+contents / read+split: %.2f (goal: at most 2.00)\n", Full / Base);
    benchmark::Shutdown();
    return 0;
}
