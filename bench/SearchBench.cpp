// bench_search: `rfcdump --search` as a whole process, its output (every hit
// line) thrown away, on each folder (the generated 1x and 10x collections,
// or --dir DIR), warm in the page cache, against ripgrep (`rg -n`, every
// hit line, on all threads and on two cores; `rg -j1 -n` on one core) and
// `grep -rn`. Each comparison is measured apart, its contenders in turn
// round by round (the order turned round every other round); the one-core
// runs are all pinned to the same processor, the two-core runs to the same
// two. Prints the median time of each with its range, the ratios of the
// goals (median of the ratios within rounds), the hit lines each printed
// and the peak memory of each program (by GNU time when it is installed).
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/RfcCollection.h"
#include "platform/Parallel.h"

namespace {

// The output target that is a pipe read by this program.
constexpr const char* CPipeOutput = "|";

// The result of one run of a program.
struct TRunResult {
    double Ms = 0;
    double PeakMb = 0;
    bool Ok = false;
};

// Runs Argv with standard output to OutPath (/dev/null), on the processors
// Cpus alone when there are any; its time and peak memory.
TRunResult RunProgram(const std::vector<std::string>& Argv, const std::vector<int>& Cpus = {},
                      const char* OutPath = "/dev/null", size_t* Lines = nullptr)
{
    std::vector<char*> Args;
    for (const std::string& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    TRunResult Result;
    pid_t Pid = -1;
    int Status = 0;
    rusage Usage{};
    // CPipeOutput: the output goes through a pipe that this program reads and drops.
    const bool Piped = std::string_view(OutPath) == CPipeOutput;
    int Pipe[2] = {-1, -1};
    if (Piped && ::pipe(Pipe) != 0)
        return Result;
    Result.Ms = MillisecondsOf([&] {
        Pid = ::fork();
        if (Pid == 0) {
            const int Out = Piped ? Pipe[1] : ::open(OutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (Out >= 0)
                ::dup2(Out, 1);
            if (Piped)
                ::close(Pipe[0]);
            if (!Cpus.empty()) {
                cpu_set_t Set;
                CPU_ZERO(&Set);
                for (const int Cpu : Cpus)
                    CPU_SET(Cpu, &Set);
                ::sched_setaffinity(0, sizeof Set, &Set);
            }
            ::execvp(Args[0], Args.data());
            ::_exit(127);
        }
        if (Piped) {
            ::close(Pipe[1]);
            static char Drain[1 << 16];
            for (ssize_t N; (N = ::read(Pipe[0], Drain, sizeof Drain)) > 0;)
                if (Lines != nullptr)
                    *Lines += static_cast<size_t>(std::count(Drain, Drain + N, '\n'));
            ::close(Pipe[0]);
        }
        if (Pid > 0)
            ::wait4(Pid, &Status, 0, &Usage);
    });
    Result.PeakMb = static_cast<double>(Usage.ru_maxrss) / 1024.0;
    // rfcdump exits with 0, rg and grep with 0 (hits) or 1 (none).
    Result.Ok = Pid > 0 && WIFEXITED(Status) && WEXITSTATUS(Status) <= 1;
    return Result;
}

// The peak resident memory of a run of Argv in MB, measured by GNU time
// when it is installed: the peak a parent sees through wait4 also counts
// the pages of the parent's own copy of itself that the child had before it
// started the program. Negative without /usr/bin/time. On the processors
// Cpus alone when there are any.
double PeakMemory(const std::vector<std::string>& Argv, const std::vector<int>& Cpus = {})
{
    if (::access("/usr/bin/time", X_OK) != 0)
        return -1;
    const std::string Out = std::string(LEXTANT_BENCH_WORK_DIR) + "/search-peak.txt";
    std::vector<std::string> Timed{"/usr/bin/time", "-f", "%M", "-o", Out};
    Timed.insert(Timed.end(), Argv.begin(), Argv.end());
    RunProgram(Timed, Cpus);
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
    TContender(std::string N, std::vector<std::string> A, std::vector<int> C = {})
        : Name(std::move(N)), Argv(std::move(A)), Cpus(std::move(C))
    {
    }
    std::string Name;
    std::vector<std::string> Argv;
    std::vector<int> Cpus; // none: every processor

    // Where the output goes: GNU grep stops at a file's first hit when it
    // writes to /dev/null, so its lines go through a pipe.
    std::string OutPath = "/dev/null";
    std::vector<double> Times;
    std::vector<double> Peaks;
};

// The contenders of a group in turn, round after round, after one warm-up
// run each; the order is turned round every other round.
bool MeasureInTurn(const std::vector<TContender*>& Group, int Rounds)
{
    for (TContender* C : Group)
        if (!RunProgram(C->Argv, C->Cpus, C->OutPath.c_str()).Ok) {
            std::printf("  %s failed\n", C->Name.c_str());
            return false;
        }
    for (int Round = 0; Round < Rounds; ++Round)
        for (size_t K = 0; K < Group.size(); ++K) {
            TContender& C = *Group[Round % 2 == 0 ? K : Group.size() - 1 - K];
            const TRunResult R = RunProgram(C.Argv, C.Cpus, C.OutPath.c_str());
            C.Times.push_back(R.Ms);
            C.Peaks.push_back(R.PeakMb);
        }
    return true;
}

double PairedRatio(const TContender& A, const TContender& B)
{
    std::vector<double> Ratios;
    for (size_t I = 0; I < A.Times.size() && I < B.Times.size(); ++I)
        Ratios.push_back(A.Times[I] / B.Times[I]);
    return Median(Ratios);
}

// The peak memory of C's program: by GNU time, else as its runs' parent saw it.
double PeakOf(const TContender& C)
{
    const double Measured = PeakMemory(C.Argv, C.Cpus);
    return Measured >= 0 ? Measured : *std::max_element(C.Peaks.begin(), C.Peaks.end());
}

void Show(const TContender& C)
{
    const auto [Low, High] = std::minmax_element(C.Times.begin(), C.Times.end());
    std::printf("  %-34s %9.1f ms  (%.1f to %.1f), peak %.1f MB\n", C.Name.c_str(), Median(C.Times), *Low, *High,
                PeakOf(C));
}

// How many lines Argv prints.
size_t OutputLines(const std::vector<std::string>& Argv)
{
    size_t Lines = 0;
    RunProgram(Argv, {}, CPipeOutput, &Lines);
    return Lines;
}

struct TCase {
    const char* Name;
    std::string Text;
    bool OneCore; // also compared on one core
    double Goal;  // the most rfcdump / rg may be on all threads
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RfcCollection::TFolder> Folders = RfcCollection::FoldersFromArguments(argc, argv);
    // An argument left picks the cases whose name holds it.
    const std::string Only = argc > 1 ? argv[1] : "";
    const bool HaveRg = HaveProgram("rg");
    if (!HaveRg)
        std::printf("rg not installed: ripgrep left out (scripts/bench.sh installs it)\n");
    // A word that only a few files hold: "Internet" as the generated files
    // vary it for one file (about one file in a hundred lacks the word, and
    // a few others share the variant). The common word is in most files.
    std::string Rare = "Internet";
    RfcCollection::VaryWords(Rare, 4321);
    const TCase Cases[] = {
        {"rare word", Rare, true, 1.0},
        {"common word", "the", false, 2.0},
    };
    // The processors this program may use; the one-core runs share the
    // last of them, the two-core runs (the machine the goals are set for)
    // the last two.
    std::vector<int> Usable;
    {
        cpu_set_t Set;
        CPU_ZERO(&Set);
        if (::sched_getaffinity(0, sizeof Set, &Set) == 0)
            for (int C = 0; C < CPU_SETSIZE; ++C)
                if (CPU_ISSET(C, &Set))
                    Usable.push_back(C);
    }
    const std::vector<int> OneCpu = Usable.empty() ? std::vector<int>() : std::vector<int>{Usable.back()};
    const std::vector<int> TwoCpus =
        Usable.size() < 3 ? std::vector<int>() : std::vector<int>{Usable[Usable.size() - 2], Usable.back()};
    std::printf("%u processors; one-core runs on processor %d", UsableProcessors(), OneCpu.empty() ? -1 : OneCpu[0]);
    if (!TwoCpus.empty())
        std::printf(", two-core runs on processors %d and %d", TwoCpus[0], TwoCpus[1]);
    std::printf("\n");
    for (const RfcCollection::TFolder& Folder : Folders) {
        const size_t Files = RfcCollection::fs::is_directory(Folder.Path)
                                 ? static_cast<size_t>(std::count_if(
                                       RfcCollection::fs::directory_iterator(Folder.Path), {},
                                       [](const auto& Item) { return Item.path().extension() == ".txt"; }))
                                 : 0;
        const int Rounds = Files > 50000 ? 3 : 7;
        std::printf("\nfolder %s: %zu files, %d rounds\n", Folder.Label.c_str(), Files, Rounds);
        for (const TCase& Case : Cases) {
            if (std::string(Case.Name).find(Only) == std::string::npos)
                continue;
            const std::vector<std::string> Dump{RFCDUMP_PROGRAM, "--search", Folder.Path, "--match-case", Case.Text};
            const std::vector<std::string> Rg{"rg", "-n", "-F", "--no-ignore", "-g", "*.txt", "--", Case.Text, Folder.Path};
            std::vector<std::string> Rg1 = Rg;
            Rg1.insert(Rg1.begin() + 1, "-j1");
            const std::vector<std::string> Grep{"grep", "-rna", "-F", "--include=*.txt", "--", Case.Text, Folder.Path};
            TContender DumpAll{"rfcdump --search, all threads", Dump};
            TContender RgAll{"rg -n, all threads", Rg};
            TContender DumpTwo{"rfcdump --search, two cores", Dump, TwoCpus};
            TContender RgTwo{"rg -n, two cores", Rg, TwoCpus};
            TContender DumpOne{"rfcdump --search, one core", Dump, OneCpu};
            TContender RgOne{"rg -j1 -n, one core", Rg1, OneCpu};
            TContender GrepRn{"grep -rna (output to a pipe)", Grep};
            GrepRn.OutPath = CPipeOutput;
            TContender DumpAgain{"rfcdump --search, all threads", Dump};
            std::printf("%s \"%s\": rfcdump prints %zu lines", Case.Name, Case.Text.c_str(), OutputLines(Dump) - 1);
            if (HaveRg)
                std::printf(", rg %zu", OutputLines(Rg));
            std::printf("\n");
            bool Ok = true;
            if (HaveRg) {
                Ok = MeasureInTurn({&DumpAll, &RgAll}, Rounds) && Ok;
                if (!TwoCpus.empty())
                    Ok = MeasureInTurn({&DumpTwo, &RgTwo}, Rounds) && Ok;
                if (Case.OneCore && !OneCpu.empty())
                    Ok = MeasureInTurn({&DumpOne, &RgOne}, Rounds) && Ok;
            }
            Ok = MeasureInTurn({&DumpAgain, &GrepRn}, Rounds) && Ok;
            if (!Ok)
                continue;
            if (HaveRg) {
                Show(DumpAll);
                Show(RgAll);
                if (!DumpTwo.Times.empty()) {
                    Show(DumpTwo);
                    Show(RgTwo);
                }
                if (!DumpOne.Times.empty()) {
                    Show(DumpOne);
                    Show(RgOne);
                }
            }
            Show(GrepRn);
            if (HaveRg) {
                std::printf("  ratio rfcdump / rg -n, all threads:       %.2f (goal <= %.0f)\n", PairedRatio(DumpAll, RgAll),
                            Case.Goal);
                if (!DumpTwo.Times.empty())
                    std::printf("  ratio rfcdump / rg -n, two cores:         %.2f (goal <= %.0f)\n",
                                PairedRatio(DumpTwo, RgTwo), Case.Goal);
                if (!DumpOne.Times.empty())
                    std::printf("  ratio rfcdump / rg -j1 -n, one core:      %.2f (goal <= 1)\n", PairedRatio(DumpOne, RgOne));
            }
            std::printf("  ratio rfcdump / grep -rn:                 %.2f\n", PairedRatio(DumpAgain, GrepRn));
            std::printf("  peak memory of rfcdump --search:          %.1f MB (goal < 100)\n", PeakOf(DumpAgain));
            if (!DumpTwo.Times.empty())
                std::printf("  peak memory, two cores:                   %.1f MB (goal < 100)\n", PeakOf(DumpTwo));
            std::fflush(stdout);
        }
    }
    return 0;
}
