// Builds a document of 1,000,000 elements with three attributes each through
// AppendElement and SetAttribute, and reports the time and the heap memory per
// element; the same tree built with pugixml serves as the peer.
#include <malloc.h>

#include <charconv>
#include <cstdint>
#include <string>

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

void Report(benchmark::State& State, size_t Bytes)
{
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * ElementCount);
    State.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(ElementCount) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    State.counters["bytes_per_node"] = static_cast<double>(Bytes) / ElementCount;
}

// Names passed as strings: every call interns its name.
void BM_XmlModel_ByName(benchmark::State& State)
{
    size_t Bytes = 0;
    for (auto _ : State) {
        const size_t Before = HeapInUse();
        IXmlDocument Doc(new TXmlDocument(CreateNameTable(DefaultNameTableBuckets).Get()));
        const IXmlElement Root = Doc->AppendElement("root");
        for (int I = 0; I < ElementCount; ++I) {
            const TValues V(I);
            const IXmlElement E = Root->AppendElement("item");
            E->SetAttribute("id", V.Id);
            E->SetAttribute("size", V.Size);
            E->SetAttribute("mark", V.Mark);
        }
        State.PauseTiming();
        Bytes = HeapInUse() - Before;
        Doc = nullptr;
        State.ResumeTiming();
    }
    Report(State, Bytes);
}
BENCHMARK(BM_XmlModel_ByName)->Unit(benchmark::kMillisecond);

// Names interned once; the loop passes ids.
void BM_XmlModel_ByID(benchmark::State& State)
{
    size_t Bytes = 0;
    for (auto _ : State) {
        const size_t Before = HeapInUse();
        IXmlDocument Doc(new TXmlDocument(CreateNameTable(DefaultNameTableBuckets).Get()));
        TXmlNameTable* Names = Doc->GetNameTableObject();
        const int32_t Item = Names->GetNameID("item"), Id = Names->GetNameID("id"),
                      Size = Names->GetNameID("size"), Mark = Names->GetNameID("mark");
        const IXmlElement Root = Doc->AppendElement("root");
        for (int I = 0; I < ElementCount; ++I) {
            const TValues V(I);
            const IXmlElement E = Root->AppendElement(Item);
            E->SetAttribute(Id, V.Id);
            E->SetAttribute(Size, V.Size);
            E->SetAttribute(Mark, V.Mark);
        }
        State.PauseTiming();
        Bytes = HeapInUse() - Before;
        Doc = nullptr;
        State.ResumeTiming();
    }
    Report(State, Bytes);
}
BENCHMARK(BM_XmlModel_ByID)->Unit(benchmark::kMillisecond);

// Freeing the whole tree.
void BM_XmlModel_Destroy(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        IXmlDocument Doc(new TXmlDocument(CreateNameTable(DefaultNameTableBuckets).Get()));
        {
            const IXmlElement Root = Doc->AppendElement("root");
            for (int I = 0; I < ElementCount; ++I) {
                const TValues V(I);
                const IXmlElement E = Root->AppendElement("item");
                E->SetAttribute("id", V.Id);
                E->SetAttribute("size", V.Size);
                E->SetAttribute("mark", V.Mark);
            }
        }
        State.ResumeTiming();
        Doc = nullptr;
    }
    Report(State, 0);
}
BENCHMARK(BM_XmlModel_Destroy)->Unit(benchmark::kMillisecond);

#ifdef LEXTANT_WITH_PUGIXML
void BM_Pugixml(benchmark::State& State)
{
    size_t Bytes = 0;
    for (auto _ : State) {
        const size_t Before = HeapInUse();
        auto* Doc = new pugi::xml_document;
        pugi::xml_node Root = Doc->append_child("root");
        for (int I = 0; I < ElementCount; ++I) {
            const TValues V(I);
            pugi::xml_node E = Root.append_child("item");
            E.append_attribute("id").set_value(V.Id);
            E.append_attribute("size").set_value(V.Size);
            E.append_attribute("mark").set_value(V.Mark);
        }
        State.PauseTiming();
        Bytes = HeapInUse() - Before;
        delete Doc;
        State.ResumeTiming();
    }
    Report(State, Bytes);
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

void BM_Pugixml_Destroy(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto* Doc = new pugi::xml_document;
        pugi::xml_node Root = Doc->append_child("root");
        for (int I = 0; I < ElementCount; ++I) {
            const TValues V(I);
            pugi::xml_node E = Root.append_child("item");
            E.append_attribute("id").set_value(V.Id);
            E.append_attribute("size").set_value(V.Size);
            E.append_attribute("mark").set_value(V.Mark);
        }
        State.ResumeTiming();
        delete Doc;
    }
    Report(State, 0);
}
BENCHMARK(BM_Pugixml_Destroy)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
