// The Select RFC dialog's refill on the GUI thread: from a change of the
// filter text to the list filled and its columns sized, on 9,000 files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <cstdlib>

#include "bench/SelectionBenchData.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/SelectRFCForms.h"

namespace {

// Points at the dialog on main's stack; main sets it before the benchmarks run, since BM_Refill
// uses it unchecked.
TSelectRFCForm* Form = nullptr;

void BM_Refill(benchmark::State& State, const char* Text)
{
    const QString Filter = QString::fromLatin1(Text);
    int Rows = 0;
    for (auto _ : State) {
        // Emptying the box off the clock makes the next setText a real change; setting the same
        // text again would signal nothing and time no refill.
        State.PauseTiming();
        Form->RFCFilterEdit->clear();
        QApplication::processEvents();
        State.ResumeTiming();
        Form->RFCFilterEdit->setText(Filter);
        // Kept inside the timing so that work the edit leaves in the event queue is counted too.
        QApplication::processEvents();
        Rows = Form->RFCFileList->model()->rowCount();
    }
    State.counters["rows"] = Rows;
}
BENCHMARK_CAPTURE(BM_Refill, the, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refill, http, "http")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refill, zzz, "zzz")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSelectRFCForm Dialog;
    Dialog.SetRFCDirectory(SelectionBench::RFCDirectory());
    Dialog.show();
    // Handles the events of the first showing here, so they don't count towards the first
    // iteration.
    QApplication::processEvents();
    Form = &Dialog;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
