// bench_search: the text search of a directory the size of the whole RFC
// series (9,300 files, about 500 MB, generated from the real RFC files with
// their longer words varied from copy to copy, so a rare word stays rare),
// warm in the page cache, against grep -r -l -F and ripgrep (rg -l -F, one
// thread and all threads) on the same *.txt files, interleaved round by
// round. Prints the median time of each and the ratios, and the peak
// resident memory of a whole `rfcdump --search` run.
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
constexpr int CRounds = 5;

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
        for (const auto& Item : fs::directory_iterator(LEXTANT_RFC_DIR))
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
    std::vector<double> Times;

    double Median()
    {
        std::sort(Times.begin(), Times.end());
        return Times[Times.size() / 2];
    }
};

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
        std::vector<std::string> Rg1 = Rg;
        Rg1.insert(Rg1.begin() + 1, "-j1");
        std::vector<std::string> Dump{RFCDUMP_PROGRAM, "--search", Dir};
        if (Case.MatchCase)
            Dump.push_back("--match-case");
        Dump.push_back(Text);

        std::vector<TContender> All;
        All.push_back({"search, 1 thread", [&] { Ours(1); }, {}});
        if (HaveRg)
            All.push_back({"rg -j1", [&] { RunProgram(Rg1); }, {}});
        All.push_back({"search, all threads", [&] { Ours(0); }, {}});
        if (HaveRg)
            All.push_back({"rg", [&] { RunProgram(Rg); }, {}});
        All.push_back({"grep -r", [&] { RunProgram(Grep); }, {}});
        All.push_back({"rfcdump --search", [&] { RunProgram(Dump); }, {}});
        // Warm-up: every file in the page cache for every contender.
        for (TContender& C : All)
            C.Run();
        for (int Round = 0; Round < CRounds; ++Round)
            for (TContender& C : All)
                C.Times.push_back(Seconds(C.Run));
        const double Peak = PeakMemory(Dump);

        std::printf("\n%s: \"%s\"%s, %zu files with hits\n", Case.Name, Text.c_str(),
                    Case.MatchCase ? "" : " (case-insensitive)", OurFiles);
        std::vector<double> Medians;
        for (TContender& C : All) {
            Medians.push_back(C.Median());
            std::printf("  %-22s %8.1f ms\n", C.Name.c_str(), Medians.back() * 1e3);
        }
        if (HaveRg) {
            std::printf("  ratio 1 thread / rg -j1:       %.2f\n", Medians[0] / Medians[1]);
            std::printf("  ratio all threads / rg:        %.2f\n", Medians[2] / Medians[3]);
        }
        std::printf("  ratio all threads / grep -r:   %.2f\n", Medians[HaveRg ? 2 : 1] / Medians[HaveRg ? 4 : 2]);
        std::printf("  peak RSS of rfcdump --search:  %.1f MB\n", Peak);
    }
    return 0;
}
