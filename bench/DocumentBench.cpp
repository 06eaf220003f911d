// Time to open the largest RFC of the RFC folder: reading, normalising and
// building the contents, against only reading the file and splitting it into
// lines. Prints the ratio of the two (goal: at most 2). Also times the
// normalisation of generated documents of growing size and the contents of
// documents with many sibling headings, each fitted to O(N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/RfcBenchFiles.h"
#include "document/AllHeadings.h"
#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "platform/TextFiles.h"

namespace {

// Only reading the file and splitting it into lines; returns the line count.
size_t ReadAndSplit()
{
    const std::vector<std::string> Split = SplitTextLines(ReadFileBytes(LargestRfcFile()));
    benchmark::DoNotOptimize(Split.data());
    return Split.size();
}

struct TOpened {
    size_t Lines = 0;
    size_t Nodes = 0;
};

// What opening a document does without the GUI: read, normalise, build the contents.
TOpened ReadNormaliseContents()
{
    TDocumentLines Document;
    Document.LoadFromFile(LargestRfcFile());
    NormaliseDocument(Document);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Document, Tree, View);
    benchmark::DoNotOptimize(View.Emphasised().data());
    return {Document.GetCount(), Tree.GetNodeCount()};
}

void BM_ReadAndSplit(benchmark::State& State)
{
    size_t Lines = 0;
    for (auto _ : State)
        Lines = ReadAndSplit();
    State.counters["lines"] = static_cast<double>(Lines);
}

void BM_ReadNormaliseContents(benchmark::State& State)
{
    TOpened Opened;
    for (auto _ : State)
        Opened = ReadNormaliseContents();
    State.counters["lines"] = static_cast<double>(Opened.Lines);
    State.counters["nodes"] = static_cast<double>(Opened.Nodes);
}

BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadNormaliseContents)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5)->DisplayAggregatesOnly(true);

// A document of about Count lines made of pages that exercise every walk:
// filler runs, footers, form feeds with and without text, short headers and
// header-length runs of page text, long blank runs and form feeds in a row.
std::vector<std::string> GeneratedPages(size_t Count)
{
    const std::vector<std::string> Page = {
        "   Text of a paragraph that runs on for a while,", "   and ends here.", "", "", "", "", "",
        "Author                                                        [Page 1]", "\f",
        "RFC 9999                  Generated Pages                  April 2026", "", "   One line.", "",
        "   Page text", "\f   right after a form feed", "   that is", "   four lines long.", "", "", "",
        "\f", "\f", "", "Heading", "", "1.2.  Section", "", "   Body text.", "",
    };
    std::vector<std::string> Lines;
    Lines.reserve(Count + Page.size());
    while (Lines.size() < Count)
        Lines.insert(Lines.end(), Page.begin(), Page.end());
    return Lines;
}

// Normalising a generated document of State.range(0) lines; the fitted
// complexity shows whether both passes stay linear.
void BM_NormaliseGenerated(benchmark::State& State)
{
    const std::vector<std::string> Source = GeneratedPages(static_cast<size_t>(State.range(0)));
    TDocumentLines Document;
    for (auto _ : State) {
        State.PauseTiming();
        Document.Assign(Source);
        State.ResumeTiming();
        NormaliseDocument(Document);
        benchmark::DoNotOptimize(Document.GetCount());
    }
    State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_NormaliseGenerated)->Unit(benchmark::kMillisecond)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

// Building the contents of a generated document of State.range(0) top-level
// headings ("1 x", "2 x", ...), each between blank lines: every heading adds a
// sibling, so a search of the siblings would make this quadratic.
void BM_BuildContentsSiblings(benchmark::State& State)
{
    std::vector<std::string> Lines;
    for (int64_t I = 1; I <= State.range(0); ++I) {
        Lines.emplace_back();
        Lines.push_back(std::to_string(I) + " x");
    }
    Lines.emplace_back();
    Lines.emplace_back("end");
    TDocumentLines Document;
    Document.Assign(std::move(Lines));
    for (auto _ : State) {
        TMemoryContentsTree Tree;
        TMemoryContentsView View;
        BuildContents(Document, Tree, View);
        benchmark::DoNotOptimize(Tree.GetNodeCount());
    }
    State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_BuildContentsSiblings)->Unit(benchmark::kMillisecond)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);

// The two runs alternated, so that a busy machine slows both alike; the
// ratio is that of the medians.
void PrintPairedRatio()
{
    constexpr int CRounds = 101;
    std::vector<double> Base;
    std::vector<double> Full;
    for (int Round = 0; Round < CRounds; ++Round) {
        Base.push_back(MillisecondsOf(ReadAndSplit));
        Full.push_back(MillisecondsOf(ReadNormaliseContents));
    }
    const double BaseMedian = Median(Base);
    const double FullMedian = Median(Full);
    std::printf("read+split: %.2f ms, read+normalise+contents: %.2f ms (medians of %d alternated runs)\n",
                BaseMedian, FullMedian, CRounds);
    std::printf("ratio read+normalise+contents / read+split: %.2f (goal: at most 2.00)\n", FullMedian / BaseMedian);
}

// The normalised lines of the largest RFC, read once.
const TDocumentLines& LargestNormalised()
{
    static TDocumentLines Document;
    if (Document.IsEmpty()) {
        Document.LoadFromFile(LargestRfcFile());
        NormaliseDocument(Document);
    }
    return Document;
}

// Building the contents of the largest RFC by Mode's rules; returns the node count.
size_t BuildLargestContents(TContentsMode Mode)
{
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(LargestNormalised(), Tree, View, Mode);
    benchmark::DoNotOptimize(View.Emphasised().data());
    return Tree.GetNodeCount();
}

// Building the contents with every heading against the numbered sections
// alone, alternated; the ratio of the medians (goal: at most 1.10).
void PrintAllHeadingsRatio()
{
    constexpr int CRounds = 201;
    std::vector<double> Sections;
    std::vector<double> All;
    size_t SectionNodes = 0;
    size_t AllNodes = 0;
    for (int Round = 0; Round < CRounds; ++Round) {
        Sections.push_back(MillisecondsOf([&] { SectionNodes = BuildLargestContents(TContentsMode::cmSections); }));
        All.push_back(MillisecondsOf([&] { AllNodes = BuildLargestContents(TContentsMode::cmAllHeadings); }));
    }
    const double SectionsMedian = Median(Sections);
    const double AllMedian = Median(All);
    std::printf("contents, sections: %.3f ms (%zu nodes), all headings: %.3f ms (%zu nodes) (medians of %d alternated runs)\n",
                SectionsMedian, SectionNodes, AllMedian, AllNodes, CRounds);
    std::printf("ratio all headings / sections: %.2f (goal: at most 1.10)\n", AllMedian / SectionsMedian);
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process: otherwise the allocator hands the
    // buffers back to the system after some iterations and not after others,
    // and the page faults of getting them again decide the figures.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (LargestRfcFile().empty()) {
        std::fprintf(stderr, "bench_document: no *.txt file in %s\n", LEXTANT_SAMPLE_RFCS);
        return 1;
    }
    std::printf("file %s (%ju bytes)\n", LargestRfcFile().c_str(), std::filesystem::file_size(LargestRfcFile()));
    benchmark::RunSpecifiedBenchmarks();
    PrintPairedRatio();
    PrintAllHeadingsRatio();
    benchmark::Shutdown();
    return 0;
}
