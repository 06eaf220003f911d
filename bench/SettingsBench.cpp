// Closing the program with a large configuration file: the main window's
// settings loaded and saved (TMainFormConfig::LoadConfig then SaveConfig)
// against the anchor, the same file loaded and saved by the XML library
// alone. The files have N "recent" elements (a crafted configuration); the
// two sides run interleaved, A B A B, and the ratio of the medians is printed
// for each N: it stays flat when the save is linear in the file's size. The
// files are generated in the build folder. Runs on the offscreen platform
// unless told otherwise; arguments are ignored.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "settings/MainFormConfigs.h"

namespace {

std::string WriteConfiguration(const std::filesystem::path& Directory, int Count)
{
    const std::filesystem::path Path = Directory / ("bench-" + std::to_string(Count) + ".config");
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<config split=\"3000 10000\">\r\n"
           "\t<placement State=\"0\" Left=\"10\" Top=\"20\" Width=\"640\" Height=\"480\"/>\r\n";
    for (int I = 0; I < Count; ++I)
        Out << "\t<recent file=\"/home/user/rfc/rfc" << I << ".txt\"/>\r\n";
    Out << "</config>";
    return Path.string();
}

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double AnchorRound(const std::string& Source, const std::string& Target)
{
    std::filesystem::copy_file(Source, Target, std::filesystem::copy_options::overwrite_existing);
    const auto Start = std::chrono::steady_clock::now();
    const IXmlDocument Document = LoadConfigDocument(Target);
    SaveConfigDocument(Document, Target);
    return Seconds(Start);
}

double SettingsRound(const std::string& Source, const std::string& Target)
{
    std::filesystem::copy_file(Source, Target, std::filesystem::copy_options::overwrite_existing);
    QMainWindow Window;
    QMenu* Menu = Window.menuBar()->addMenu(QStringLiteral("&File"));
    QAction* Exit = Menu->addAction(QStringLiteral("E&xit"));
    const auto Start = std::chrono::steady_clock::now();
    {
        TMainFormConfig Config(Window, *Exit, Target);
        Config.LoadConfig();
        Config.SaveConfig();
    }
    return Seconds(Start);
}

} // namespace

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication App(argc, argv);
    const std::filesystem::path Directory = std::filesystem::path(LEXTANT_BENCH_WORK_DIR) / "settings";
    std::filesystem::create_directories(Directory);
    constexpr int CRounds = 5;
    std::printf("%10s %12s %14s %12s %8s\n", "recent", "file MB", "settings s", "anchor s", "ratio");
    for (const int Count : {25000, 50000, 100000, 200000}) {
        const std::string Source = WriteConfiguration(Directory, Count);
        const std::string Target = (Directory / "work.config").string();
        std::vector<double> Anchor, Settings;
        for (int Round = 0; Round < CRounds; ++Round) {
            Anchor.push_back(AnchorRound(Source, Target));
            Settings.push_back(SettingsRound(Source, Target));
        }
        const double FileMB = static_cast<double>(std::filesystem::file_size(Source)) / 1e6;
        std::printf("%10d %12.1f %14.4f %12.4f %8.2f\n", Count, FileMB, Median(Settings), Median(Anchor),
                    Median(Settings) / Median(Anchor));
        std::fflush(stdout);
        std::filesystem::remove(Source);
        std::filesystem::remove(Target);
    }
    return 0;
}
