// Parsing XML text from memory into a document and writing a document back to
// a string: ours against pugixml and libxml2, on a generated generic file of
// about 50 MB (nesting, attributes, text, entities) and on a catalogue-shaped
// file (9,000 "file" elements with 12 lines of text each). Prints MB/s for
// each and the ratios of ours to each peer; with --benchmark_repetitions the
// summary takes the best run of each. Two more compare ours with pugixml in
// turn: freeing the parsed generic document, and loading a 1 KB
// configuration file.
#include <benchmark/benchmark.h>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "xml/XmlNodes.h"

namespace {

constexpr size_t CGenericSize = 50u << 20;
constexpr int CCatalogueFiles = 9000;
constexpr int CCatalogueLines = 12;

// Both inputs are ASCII and declare no encoding, so every parser reads the
// same bytes without conversion.
std::string MakeGeneric()
{
    std::mt19937 Random(12345);
    auto Pick = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    static const char* const Words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "network", "protocol",
                                        "message", "header", "value", "request", "response", "server"};
    auto Sentence = [&](int Count) {
        std::string S;
        for (int I = 0; I < Count; ++I) {
            if (I > 0)
                S += Pick(9) == 0 ? " &amp; " : (Pick(15) == 0 ? " &lt;x&gt; " : " ");
            S += Words[Pick(13)];
        }
        return S;
    };
    std::string Out = "<?xml version=\"1.0\"?>\r\n<archive generated=\"bench\">\r\n";
    int Section = 0;
    while (Out.size() < CGenericSize) {
        ++Section;
        Out += "\t<section id=\"" + std::to_string(Section) + "\" title=\"" + Sentence(3) + "\" kind='" +
               Words[Pick(13)] + "'>\r\n";
        const int Items = 3 + Pick(6);
        for (int I = 0; I < Items; ++I) {
            Out += "\t\t<item n=\"" + std::to_string(I) + "\" flag=\"" + (Pick(2) ? "1" : "0") + "\">" +
                   Sentence(5 + Pick(20)) + "</item>\r\n";
            if (Pick(3) == 0) {
                Out += "\t\t<group name=\"g" + std::to_string(I) + "\">\r\n";
                for (int J = 0; J < 4; ++J)
                    Out += "\t\t\t<entry key=\"k" + std::to_string(J) + "\" value=\"" + Sentence(2) + "\"/>\r\n";
                Out += "\t\t\t<deep><deeper><deepest level=\"3\">" + Sentence(4) + "</deepest></deeper></deep>\r\n";
                Out += "\t\t</group>\r\n";
            }
        }
        if (Pick(4) == 0)
            Out += "\t\t<!-- " + Sentence(6) + " -->\r\n";
        Out += "\t\t<note>" + Sentence(8) + "&#65;&#x42;</note>\r\n\t</section>\r\n";
    }
    Out += "</archive>";
    return Out;
}

std::string MakeCatalogue()
{
    std::string Out = "<?xml version=\"1.0\"?>\r\n<RFCCache>";
    for (int F = 1; F <= CCatalogueFiles; ++F) {
        const std::string N = std::to_string(F);
        Out += "\r\n\t<file name=\"rfc" + N + ".txt\">";
        Out += "Network Working Group                                          J. Author\r\n";
        Out += "Request for Comments: " + N + "                                      Example Corp.\r\n";
        Out += "Obsoletes: " + std::to_string(F / 2 + 1) + "                                                  March 1999\r\n";
        Out += "Category: Standards Track\r\n";
        for (int L = 4; L < CCatalogueLines - 1; ++L)
            Out += "   Line " + std::to_string(L) + " of the head of this memo: status, copyright &amp; notes\r\n";
        Out += "          The Protocol Number " + N + " &lt;Revised&gt;\r\n";
        Out += "\t</file>";
    }
    Out += "\r\n</RFCCache>";
    return Out;
}

const std::string& Generic()
{
    static const std::string Text = MakeGeneric();
    return Text;
}

const std::string& Catalogue()
{
    static const std::string Text = MakeCatalogue();
    return Text;
}

