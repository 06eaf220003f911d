// Opening rfc9110.txt in the main window with an errata file beside it (the
// RFC's errata found in the text, listed, badged in the tree and marked)
// against opening it from a folder without one, in interleaved rounds
// (without, with, without, ...), and the ratio of their medians (goal: at
// most 1.10). The errata file is the generated one of bench_errata, or
// `--errata FILE`; it is read in the warm-up, as a program that has opened
// an RFC of that folder before has it. Also the first opening, with the
// file's read. Runs on the offscreen platform unless told otherwise.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ErrataViews.h"
#include "app/MainForms.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "bench/ErrataBenchData.h"
#include "controls/XRichEdits.h"

namespace {

namespace fs = std::filesystem;

constexpr int CRounds = 9;
constexpr int CRoundOpenings = 3;

// Milliseconds of one opening of File in the emptied window, repainting included.
double OpenOnce(TMainForm& Form, const std::string& File)
{
    Form.TextRichEdit()->SetAllText("");
    QApplication::processEvents();
    return MillisecondsOf([&] {
        Form.LoadDocument(File);
        QApplication::processEvents();
    });
}

} // namespace

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication App(argc, argv);
    const fs::path Work = fs::path(LEXTANT_BENCH_WORK_DIR) / "errata-viewer";
    std::string Errata = std::string(LEXTANT_BENCH_WORK_DIR) + "/errata/errata.json";
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], "--errata") == 0)
            Errata = argv[I + 1];
    if (!fs::exists(Errata))
        WriteGeneratedErrata(Errata, LEXTANT_ERRATA_FIXTURE);
    for (const char* Side : {"with", "without"}) {
        fs::create_directories(Work / Side);
        fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc9110.txt", Work / Side / "rfc9110.txt",
                      fs::copy_options::overwrite_existing);
    }
    fs::copy_file(Errata, Work / "with" / "errata.json", fs::copy_options::overwrite_existing);
    const std::string With = (Work / "with" / "rfc9110.txt").string();
    const std::string Without = (Work / "without" / "rfc9110.txt").string();

    TMainForm Window;
    Window.resize(1200, 800);
    Window.show();
    QApplication::processEvents();
    OpenOnce(Window, Without);
    const double First = OpenOnce(Window, With);
    std::printf("first opening with errata (errata.json read): %.1f ms, %zu errata of RFC 9110\n", First,
                Window.Errata().Document().Located.size());

    std::vector<double> WithTimes, WithoutTimes;
    for (int Round = 0; Round < CRounds; ++Round)
        for (int I = 0; I < CRoundOpenings; ++I) {
            WithoutTimes.push_back(OpenOnce(Window, Without));
            WithTimes.push_back(OpenOnce(Window, With));
        }
    const double Plain = Median(WithoutTimes);
    const double Full = Median(WithTimes);
    std::printf("opening rfc9110 without errata: %.1f ms median of %d\n", Plain, CRounds * CRoundOpenings);
    std::printf("opening rfc9110 with errata:    %.1f ms median of %d\n", Full, CRounds * CRoundOpenings);
    std::printf("ratio with / without errata: %.3f (goal: at most 1.10) %s\n", Full / Plain,
                Full / Plain <= 1.10 ? "met" : "MISSED");
    return 0;
}
