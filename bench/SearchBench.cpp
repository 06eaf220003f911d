// bench_search: the text search of a directory the size of the whole RFC
// series (9,300 files, about 500 MB, generated from the real RFC files with
// their longer words varied from copy to copy, so a rare word stays rare),
// warm in the page cache, against grep -r -l -F and ripgrep (rg -l -F, one
// thread and all threads) on the same *.txt files. Each comparison (one
// thread, all threads, grep and rfcdump) is measured apart, its contenders
// in turn round by round. Prints the median time of each with its range, the
// ratios of the medians and the median of the ratios within rounds, and the
// peak resident memory of a whole `rfcdump --search` run.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "search/RFCTextSearch.h"
#include "selection/RFCDirCatalogue.h"

namespace {

namespace fs = std::filesystem;

constexpr int CFileCount = 9300;
// Rounds of each comparison: enough for a median that a few runs slowed by
// other work on the machine do not move.
constexpr int CRounds = 9;

uint64_t Hash(uint64_t A, uint64_t B)
{
    uint64_t H = 1469598103934665603ull ^ (A * 0x9E3779B97F4A7C15ull) ^ (B + 0x632BE59BD9B4E019ull);
    H ^= H >> 33;
    H *= 0xFF51AFD7ED558CCDull;
    H ^= H >> 33;
    H *= 0xC4CEB9FE1A85EC53ull;
    return H ^ (H >> 33);
}

bool IsLetter(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Text with every word of six letters or more varied for copy Copy: three of
// its inner letters replaced (their case kept), the same way throughout the copy.
std::string VaryWords(std::string_view Text, int Copy)
{
    std::string Out(Text);
    size_t I = 0;
    while (I < Out.size()) {
        if (!IsLetter(static_cast<unsigned char>(Out[I]))) {
            ++I;
            continue;
        }
        size_t End = I;
        uint64_t WordHash = 0;
        while (End < Out.size() && IsLetter(static_cast<unsigned char>(Out[End]))) {
            WordHash = WordHash * 131 + static_cast<unsigned char>(Out[End] | 0x20);
            ++End;
        }
        if (End - I >= 6) {
            const uint64_t H = Hash(WordHash, static_cast<uint64_t>(Copy));
            for (size_t K = 0; K < 3; ++K) {
                char& C = Out[I + 2 + K];
                const char Base = (C >= 'a' && C <= 'z') ? 'a' : 'A';
                C = static_cast<char>(Base + (H >> (8 * K)) % 26);
            }
        }
        I = End;
    }
    return Out;
}

std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The generated directory (made on first use, kept between runs) and its total size.
std::string MakeDirectory(uintmax_t& TotalBytes)
{
    const fs::path Path = fs::path(LEXTANT_BENCH_WORK_DIR) / "search9300";
    const fs::path Marker = Path / ".complete";
    if (!fs::exists(Marker)) {
        std::fprintf(stderr, "generating %s ...\n", Path.c_str());
        fs::remove_all(Path);
        fs::create_directories(Path);
        std::vector<std::string> Sources;
        std::vector<fs::path> Names;
        for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
            if (Item.path().extension() == ".txt" && Item.file_size() > 0)
                Names.push_back(Item.path());
        std::sort(Names.begin(), Names.end());
        for (const fs::path& Name : Names)
            Sources.push_back(ReadAll(Name));
        for (int I = 0; I < CFileCount; ++I) {
            const std::string& Source = Sources[static_cast<size_t>(I) % Sources.size()];
            std::string Text;
            if (I < static_cast<int>(Sources.size())) {
                // The first copy of each file is the real one.
                Text = Source;
            } else {
                // Later copies: a stretch of whole lines, 16 to 112 KB, its words varied.
                const uint64_t H = Hash(static_cast<uint64_t>(I), 7);
                const size_t Want = std::min<size_t>(Source.size(), 16384 + H % 98304);
                size_t Start = Source.size() > Want ? (H >> 20) % (Source.size() - Want) : 0;
                Start = Start == 0 ? 0 : Source.find('\n', Start) + 1;
                size_t End = std::min(Source.size(), Start + Want);
                const size_t LineEnd = Source.find('\n', End);
                End = LineEnd == std::string::npos ? Source.size() : LineEnd + 1;
                Text = VaryWords(std::string_view(Source).substr(Start, End - Start), I);
            }
            std::ofstream(Path / ("rfc" + std::to_string(20000 + I) + ".txt"), std::ios::binary) << Text;
        }
        ResetRFCDirCatalogue();
        GetRFCDirCatalogue(Path.string());
        fs::create_directory(Marker);
    }
    TotalBytes = 0;
    for (const auto& Item : fs::directory_iterator(Path))
        if (Item.path().extension() == ".txt")
            TotalBytes += Item.file_size();
    return Path.string();
}

double Seconds(const std::function<void()>& Fn)
{
    const auto Start = std::chrono::steady_clock::now();
    Fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Runs Argv with its output thrown away.
void RunProgram(const std::vector<std::string>& Argv)
{
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> Args;
    for (const std::string& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    pid_t Pid = 0;
    const int Error = ::posix_spawnp(&Pid, Args[0], &Actions, nullptr, Args.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error == 0) {
        int Status = 0;
        ::waitpid(Pid, &Status, 0);
    }
}

// The peak resident memory of a run of Argv in MB, measured by GNU time: the
// peak a parent sees through wait4 also counts the pages of the parent's own
// copy of itself that the child had before it started the program, and this
// benchmark holds a large catalogue. Negative without /usr/bin/time.
double PeakMemory(const std::vector<std::string>& Argv)
{
    if (::access("/usr/bin/time", X_OK) != 0)
        return -1;
    const std::string Out = (fs::path(LEXTANT_BENCH_WORK_DIR) / "search-peak.txt").string();
    std::vector<std::string> Timed{"/usr/bin/time", "-f", "%M", "-o", Out};
    Timed.insert(Timed.end(), Argv.begin(), Argv.end());
    RunProgram(Timed);
    std::ifstream In(Out);
    long Kilobytes = -1;
    In >> Kilobytes;
    return Kilobytes < 0 ? -1 : static_cast<double>(Kilobytes) / 1024.0;
}

bool HaveProgram(const char* Name)
{
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

struct TContender {
    std::string Name;
    std::function<void()> Run;
    std::vector<double> Times; // one per round, in round order

    double Median() const
    {
        std::vector<double> Sorted = Times;
        std::sort(Sorted.begin(), Sorted.end());
        return Sorted[Sorted.size() / 2];
    }
};

// The median over the rounds of A's time divided by B's in the same round:
// the two ran one right after the other, under the same load.
double PairedRatio(const TContender& A, const TContender& B)
{
    std::vector<double> Ratios;
    for (size_t I = 0; I < A.Times.size() && I < B.Times.size(); ++I)
        Ratios.push_back(A.Times[I] / B.Times[I]);
    std::sort(Ratios.begin(), Ratios.end());
    return Ratios[Ratios.size() / 2];
}

// Runs the contenders of a group in turn, round after round, after one
// warm-up run each (every file in the page cache for every one of them). The
// order is turned round every other round (A B, B A, A B, ...), so each
// contender follows the others as often as the others follow it: what a run
// leaves behind (processes, caches, the processors it woke) weighs on each
// side alike, and a group is measured apart from the other groups.
void MeasureInTurn(const std::vector<TContender*>& Group, int Rounds)
{
    for (TContender* C : Group)
        C->Run();
    for (int Round = 0; Round < Rounds; ++Round)
        for (size_t K = 0; K < Group.size(); ++K) {
            TContender& C = *Group[Round % 2 == 0 ? K : Group.size() - 1 - K];
            C.Times.push_back(Seconds(C.Run));
        }
}

struct TCase {
    const char* Name;
    const char16_t* Text;
    bool MatchCase;
};

} // namespace

int main(int argc, char** argv)
{
    // An argument picks the cases whose name holds it.
    const std::string Only = argc > 1 ? argv[1] : "";
    uintmax_t Total = 0;
    const std::string Dir = MakeDirectory(Total);
    ResetRFCDirCatalogue();
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir);
    std::vector<std::string> Files;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I)
        Files.push_back(Catalogue.GetFileName(I));
    std::printf("directory: %zu files, %.0f MB; %u processors\n", Files.size(), static_cast<double>(Total) / 1e6,
                std::thread::hardware_concurrency());
    const bool HaveRg = HaveProgram("rg");
    if (!HaveRg)
        std::printf("rg not installed: ripgrep left out\n");

    const TCase Cases[] = {
        {"rare literal", u"Content-Length", true},
        {"case-insensitive rare word", u"keepalive", false},
        {"common word", u"the", true},
    };
    for (const TCase& Case : Cases) {
        if (std::string(Case.Name).find(Only) == std::string::npos)
            continue;
        const TTextQuery Query{Case.Text, Case.MatchCase, false};
        const std::string Text = Utf16ToUtf8(Case.Text);
        size_t OurFiles = 0;
        auto Ours = [&](unsigned Threads) {
            OurFiles = 0;
            SearchRFCFiles(Dir, Files, Query,
                           [&](std::vector<TSearchFileResult>&& Results, size_t) { OurFiles += Results.size(); },
                           Threads);
        };
        std::vector<std::string> Rg{"rg", "-l", "-F", "--no-ignore", "-g", "*.txt"};
        std::vector<std::string> Grep{"grep", "-r", "-l", "-F", "--include=*.txt"};
        if (!Case.MatchCase) {
            Rg.push_back("-i");
            Grep.push_back("-i");
        }
        Rg.insert(Rg.end(), {"--", Text, Dir});
        Grep.insert(Grep.end(), {"--", Text, Dir});
        std::vector<std::string> Rg1Argv = Rg;
        Rg1Argv.insert(Rg1Argv.begin() + 1, "-j1");
        std::vector<std::string> Dump{RFCDUMP_PROGRAM, "--search", Dir};
        if (Case.MatchCase)
            Dump.push_back("--match-case");
        Dump.push_back(Text);

        TContender Ours1{"search, 1 thread", [&] { Ours(1); }, {}};
        TContender Rg1{"rg -j1", [&] { RunProgram(Rg1Argv); }, {}};
        TContender OursAll{"search, all threads", [&] { Ours(0); }, {}};
        TContender RgAll{"rg", [&] { RunProgram(Rg); }, {}};
        TContender GrepR{"grep -r", [&] { RunProgram(Grep); }, {}};
        TContender DumpRun{"rfcdump --search", [&] { RunProgram(Dump); }, {}};
        // Each comparison is measured as a group of its own, in turn.
        MeasureInTurn(HaveRg ? std::vector<TContender*>{&Ours1, &Rg1} : std::vector<TContender*>{&Ours1}, CRounds);
        MeasureInTurn(HaveRg ? std::vector<TContender*>{&OursAll, &RgAll} : std::vector<TContender*>{&OursAll},
                      CRounds);
        MeasureInTurn({&GrepR, &DumpRun}, CRounds);
        const double Peak = PeakMemory(Dump);

        std::printf("\n%s: \"%s\"%s, %zu files with hits\n", Case.Name, Text.c_str(),
                    Case.MatchCase ? "" : " (case-insensitive)", OurFiles);
        std::vector<const TContender*> Shown{&Ours1};
        if (HaveRg)
            Shown.push_back(&Rg1);
        Shown.push_back(&OursAll);
        if (HaveRg)
            Shown.push_back(&RgAll);
        Shown.insert(Shown.end(), {&GrepR, &DumpRun});
        for (const TContender* C : Shown) {
            const auto [Low, High] = std::minmax_element(C->Times.begin(), C->Times.end());
            std::printf("  %-22s %8.1f ms   (%.1f to %.1f)\n", C->Name.c_str(), C->Median() * 1e3, *Low * 1e3,
                        *High * 1e3);
        }
        if (HaveRg) {
            std::printf("  ratio 1 thread / rg -j1:       %.2f   (in the same rounds: %.2f)\n",
                        Ours1.Median() / Rg1.Median(), PairedRatio(Ours1, Rg1));
            std::printf("  ratio all threads / rg:        %.2f   (in the same rounds: %.2f)\n",
                        OursAll.Median() / RgAll.Median(), PairedRatio(OursAll, RgAll));
        }
        std::printf("  ratio all threads / grep -r:   %.2f\n", OursAll.Median() / GrepR.Median());
        std::printf("  peak RSS of rfcdump --search:  %.1f MB\n", Peak);
    }
    return 0;
}