// Input 0 is the generic file, 1 the catalogue.
const std::string& Input(int Which)
{
    return Which == 0 ? Generic() : Catalogue();
}

IXmlDocument OurParse(const std::string& Text)
{
    IXmlDocument Doc = CreateXmlDocument({}, "1.0", "windows-1251", CreateNameTable(CDefaultNameTableBuckets));
    ParseXmlString(*Doc->GetChildList(), Text, *Doc->GetNameTableObject(), false);
    return Doc;
}

// The Parse benchmarks time building the document and freeing it; the Build
// ones leave the freeing out of the timing.
void OursParse(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        IXmlDocument Doc = OurParse(Text);
        benchmark::DoNotOptimize(Doc.Get());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void OursBuild(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        IXmlDocument Doc = OurParse(Text);
        benchmark::DoNotOptimize(Doc.Get());
        State.PauseTiming();
        Doc = IXmlDocument();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void OursWrite(benchmark::State& State)
{
    IXmlDocument Doc = OurParse(Input(static_cast<int>(State.range(0))));
    size_t Size = 0;
    for (auto _ : State) {
        std::string Out = Doc->GetXml();
        Size = Out.size();
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
}

void PugiParse(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        pugi::xml_document Doc;
        const pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size());
        if (!Result)
            State.SkipWithError("pugixml parse failed");
        benchmark::DoNotOptimize(&Doc);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void PugiBuild(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        auto Doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result Result = Doc->load_buffer(Text.data(), Text.size());
        if (!Result)
            State.SkipWithError("pugixml parse failed");
        benchmark::DoNotOptimize(Doc.get());
        State.PauseTiming();
        Doc.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

struct TStringWriter final : pugi::xml_writer {
    std::string Out;
    void write(const void* Data, size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

void PugiWrite(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    pugi::xml_document Doc;
    Doc.load_buffer(Text.data(), Text.size());
    size_t Size = 0;
    for (auto _ : State) {
        TStringWriter Writer;
        Doc.save(Writer, "\t", pugi::format_indent);
        Size = Writer.Out.size();
        benchmark::DoNotOptimize(Writer.Out.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
}

xmlDocPtr LibxmlParse(const std::string& Text)
{
    return xmlReadMemory(Text.data(), static_cast<int>(Text.size()), nullptr, nullptr,
                         XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
}

void Libxml2Parse(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        xmlDocPtr Doc = LibxmlParse(Text);
        if (!Doc)
            State.SkipWithError("libxml2 parse failed");
        xmlFreeDoc(Doc);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void Libxml2Build(benchmark::State& State)
{
    const std::string& Text = Input(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        xmlDocPtr Doc = LibxmlParse(Text);
        if (!Doc)
            State.SkipWithError("libxml2 parse failed");
        State.PauseTiming();
        xmlFreeDoc(Doc);
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void Libxml2Write(benchmark::State& State)
{
    xmlDocPtr Doc = LibxmlParse(Input(static_cast<int>(State.range(0))));
    size_t Size = 0;
    for (auto _ : State) {
        xmlChar* Out = nullptr;
        int Length = 0;
        xmlDocDumpFormatMemory(Doc, &Out, &Length, 1);
        Size = static_cast<size_t>(Length);
        benchmark::DoNotOptimize(Out);
        xmlFree(Out);
    }
    xmlFreeDoc(Doc);
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
}

// Freeing a parsed generic document, ours and pugixml's in turn (A B A B, each
// parsed afresh): the time of ours per iteration, and the medians of both with
// their ratio as counters. With holding_a_node:1 a handle to one node deep in
// our document is held while it goes: the store stays, and the rest of the
// tree goes node by node as the lifetime rule has it (no goal; the figure
// shows what holding a node costs).
void DestroyInTurn(benchmark::State& State)
{
    const std::string& Text = Generic();
    const bool HoldANode = State.range(0) != 0;
    std::vector<double> Ours, Pugi;
    for (auto _ : State) {
        IXmlDocument Doc = OurParse(Text);
        IXmlNode Held;
        if (HoldANode) {
            Held = Doc->GetDocumentElement();
            while (Held->HasChildNodes())
                Held = Held->GetChildNodes()->GetItem(Held->GetChildNodes()->GetCount() / 2);
        }
        const double OurTime = MillisecondsOf([&] { Doc = IXmlDocument(); });
        Held = IXmlNode();
        auto PugiDoc = std::make_unique<pugi::xml_document>();
        PugiDoc->load_buffer(Text.data(), Text.size());
        Pugi.push_back(MillisecondsOf([&] { PugiDoc.reset(); }));
        Ours.push_back(OurTime);
        State.SetIterationTime(OurTime / 1000.0);
    }
    State.counters["ours_ms"] = Median(Ours);
    State.counters["pugi_ms"] = Median(Pugi);
    State.counters["ours/pugi"] = Median(Pugi) > 0 ? Median(Ours) / Median(Pugi) : 0.0;
}

// A configuration file of about 1 KB (window placement, nine recent files,
// a few stored options), loaded into a document on the shared name table and
// into one with a table of its own, against pugixml, in turn.
const std::string& SmallConfiguration()
{
    static const std::string Text = [] {
        std::string Out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                          "<config RFCDirectory=\"/home/user/rfc\" Zoom=\"100\" DarkColours=\"0\">\r\n"
                          "\t<placement left=\"120\" top=\"80\" width=\"1100\" height=\"760\" state=\"normal\"/>\r\n"
                          "\t<split position=\"280\"/>\r\n\t<recent>\r\n";
        for (const char* N : {"9110", "9112", "8446", "791", "2616", "793", "1035", "5246", "3986"})
            Out += std::string("\t\t<file name=\"/home/user/rfc/rfc") + N + ".txt\"/>\r\n";
        Out += "\t</recent>\r\n\t<find text=\"Content-Length\" matchCase=\"0\" wholeWord=\"1\"/>\r\n"
               "\t<search left=\"200\" top=\"150\" width=\"800\" height=\"500\"/>\r\n</config>\r\n";
        return Out;
    }();
    return Text;
}

void SmallParseInTurn(benchmark::State& State)
{
    const std::string& Text = SmallConfiguration();
    const bool OwnTable = State.range(0) != 0;
    constexpr int CRound = 2000;
    std::vector<double> Ours, Pugi;
    for (auto _ : State) {
        const double OurTime = MillisecondsOf([&] {
            for (int I = 0; I < CRound; ++I) {
                IXmlDocument Doc = OwnTable ? CreateXmlDocument({}, "1.0", "windows-1251",
                                                                CreateNameTable(CDefaultNameTableBuckets))
                                            : CreateXmlDocument({}, "1.0", "windows-1251");
                Doc->LoadXml(Text);
                benchmark::DoNotOptimize(Doc.Get());
            }
        });
        Pugi.push_back(MillisecondsOf([&] {
            for (int I = 0; I < CRound; ++I) {
                pugi::xml_document Doc;
                Doc.load_buffer(Text.data(), Text.size());
                benchmark::DoNotOptimize(&Doc);
            }
        }));
        Ours.push_back(OurTime);
        State.SetIterationTime(OurTime / 1000.0 / CRound);
    }
    State.counters["ours_us"] = Median(Ours) * 1000.0 / CRound;
    State.counters["pugi_us"] = Median(Pugi) * 1000.0 / CRound;
    State.counters["pugi/ours"] = Median(Ours) > 0 ? Median(Pugi) / Median(Ours) : 0.0;
}

// The small configuration loaded Count times, alone: "ours" on the shared
// name table, "own" with a table of its own, "pugi" with pugixml.
int ParseSmallOnly(const std::string& Which, int Count)
{
    const std::string& Text = SmallConfiguration();
    for (int I = 0; I < Count; ++I) {
        if (Which == "pugi") {
            pugi::xml_document Doc;
            Doc.load_buffer(Text.data(), Text.size());
            benchmark::DoNotOptimize(&Doc);
        } else {
            IXmlDocument Doc = Which == "own" ? CreateXmlDocument({}, "1.0", "windows-1251",
                                                                  CreateNameTable(CDefaultNameTableBuckets))
                                              : CreateXmlDocument({}, "1.0", "windows-1251");
            Doc->LoadXml(Text);
            benchmark::DoNotOptimize(Doc.Get());
        }
    }
    return 0;
}

void Inputs(benchmark::internal::Benchmark* B)
{
    B->ArgName("input")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(OursParse)->Apply(Inputs);
BENCHMARK(PugiParse)->Apply(Inputs);
BENCHMARK(Libxml2Parse)->Apply(Inputs);
BENCHMARK(OursBuild)->Apply(Inputs);
BENCHMARK(PugiBuild)->Apply(Inputs);
BENCHMARK(Libxml2Build)->Apply(Inputs);
BENCHMARK(OursWrite)->Apply(Inputs);
BENCHMARK(PugiWrite)->Apply(Inputs);
BENCHMARK(Libxml2Write)->Apply(Inputs);
BENCHMARK(DestroyInTurn)->ArgName("holding_a_node")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(SmallParseInTurn)->ArgName("own_table")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// Prints the usual table, then MB/s per input and the ratios of ours to the peers.
class TSummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // Keyed by function and arguments (the full name also holds the
        // minimum time); with repetitions the best run counts.
        for (const Run& R : Runs) {
            const auto It = R.counters.find("bytes_per_second");
            if (It == R.counters.end() || R.error_occurred || R.run_type != Run::RT_Iteration)
                continue;
            double& Rate = FRates[R.run_name.function_name + "/" + R.run_name.args];
            Rate = std::max(Rate, It->second.value / 1e6);
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    void PrintSummary() const
    {
        std::printf("\n%-10s %-10s %10s %10s %10s %10s %10s\n", "operation", "input", "ours MB/s", "pugixml",
                    "libxml2", "ours/pugi", "ours/lx2");
        for (const char* Op : {"Parse", "Build", "Write"})
            for (const auto& [Arg, Name] : {std::pair{"1", "catalogue"}, std::pair{"0", "generic"}}) {
                const double Ours = Rate(std::string("Ours") + Op, Arg);
                const double Pugi = Rate(std::string("Pugi") + Op, Arg);
                const double Lx2 = Rate(std::string("Libxml2") + Op, Arg);
                std::printf("%-10s %-10s %10.0f %10.0f %10.0f %10.2f %10.2f\n", Op, Name, Ours, Pugi, Lx2,
                            Pugi > 0 ? Ours / Pugi : 0.0, Lx2 > 0 ? Ours / Lx2 : 0.0);
            }
        std::printf("inputs: generic %.1f MB, catalogue %.1f MB (%d files)\n", Generic().size() / 1e6,
                    Catalogue().size() / 1e6, CCatalogueFiles);
    }

private:
    double Rate(const std::string& Benchmark, const char* Arg) const
    {
        const auto It = FRates.find(Benchmark + "/input:" + Arg);
        return It == FRates.end() ? 0.0 : It->second;
    }

    std::map<std::string, double> FRates;
};

} // namespace

int main(int ArgCount, char** Args)
{
    // "--parse-small ours|own|pugi COUNT": the small configuration's loads and
    // nothing else, for an instruction count (valgrind --tool=callgrind with
    // two counts; the difference per load is the cost of one document).
    if (ArgCount == 4 && std::string(Args[1]) == "--parse-small")
        return ParseSmallOnly(Args[2], std::atoi(Args[3]));
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // The C library moves its threshold for mapping large blocks each time
    // one is freed, so whether a benchmark's output buffers get fresh pages
    // (and page faults) would depend on which benchmarks ran before it. Fixed
    // thresholds give every library the same steady heap.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
    benchmark::Initialize(&ArgCount, Args);
    if (benchmark::ReportUnrecognizedArguments(ArgCount, Args))
        return 1;
    xmlInitParser();
    TSummaryReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintSummary();
    xmlCleanupParser();
    benchmark::Shutdown();
    return 0;
}
