// Binary XML against XML text on a document of the title cache's shape
// (9,000 "file" elements, each with a name attribute and 12 head lines of
// text joined by CR LF, built as the catalogue builds it): SaveBinary and
// Load of the binary file, Save and Load of the text file, pugixml's parse of
// the same text from the file and from memory. The string forms (GetBinaryXml,
// LoadXml) show the cost without the file system. A load is timed without
// freeing the tree it built (done with the timer paused), for ours and for
// pugixml alike. Prints MB/s, and the ratios that matter (binary load against
// our text load and against pugixml) from the three file loads measured in
// turn.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

constexpr int CCatalogueFiles = 9000;
constexpr int CHeadLines = 12;

const std::string& WorkDir()
{
    static const std::string Dir = LEXTANT_BENCH_WORK_DIR;
    return Dir;
}
const std::string& BinaryFile()
{
    static const std::string Name = WorkDir() + "/bench-xml-binary-catalogue.bin";
    return Name;
}
const std::string& TextFile()
{
    static const std::string Name = WorkDir() + "/bench-xml-binary-catalogue.xml";
    return Name;
}

// Head lines like those of real RFCs, different for every file.
std::vector<std::string> HeadLines(int File)
{
    const std::string N = std::to_string(File);
    std::vector<std::string> Lines = {
        "Network Working Group                                          J. Author",
        "Request for Comments: " + N + "                                      Example Corp.",
        "Obsoletes: " + std::to_string(File / 2 + 1) + "                                                  March 1999",
        "Category: Standards Track",
    };
    while (static_cast<int>(Lines.size()) < CHeadLines - 1)
        Lines.push_back("   Line " + std::to_string(Lines.size()) + " of the head of this memo: status & <notes>");
    Lines.push_back("          The Protocol Number " + N + " (Revised)");
    return Lines;
}

IXmlDocument MakeCatalogueDocument()
{
    const IXmlDocument Document = CreateXmlDocument("RFCCache");
    const IXmlElement Root = Document->GetDocumentElement();
    std::string Text;
    for (int F = 1; F <= CCatalogueFiles; ++F) {
        const IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", "rfc" + std::to_string(F) + ".txt");
        Text.clear();
        for (const std::string& Line : HeadLines(F))
            Text.append(Line).append("\r\n");
        File->SetText(Text);
    }
    return Document;
}

const IXmlDocument& Catalogue()
{
    static const IXmlDocument Document = MakeCatalogueDocument();
    return Document;
}

std::string ReadFile(const std::string& Name)
{
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Both files, written once before the load benchmarks run.
void PrepareFiles()
{
    static const bool Done = [] {
        Catalogue()->SaveBinary(BinaryFile(), 0);
        Catalogue()->Save(TextFile());
        return true;
    }();
    (void)Done;
}

const std::string& BinaryData()
{
    PrepareFiles();
    static const std::string Data = ReadFile(BinaryFile());
    return Data;
}

const std::string& TextData()
{
    PrepareFiles();
    static const std::string Data = ReadFile(TextFile());
    return Data;
}

IXmlDocument NewEmptyDocument() { return CreateXmlDocument(); }

// Runs Load on a new empty document per iteration; the document is released
// with the timer paused.
template <class F> void TimeLoads(benchmark::State& State, F Load)
{
    for (auto _ : State) {
        IXmlDocument Document = NewEmptyDocument();
        Load(*Document);
        benchmark::DoNotOptimize(Document.Get());
        State.PauseTiming();
        Document = nullptr;
        State.ResumeTiming();
    }
}

template <class F> void TimePugiParses(benchmark::State& State, F Parse)
{
    std::optional<pugi::xml_document> Document;
    for (auto _ : State) {
        Document.emplace();
        if (!Parse(*Document))
            State.SkipWithError("pugixml parse failed");
        benchmark::DoNotOptimize(&*Document);
        State.PauseTiming();
        Document.reset();
        State.ResumeTiming();
    }
}

void SaveBinaryFile(benchmark::State& State)
{
    for (auto _ : State)
        Catalogue()->SaveBinary(BinaryFile(), 0);
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BinaryData().size()));
}

