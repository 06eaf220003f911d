// The folders of RFC files the catalogue, Select RFC and search benchmarks
// run on: generated in the build folder in the shape of the real collection
// (at 1x 9,316 files, about 550 MB: the short early RFCs, a fifth of them
// under 1 KB, files of tens of kilobytes, a few of hundreds and one of
// 1.6 MB), or given on the command line with --dir DIR.
//
// Each generated file is made from one of the sample RFCs of the repository:
// its head (header block and title) and a stretch of its lines, cut to the
// file's size, with every word of six letters or more varied for that file
// (three inner letters replaced, the same way throughout the file). So the
// titles differ from file to file, a common short word ("the") is in most
// files, and a long word stays as rare as in the real series. The first
// copy of each sample is the sample itself. The 10x folder repeats the
// 1x shape ten times under new names.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace RfcCollection {

namespace fs = std::filesystem;

// Files of the 1x folder: the size of the real collection.
constexpr int COneTimesFiles = 9316;

inline uint64_t Mix(uint64_t A, uint64_t B)
{
    uint64_t H = 1469598103934665603ull ^ (A * 0x9E3779B97F4A7C15ull) ^ (B + 0x632BE59BD9B4E019ull);
    H ^= H >> 33;
    H *= 0xFF51AFD7ED558CCDull;
    H ^= H >> 33;
    H *= 0xC4CEB9FE1A85EC53ull;
    return H ^ (H >> 33);
}

// A number in [0, 1) drawn from H.
inline double Unit(uint64_t H)
{
    return static_cast<double>(H >> 11) / 9007199254740992.0;
}

inline bool IsLetter(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Text with every word of six letters or more varied for copy Copy.
inline void VaryWords(std::string& Out, uint64_t Copy)
{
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
            const uint64_t H = Mix(WordHash, Copy);
            for (size_t K = 0; K < 3; ++K) {
                char& C = Out[I + 2 + K];
                const char Base = (C >= 'a' && C <= 'z') ? 'a' : 'A';
                C = static_cast<char>(Base + (H >> (8 * K)) % 26);
            }
        }
        I = End;
    }
}

// The size of file Position (0-based) of a 1x collection: early RFCs are
// short, later ones spread around 45 KB, one is the largest sample.
inline size_t SizeOf(int Position, size_t Largest)
{
    const uint64_t H = Mix(static_cast<uint64_t>(Position), 11);
    const double U = Unit(H);
    double Size;
    if (Position < 800) {
        Size = 400 * std::pow(100.0, U); // 400 B to 40 KB, a fifth under 1 KB
    } else if (Position < 2000) {
        Size = 3000 * std::pow(200000.0 / 3000, U);
    } else if (Position == 8880) {
        Size = static_cast<double>(Largest);
    } else {
        // Log-normal around 45 KB (a sum of uniforms stands in for the normal).
        double Normal = -6;
        for (int K = 0; K < 12; ++K)
            Normal += Unit(Mix(H, static_cast<uint64_t>(K)));
        Size = std::clamp(45000 * std::exp(0.9 * Normal), 4000.0, 1000000.0);
    }
    return static_cast<size_t>(Size);
}

struct TSample {
    std::string Text;
    size_t HeadEnd = 0; // end of the head: the first 40 lines or 3 KB, whole lines
};

inline std::vector<TSample> ReadSamples()
{
    std::vector<fs::path> Names;
    for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Item.path().extension() == ".txt" && Item.file_size() > 0)
            Names.push_back(Item.path());
    std::sort(Names.begin(), Names.end());
    std::vector<TSample> Samples;
    for (const fs::path& Name : Names) {
        std::ifstream In(Name, std::ios::binary);
        TSample S;
        S.Text.assign(std::istreambuf_iterator<char>(In), {});
        size_t End = 0;
        for (int Line = 0; Line < 40 && End < S.Text.size() && End < 3000; ++Line) {
            const size_t Lf = S.Text.find('\n', End);
            End = Lf == std::string::npos ? S.Text.size() : Lf + 1;
        }
        S.HeadEnd = End;
        Samples.push_back(std::move(S));
    }
    if (Samples.empty())
        throw std::runtime_error("no sample RFCs in " LEXTANT_SAMPLE_RFCS);
    return Samples;
}

