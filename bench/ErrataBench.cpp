// The first read of a whole errata file (generated in the shape of the RFC
// Editor's, about 12 MB, or `--errata FILE` for a real one) against the
// anchor, simdjson alone loading and parsing the same file (goals: at most
// 100 ms and at most 3 times the anchor), with nlohmann/json's parse beside
// them (the other library the reader could be built on); the three run in
// interleaved rounds, each round in another order, and their medians are
// compared. Then one RFC's errata from the cache (the file's size and time
// checked, the RFC's errata found; goal: under 1 ms). A plain program.
#include <simdjson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ErrataBenchData.h"
#include "errata/Errata.h"
#include "errata/ErrataFiles.h"
#include "platform/TextFiles.h"

namespace {

constexpr int CRounds = 15;
constexpr int CCacheLookUps = 2000;

double SimdjsonAlone(const std::string& Path, size_t& Entries)
{
    return MillisecondsOf([&] {
        simdjson::padded_string Json;
        if (simdjson::padded_string::load(Path).get(Json) != simdjson::SUCCESS)
            return;
        simdjson::dom::parser Parser;
        simdjson::dom::element Root;
        if (Parser.parse(Json).get(Root) == simdjson::SUCCESS && Root.is_array())
            Entries = Root.get_array().value_unsafe().size();
    });
}

double NlohmannAlone(const std::string& Path, size_t& Entries)
{
    return MillisecondsOf([&] {
        const nlohmann::json Root = nlohmann::json::parse(ReadFileBytes(Path), nullptr, false);
        Entries = Root.is_array() ? Root.size() : 0;
    });
}

double OurRead(const std::string& Path, size_t& Entries)
{
    return MillisecondsOf([&] { Entries = TErrata::ReadFile(Path).Size(); });
}

} // namespace

int main(int argc, char** argv)
{
    std::string Path = std::string(LEXTANT_BENCH_WORK_DIR) + "/errata/errata.json";
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], "--errata") == 0)
            Path = argv[I + 1];
    if (Path == std::string(LEXTANT_BENCH_WORK_DIR) + "/errata/errata.json" && !std::filesystem::exists(Path))
        WriteGeneratedErrata(Path, LEXTANT_ERRATA_FIXTURE);
    std::printf("file %s (%ju bytes)\n", Path.c_str(), std::filesystem::file_size(Path));

    std::vector<double> Simd, Nlohmann, Ours;
    size_t SimdEntries = 0, NlohmannEntries = 0, OurEntries = 0;
    // A first pass of each, untimed, so that every side finds the file in the page cache.
    SimdjsonAlone(Path, SimdEntries);
    NlohmannAlone(Path, NlohmannEntries);
    OurRead(Path, OurEntries);
    for (int Round = 0; Round < CRounds; ++Round) {
        // Each round in another order of the three.
        for (int Step = 0; Step < 3; ++Step) {
            switch ((Round + Step) % 3) {
            case 0: Simd.push_back(SimdjsonAlone(Path, SimdEntries)); break;
            case 1: Nlohmann.push_back(NlohmannAlone(Path, NlohmannEntries)); break;
            default: Ours.push_back(OurRead(Path, OurEntries)); break;
            }
        }
    }
    const double SimdMedian = Median(Simd);
    const double NlohmannMedian = Median(Nlohmann);
    const double OurMedian = Median(Ours);
    std::printf("simdjson load + parse (anchor): %.2f ms median of %d, %zu entries\n", SimdMedian, CRounds,
                SimdEntries);
    std::printf("nlohmann/json read + parse:     %.2f ms median, %zu entries, %.2f x the anchor\n", NlohmannMedian,
                NlohmannEntries, NlohmannMedian / SimdMedian);
    std::printf("errata first read (TErrata::ReadFile): %.2f ms median, %zu errata\n", OurMedian, OurEntries);
    std::printf("ratio first read / simdjson alone: %.2f (goal: at most 3.00)\n", OurMedian / SimdMedian);
    std::printf("first read: %.2f ms (goal: at most 100 ms) %s\n", OurMedian, OurMedian <= 100 ? "met" : "MISSED");

    // One RFC's errata from the cache: the folder's file checked, the RFC's errata found.
    TErrataCache Cache;
    const std::string Folder = std::filesystem::path(Path).parent_path().string();
    const TErrataFile First = Cache.Get(Folder);
    if (!First.Errata) {
        std::fprintf(stderr, "bench_errata: %s: %s\n", Path.c_str(), First.Problem.c_str());
        return 1;
    }
    std::vector<double> LookUps;
    size_t Found = 0;
    for (int I = 0; I < CCacheLookUps; ++I)
        LookUps.push_back(MillisecondsOf([&] { Found = Cache.Get(Folder).Errata->ForRFC(9110).size(); }));
    const double LookUp = Median(LookUps);
    std::printf("cached look-up of RFC 9110's errata: %.4f ms median of %d (%zu errata, %zu reads; goal: under 1 ms) %s\n",
                LookUp, CCacheLookUps, Found, Cache.ParseCount(), LookUp < 1 ? "met" : "MISSED");
    return 0;
}
