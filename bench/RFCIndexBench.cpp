// Reading a whole RFC index (about 1.7 MB, generated in the shape of the RFC
// Editor's file: its banner, 8,800 entries of one to six lines with authors,
// dates, formats, obsoletes/updates lists, series and status): read and parse
// against only reading the file (goal: parsing adds under 20 ms), and a second
// look-up of the same folder through the cache (only the file's size and time
// checked). The two first runs are interleaved, repetition by repetition.
// `bench_rfcindex --index FILE` reads a real index instead.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndex.h"
#include "rfcindex/RFCIndexFiles.h"

namespace {

// Not const, because main may put the path given after --index here. The benchmarks read it when
// they run, not when they are registered, so the change reaches them as long as it is made before
// RunSpecifiedBenchmarks.
std::string CIndexPath = std::string(LEXTANT_BENCH_WORK_DIR) + "/rfcindex/rfc-index.txt";

// Draws each number on its own, so a list is unsorted and may name the same RFC twice. Below must
// be at least 1, since it is the divisor of the remainder.
std::string RfcList(std::mt19937& Random, int Below, int Count)
{
    std::string List;
    for (int I = 0; I < Count; ++I) {
        char Number[16];
        // The remainder runs from 0 to Below - 1 and the added 1 shifts it to 1 to Below
        // inclusive: with Below 10 the results are RFC0001 to RFC0010.
        std::snprintf(Number, sizeof Number, "RFC%04d", 1 + static_cast<int>(Random() % static_cast<unsigned>(Below)));
        List += (I ? ", " : "") + std::string(Number);
    }
    return List;
}

// Folds Text into lines of at most 72 columns, the first one starting with
// its number and the others indented by five blanks, as the index does.
std::string FoldEntry(const std::string& Text)
{
    std::string Out, Line;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find(' ', Start);
        if (End == std::string::npos)
            End = Text.size();
        const std::string Word = Text.substr(Start, End - Start);
        // The 1 counts the blank that will join the word to the line. A line of 66 columns still
        // takes a word of five (72), but a word of six starts a new line.
        if (!Line.empty() && Line.size() + 1 + Word.size() > 72) {
            Out += Line + "\n";
            // Four blanks, not five: the line is no longer empty, so the join below adds the fifth
            // before the first word.
            Line = "    ";
        }
        Line += (Line.empty() ? "" : " ") + Word;
        Start = End + 1;
    }
    // The last line is still unwritten when the loop ends. It gets a trailing blank, which the 72
    // columns do not count, and the empty line that separates entries.
    return Out + Line + " \n\n";
}