// The text of file Index of a collection.
inline std::string FileText(const std::vector<TSample>& Samples, size_t Largest, int Index)
{
    const int Position = Index % COneTimesFiles;
    if (Index < static_cast<int>(Samples.size()))
        return Samples[static_cast<size_t>(Index)].Text;
    const size_t Want = SizeOf(Position, Largest);
    // A sample at least as long when there is one, chosen by the file.
    std::vector<size_t> Fit;
    for (size_t S = 0; S < Samples.size(); ++S)
        if (Samples[S].Text.size() >= Want)
            Fit.push_back(S);
    size_t Chosen = 0;
    if (Fit.empty()) {
        for (size_t S = 1; S < Samples.size(); ++S)
            if (Samples[S].Text.size() > Samples[Chosen].Text.size())
                Chosen = S;
    } else {
        Chosen = Fit[Mix(static_cast<uint64_t>(Index), 3) % Fit.size()];
    }
    const TSample& Sample = Samples[Chosen];
    std::string Text;
    if (Want <= Sample.HeadEnd) {
        const size_t Lf = Sample.Text.rfind('\n', Want);
        Text = Sample.Text.substr(0, Lf == std::string::npos || Lf == 0 ? Want : Lf + 1);
    } else {
        Text = Sample.Text.substr(0, Sample.HeadEnd);
        const size_t Body = Sample.Text.size() - Sample.HeadEnd;
        const size_t Rest = std::min(Want - Sample.HeadEnd, Body);
        size_t Start = Sample.HeadEnd;
        if (Body > Rest) {
            Start += Mix(static_cast<uint64_t>(Index), 5) % (Body - Rest);
            const size_t Lf = Sample.Text.find('\n', Start);
            Start = Lf == std::string::npos ? Sample.Text.size() : Lf + 1;
        }
        const size_t End = std::min(Sample.Text.size(), Start + Rest);
        const size_t Lf = Sample.Text.find('\n', End);
        Text.append(Sample.Text, Start, (Lf == std::string::npos ? Sample.Text.size() : Lf + 1) - Start);
    }
    VaryWords(Text, static_cast<uint64_t>(Index));
    return Text;
}

// The generated folder of Scale times the real collection, made when missing
// (on several threads) and kept between runs.
inline std::string Generated(int Scale)
{
    const fs::path Path = fs::path(LEXTANT_BENCH_WORK_DIR) / ("collection-" + std::to_string(Scale) + "x");
    const fs::path Marker = Path / ".complete-1";
    if (fs::exists(Marker))
        return Path.string();
    std::fprintf(stderr, "generating %s ...\n", Path.c_str());
    fs::remove_all(Path);
    fs::create_directories(Path);
    const std::vector<TSample> Samples = ReadSamples();
    size_t Largest = 0;
    for (const TSample& S : Samples)
        Largest = std::max(Largest, S.Text.size());
    const int Count = COneTimesFiles * Scale;
    const unsigned Threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> Workers;
    for (unsigned T = 0; T < Threads; ++T)
        Workers.emplace_back([&, T] {
            for (int I = static_cast<int>(T); I < Count; I += static_cast<int>(Threads)) {
                const std::string Text = FileText(Samples, Largest, I);
                std::ofstream(Path / ("rfc" + std::to_string(I + 1) + ".txt"), std::ios::binary) << Text;
            }
        });
    for (std::thread& W : Workers)
        W.join();
    std::ofstream(Marker) << "complete\n";
    return Path.string();
}

struct TFolder {
    std::string Label; // "1x", "10x" or the --dir argument
    std::string Path;
};

// The folders a benchmark runs on: "--dir DIR" (repeatable) names them,
// "--scale N" (repeatable) picks generated ones; without either, the
// generated 1x and 10x folders. The options are taken out of argv.
inline std::vector<TFolder> FoldersFromArguments(int& Argc, char** Argv)
{
    std::vector<TFolder> Folders;
    std::vector<int> Scales;
    int Kept = 1;
    for (int I = 1; I < Argc; ++I) {
        const std::string_view Arg = Argv[I];
        if ((Arg == "--dir" || Arg == "--scale") && I + 1 < Argc) {
            if (Arg == "--dir")
                Folders.push_back({Argv[I + 1], Argv[I + 1]});
            else
                Scales.push_back(std::max(1, std::atoi(Argv[I + 1])));
            ++I;
            continue;
        }
        Argv[Kept++] = Argv[I];
    }
    Argc = Kept;
    if (Folders.empty() && Scales.empty())
        Scales = {1, 10};
    for (const int Scale : Scales)
        Folders.push_back({std::to_string(Scale) + "x", Generated(Scale)});
    return Folders;
}

} // namespace RfcCollection