void SaveBinaryString(benchmark::State& State)
{
    size_t Size = 0;
    for (auto _ : State) {
        const std::string Data = Catalogue()->GetBinaryXml();
        Size = Data.size();
        benchmark::DoNotOptimize(Data.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
}

void LoadBinaryFile(benchmark::State& State)
{
    PrepareFiles();
    TimeLoads(State, [](TXmlDocument& Document) { Document.Load(BinaryFile()); });
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BinaryData().size()));
}

void LoadBinaryString(benchmark::State& State)
{
    const std::string& Data = BinaryData();
    TimeLoads(State, [&](TXmlDocument& Document) { Document.LoadXml(Data); });
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Data.size()));
}

void SaveTextFile(benchmark::State& State)
{
    for (auto _ : State)
        Catalogue()->Save(TextFile());
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * TextData().size()));
}

void LoadTextFile(benchmark::State& State)
{
    PrepareFiles();
    TimeLoads(State, [](TXmlDocument& Document) { Document.Load(TextFile()); });
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * TextData().size()));
}

void PugiParseFile(benchmark::State& State)
{
    PrepareFiles();
    TimePugiParses(State, [](pugi::xml_document& Document) { return bool(Document.load_file(TextFile().c_str())); });
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * TextData().size()));
}

void PugiParseString(benchmark::State& State)
{
    const std::string& Text = TextData();
    TimePugiParses(State, [&](pugi::xml_document& Document) { return bool(Document.load_buffer(Text.data(), Text.size())); });
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

// The two file loads and pugixml's file parse in turn, each round in another
// order (the machine's slow and quick phases then fall on all three alike),
// each from a fresh document freed untimed: the medians and the ratios of the
// medians, which the goals are read from.
void FileLoadsInTurn(benchmark::State& State)
{
    PrepareFiles();
    std::vector<double> Text, Binary, Pugi;
    const auto Ours = [](const std::string& Name) {
        IXmlDocument Document = NewEmptyDocument();
        const double Ms = MillisecondsOf([&] { Document->Load(Name); });
        benchmark::DoNotOptimize(Document.Get());
        return Ms;
    };
    const auto Theirs = [] {
        std::optional<pugi::xml_document> Document(std::in_place);
        return MillisecondsOf([&] { Document->load_file(TextFile().c_str()); });
    };
    int Round = 0;
    for (auto _ : State) {
        double Times[3];
        for (int I = 0; I < 3; ++I) {
            const int Which = (Round + I) % 3;
            Times[Which] = Which == 0 ? Ours(TextFile()) : Which == 1 ? Ours(BinaryFile()) : Theirs();
        }
        Text.push_back(Times[0]);
        Binary.push_back(Times[1]);
        Pugi.push_back(Times[2]);
        State.SetIterationTime((Times[0] + Times[1] + Times[2]) / 1000.0);
        ++Round;
    }
    State.counters["text_ms"] = Median(Text);
    State.counters["binary_ms"] = Median(Binary);
    State.counters["pugi_ms"] = Median(Pugi);
    State.counters["text/binary"] = Median(Text) / Median(Binary);
    State.counters["pugi/binary"] = Median(Pugi) / Median(Binary);
}

// Every benchmark runs at least a second; the best of five repetitions counts.
void Settings(benchmark::internal::Benchmark* B)
{
    B->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(false);
}

BENCHMARK(SaveBinaryFile)->Apply(Settings);
BENCHMARK(SaveBinaryString)->Apply(Settings);
BENCHMARK(LoadBinaryFile)->Apply(Settings);
BENCHMARK(LoadBinaryString)->Apply(Settings);
BENCHMARK(SaveTextFile)->Apply(Settings);
BENCHMARK(LoadTextFile)->Apply(Settings);
BENCHMARK(PugiParseFile)->Apply(Settings);
BENCHMARK(PugiParseString)->Apply(Settings);
BENCHMARK(FileLoadsInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(90);

// Prints the usual table, then the best time of each benchmark and the ratios.
class TSummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs) {
            if (R.error_occurred || R.run_type != Run::RT_Iteration || R.iterations == 0)
                continue;
            if (R.run_name.function_name == "FileLoadsInTurn") {
                for (const auto& [Name, Counter] : R.counters)
                    FInTurn[Name] = Counter.value;
                continue;
            }
            const double Ms = R.GetAdjustedRealTime(); // in the benchmark's unit, milliseconds
            auto [It, New] = FBestMs.try_emplace(R.run_name.function_name, Ms);
            if (!New)
                It->second = std::min(It->second, Ms);
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    void PrintSummary() const
    {
        const double Text = static_cast<double>(TextData().size());
        const double Binary = static_cast<double>(BinaryData().size());
        std::printf("\ncatalogue: %d files, binary file %.2f MB, text file %.2f MB\n", CCatalogueFiles, Binary / 1e6,
                    Text / 1e6);
        std::printf("%-18s %10s %14s %14s\n", "operation", "best ms", "MB/s of form", "text MB/s eq.");
        for (const auto& [Name, Size] :
             {std::pair{"SaveBinaryFile", Binary}, std::pair{"SaveBinaryString", Binary},
              std::pair{"LoadBinaryFile", Binary}, std::pair{"LoadBinaryString", Binary},
              std::pair{"SaveTextFile", Text}, std::pair{"LoadTextFile", Text}, std::pair{"PugiParseFile", Text},
              std::pair{"PugiParseString", Text}}) {
            const double Ms = Best(Name);
            if (Ms > 0)
                std::printf("%-18s %10.2f %14.0f %14.0f\n", Name, Ms, Size / 1e3 / Ms, Text / 1e3 / Ms);
        }
        const double BinaryLoad = Best("LoadBinaryFile");
        if (BinaryLoad > 0) {
            std::printf("best times, each load alone on caches its last run warmed:\n");
            std::printf("  text load / binary load (files):      %.2fx\n", Best("LoadTextFile") / BinaryLoad);
            std::printf("  pugixml file parse / binary load:     %.2fx\n", Best("PugiParseFile") / BinaryLoad);
            std::printf("  pugixml memory parse / binary load:   %.2fx\n", Best("PugiParseString") / BinaryLoad);
        }
        if (!FInTurn.empty()) {
            std::printf("file loads in turn, medians: text %.2f ms, binary %.2f ms, pugixml %.2f ms\n",
                        FInTurn.at("text_ms"), FInTurn.at("binary_ms"), FInTurn.at("pugi_ms"));
            std::printf("text load / binary load (files):        %.2fx (goal >= 3)\n", FInTurn.at("text/binary"));
            std::printf("pugixml file parse / binary load:       %.2fx (goal > 1)\n", FInTurn.at("pugi/binary"));
        }
    }

private:
    double Best(const std::string& Name) const
    {
        const auto It = FBestMs.find(Name);
        return It == FBestMs.end() ? 0.0 : It->second;
    }

    std::map<std::string, double> FBestMs;
    std::map<std::string, double> FInTurn; // the counters of FileLoadsInTurn
};

} // namespace

int main(int ArgCount, char** Args)
{
    benchmark::Initialize(&ArgCount, Args);
    if (benchmark::ReportUnrecognizedArguments(ArgCount, Args))
        return 1;
    PrepareFiles();
    TSummaryReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintSummary();
    std::filesystem::remove(BinaryFile());
    std::filesystem::remove(TextFile());
    benchmark::Shutdown();
    return 0;
}