void WriteGeneratedIndex(const std::string& Path)
{
    static const char* const Words[] = {"Protocol", "Internet", "Transport", "Security", "Extensions", "Mail",
        "Message", "Routing", "Datagram", "Domain", "Names", "Format", "Framework", "Requirements", "Session",
        "Authentication", "Management", "Information", "Base", "Multicast", "Address", "Resolution", "Media",
        "Control", "Architecture", "Considerations", "Registry", "Updates", "Version", "Transfer", "Hypertext"};
    static const char* const Months[] = {"January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December"};
    static const char* const Statuses[] = {"PROPOSED STANDARD", "INFORMATIONAL", "UNKNOWN", "EXPERIMENTAL",
        "HISTORIC", "BEST CURRENT PRACTICE", "INTERNET STANDARD", "DRAFT STANDARD"};
    // The fixed seed lets the same program write the same index each time, so timings of separate
    // runs are comparable.
    std::mt19937 Random(20200518);
    std::string Text = "\n\n~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n\n"
                       "                             RFC INDEX\n                           -------------\n\n"
                       "(CREATED ON: 05/18/2020.)\n\nThis file contains citations for all RFCs in numeric order.\n\n"
                       "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n\n"
                       "                         RFC INDEX\n                         ---------\n\n\n\n";
    for (int Number = 1; Number <= 8800; ++Number) {
        char Head[16];
        std::snprintf(Head, sizeof Head, "%04d", Number);
        std::string Entry = Head;
        // About one number in 40 becomes a one-line entry without title, authors or status. It is
        // short enough to bypass FoldEntry.
        if (Random() % 40 == 0) {
            Text += Entry + " Not Issued.\n\n";
            continue;
        }
        const int TitleWords = 2 + static_cast<int>(Random() % 9);
        for (int W = 0; W < TitleWords; ++W)
            Entry += std::string(" ") + Words[Random() % std::size(Words)];
        Entry += " " + std::to_string(Number) + ".";
        const int Authors = 1 + static_cast<int>(Random() % 4);
        for (int A = 0; A < Authors; ++A)
            Entry += std::string(A ? ", " : " ") + static_cast<char>('A' + Random() % 26) + ". Author" +
                     std::to_string(Random() % 5000);
        // Spreads the years evenly over the numbers. Multiplying before the integer division
        // matters, as 51 / 8800 alone would be 0: number 1 gives 1969, 4400 gives 1994 (25.5 cut
        // to 25) and 8800 gives 2020.
        Entry += std::string(". ") + Months[Random() % 12] + " " + std::to_string(1969 + Number * 51 / 8800) +
                 ". (Format: TXT, HTML)";
        // Obsoletes and Updates name only earlier RFCs, hence Number - 1 as the bound; the test
        // for Number > 10 keeps that bound at 10 or more.
        if (Number > 10 && Random() % 6 == 0)
            Entry += " (Obsoletes " + RfcList(Random, Number - 1, 1 + static_cast<int>(Random() % 3)) + ")";
        // The "by" lists draw from the whole range and are not matched with the Obsoletes and
        // Updates lists of other entries.
        if (Random() % 8 == 0)
            Entry += " (Obsoleted by " + RfcList(Random, 8800, 1 + static_cast<int>(Random() % 2)) + ")";
        if (Number > 10 && Random() % 5 == 0)
            Entry += " (Updates " + RfcList(Random, Number - 1, 1 + static_cast<int>(Random() % 4)) + ")";
        if (Random() % 5 == 0)
            Entry += " (Updated by " + RfcList(Random, 8800, 1 + static_cast<int>(Random() % 6)) + ")";
        if (Random() % 60 == 0)
            Entry += " (Also BCP" + std::to_string(Random() % 230) + ")";
        Entry += std::string(" (Status: ") + Statuses[Random() % std::size(Statuses)] + ") (DOI: 10.17487/RFC" +
                 Head + ")";
        Text += FoldEntry(Entry);
    }
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    // Binary mode keeps the line ends as bare "\n" on every platform. The temporary stream is
    // closed at the end of this statement, so the file is complete before a benchmark opens it.
    std::ofstream(Path, std::ios::binary) << Text;
}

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
        // The file is read again in each iteration, so the cost of parsing is this time less that
        // of BM_ReadIndexFile. Destroying the index at the end of the iteration is timed as well.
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
    // This first look-up is outside the timed loop, so the loop measures repeated look-ups only.
    // The cache is given the folder, not the file name in CIndexPath.
    if (Cache.Get(Folder) == nullptr) {
        State.SkipWithError(("no index in " + Folder).c_str());
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(Cache.Get(Folder).get());
    // Taken after the loop, so that parsing done by the timed look-ups would show in the figure.
    State.counters["parses"] = static_cast<double>(Cache.ParseCount());
}

// The repetitions give the random interleaving set in main something to mix: runs of this
// benchmark and the next alternate, and slow drift of the machine falls on both.
BENCHMARK(BM_ReadIndexFile)->Unit(benchmark::kMillisecond)->Repetitions(6)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadAndParseIndex)->Unit(benchmark::kMillisecond)->Repetitions(6)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CachedIndexLookUp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Repetitions of the benchmarks run interleaved unless told otherwise.
    std::vector<char*> Args(argv, argv + argc);
    // Stops one short of the end so that --index has a value after it. Both arguments are removed
    // before the benchmark library sees the rest, and the break ends the loop before the shifted
    // indices matter.
    for (size_t I = 1; I + 1 < Args.size(); ++I)
        if (std::strcmp(Args[I], "--index") == 0) {
            CIndexPath = Args[I + 1];
            Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(I), Args.begin() + static_cast<std::ptrdiff_t>(I) + 2);
            break;
        }
    // An existing file is used as it is, so a change to the generator shows only once the old file
    // is deleted.
    if (!std::filesystem::exists(CIndexPath))
        WriteGeneratedIndex(CIndexPath);
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    // Placed ahead of the user's arguments, so that the same flag given on the command line is
    // parsed later and wins. Args holds only a pointer into Interleave, which must therefore
    // outlive Initialize.
    Args.insert(Args.begin() + 1, Interleave.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
