// Builds a document of 1,000,000 elements with three attributes each through
// AppendElement and SetAttribute, and reports the time and the heap memory per
// element; the same tree built with pugixml serves as the peer.
// BM_XmlModel_DistinctNames times interning many distinct names into one table.
//
// ns_per_node is the build time alone (freeing the tree is measured apart);
// bytes_per_node is the heap in use after the build, above what was in use
// before the first tree, divided by the element count (the library keeps the
// blocks of freed nodes for reuse, so a figure taken against the heap just
// before each build would leave them out; pugixml returns its memory, and is
// measured against the heap just before its build). Freed heap memory is kept by the allocator and the heap is touched
// once before the runs, so every variant builds on warm memory and the order
// of the runs does not change the figures.
#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "xml/XmlNodes.h"

#ifdef LEXTANT_WITH_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

constexpr int ElementCount = 1000000;

size_t HeapInUse()
{
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
}

// The heap in use before the first tree is built (WarmHeap).
size_t HeapBaseline = 0;

// The three attribute values of element I, as short decimal texts.
struct TValues {
    char Id[16], Size[16], Mark[16];
    explicit TValues(int I)
    {
        *std::to_chars(Id, Id + 15, I).ptr = 0;
        *std::to_chars(Size, Size + 15, I % 1000).ptr = 0;
        *std::to_chars(Mark, Mark + 15, I * 7 % 100000).ptr = 0;
    }
};

using TClock = std::chrono::steady_clock;

// Nanoseconds since Start.
double NsSince(TClock::time_point Start)
{
    return std::chrono::duration<double, std::nano>(TClock::now() - Start).count();
}

// BuildNs is the time of all iterations' builds (or frees) together.
void Report(benchmark::State& State, double BuildNs, size_t Bytes)
{
    const double Nodes = static_cast<double>(State.iterations()) * ElementCount;
    State.SetItemsProcessed(static_cast<int64_t>(Nodes));
    State.counters["ns_per_node"] = BuildNs / Nodes;
    State.counters["bytes_per_node"] = static_cast<double>(Bytes) / ElementCount;
}

// The tree with names passed as strings: every call interns its name.
IXmlDocument BuildByName()
{
    IXmlDocument Doc(new TXmlDocument(CreateNameTable(CDefaultNameTableBuckets).Get()));
    TXmlElement* const Root = Doc->AppendElement("root").Get(); // held by the document alone
    for (int I = 0; I < ElementCount; ++I) {
        const TValues V(I);
        const IXmlElement E = Root->AppendElement("item");
        E->SetAttribute("id", V.Id);
        E->SetAttribute("size", V.Size);
        E->SetAttribute("mark", V.Mark);
    }
    return Doc;
}

// The same tree with names interned once; the loop passes ids.
IXmlDocument BuildByID()
{
    IXmlDocument Doc(new TXmlDocument(CreateNameTable(CDefaultNameTableBuckets).Get()));
    TXmlNameTable* Names = Doc->GetNameTableObject();
    const int32_t Item = Names->GetNameID("item"), Id = Names->GetNameID("id"), Size = Names->GetNameID("size"),
                  Mark = Names->GetNameID("mark");
    TXmlElement* const Root = Doc->AppendElement("root").Get(); // held by the document alone
    for (int I = 0; I < ElementCount; ++I) {
        const TValues V(I);
        const IXmlElement E = Root->AppendElement(Item);
        E->SetAttribute(Id, V.Id);
        E->SetAttribute(Size, V.Size);
        E->SetAttribute(Mark, V.Mark);
    }
    return Doc;
}

// Times Build in every iteration; the heap figure is taken after the last build.
void MeasureBuild(benchmark::State& State, IXmlDocument (*Build)())
{
    size_t Bytes = 0;
    double Ns = 0;
    for (auto _ : State) {
        const TClock::time_point Start = TClock::now();
        IXmlDocument Doc = Build();
        Ns += NsSince(Start);
        State.PauseTiming(); // reading the heap figures walks the C heap
        Bytes = HeapInUse() - HeapBaseline;
        Doc = nullptr;
        State.ResumeTiming();
    }
    Report(State, Ns, Bytes);
}

void BM_XmlModel_ByName(benchmark::State& State) { MeasureBuild(State, BuildByName); }
BENCHMARK(BM_XmlModel_ByName)->Unit(benchmark::kMillisecond);

void BM_XmlModel_ByID(benchmark::State& State) { MeasureBuild(State, BuildByID); }
BENCHMARK(BM_XmlModel_ByID)->Unit(benchmark::kMillisecond);

// Freeing the whole tree.
void BM_XmlModel_Destroy(benchmark::State& State)
{
    double Ns = 0;
    for (auto _ : State) {
        State.PauseTiming();
        IXmlDocument Doc = BuildByName();
        State.ResumeTiming();
        const TClock::time_point Start = TClock::now();
        Doc = nullptr;
        Ns += NsSince(Start);
    }
    Report(State, Ns, 0);
}
// A fixed count: each iteration builds a whole tree outside the timing.
BENCHMARK(BM_XmlModel_Destroy)->Unit(benchmark::kMillisecond)->Iterations(8);

// Interning distinct names into a fresh table (documents of many element or
// attribute names); the time per name must not grow with the table.
void BM_XmlModel_DistinctNames(benchmark::State& State)
{
    const int Count = static_cast<int>(State.range(0));
    std::vector<std::string> Names;
    for (int I = 0; I < Count; ++I)
        Names.push_back("name" + std::to_string(I));
    for (auto _ : State) {
        const IXmlNameTable Table = CreateNameTable(CDefaultNameTableBuckets);
        for (const std::string& Name : Names)
            benchmark::DoNotOptimize(Table->GetNameID(Name));
    }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Count);
}
BENCHMARK(BM_XmlModel_DistinctNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef LEXTANT_WITH_PUGIXML
// The same tree in pugixml.
pugi::xml_document* BuildPugixml()
{
    auto* Doc = new pugi::xml_document;
    pugi::xml_node Root = Doc->append_child("root");
    for (int I = 0; I < ElementCount; ++I) {
        const TValues V(I);
        pugi::xml_node E = Root.append_child("item");
        E.append_attribute("id").set_value(V.Id);
        E.append_attribute("size").set_value(V.Size);
        E.append_attribute("mark").set_value(V.Mark);
    }
    return Doc;
}

void BM_Pugixml(benchmark::State& State)
{
    size_t Bytes = 0;
    double Ns = 0;
    for (auto _ : State) {
        State.PauseTiming(); // reading the heap figures walks the C heap
        const size_t Before = HeapInUse();
        State.ResumeTiming();
        const TClock::time_point Start = TClock::now();
        auto* Doc = BuildPugixml();
        Ns += NsSince(Start);
        State.PauseTiming();
        Bytes = HeapInUse() - Before;
        delete Doc;
        State.ResumeTiming();
    }
    Report(State, Ns, Bytes);
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

void BM_Pugixml_Destroy(benchmark::State& State)
{
    double Ns = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto* Doc = BuildPugixml();
        State.ResumeTiming();
        const TClock::time_point Start = TClock::now();
        delete Doc;
        Ns += NsSince(Start);
    }
    Report(State, Ns, 0);
}
BENCHMARK(BM_Pugixml_Destroy)->Unit(benchmark::kMillisecond)->Iterations(8);
#endif

// Keeps freed memory in the heap and touches as much heap as the largest
// tree needs, so no run pays for first page touches that another does not.
void WarmHeap()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    HeapBaseline = HeapInUse();
    BuildByName();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    WarmHeap();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
