// Opening the largest RFC of the RFC folder in the main window, end to end
// (read, normalise, text shown, contents built with every heading emphasised,
// view at the top, window repainted), against only putting the same text into
// a bare QPlainTextEdit of the same size and font. Prints the ratio of the two
// (goal: at most 1.5). Then the same opening with and without its references
// found and drawn as links, in interleaved rounds (without, with, without,
// ...), and the ratio of their medians (goal: at most 1.10). Runs on the
// offscreen platform unless told otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/MainForms.h"
#include "app/ReferenceNavigation.h"
#include "bench/BenchSupport.h"
#include "bench/RfcBenchFiles.h"
#include "controls/XRichEdits.h"
#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "platform/QtText.h"

namespace {

TMainForm* Form = nullptr;

// The text the window shows for the file, decoded once.
QString ShownText()
{
    TDocumentLines Lines;
    Lines.LoadFromFile(LargestRfcFile());
    NormaliseDocument(Lines);
    return ToQString(Lines.GetText(), Lines.GetEncoding());
}

void BM_BareSetPlainText(benchmark::State& State)
{
    const QString Text = ShownText();
    QPlainTextEdit Edit;
    Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    Edit.setFont(Form->TextRichEdit()->font());
    Edit.resize(Form->TextRichEdit()->size());
    Edit.show();
    QApplication::processEvents();
    for (auto _ : State) {
        State.PauseTiming();
        Edit.clear();
        QApplication::processEvents();
        State.ResumeTiming();
        Edit.setPlainText(Text);
        QApplication::processEvents();
    }
    State.counters["blocks"] = Edit.document()->blockCount();
}

// Opens the largest RFC once per round in the emptied main window.
void LoadLargestRfcEachRound(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        Form->TextRichEdit()->SetAllText("");
        QApplication::processEvents();
        State.ResumeTiming();
        Form->LoadDocument(LargestRfcFile());
        QApplication::processEvents();
    }
}

void BM_LoadDocument(benchmark::State& State)
{
    LoadLargestRfcEachRound(State);
    State.counters["blocks"] = Form->TextRichEdit()->document()->blockCount();
}

// One round of opening with or without links; the links are on again afterwards.
void BM_LoadDocumentLinks(benchmark::State& State, bool Links)
{
    Form->Navigation().SetLinksEnabled(Links);
    LoadLargestRfcEachRound(State);
    State.counters["links"] = static_cast<double>(Form->Navigation().References().size());
    Form->Navigation().SetLinksEnabled(true);
}

// Rounds of the interleaved pair, and openings per round.
constexpr int CLinkRounds = 9;
constexpr int CLinkRoundIterations = 3;

// Repeated, and compared by their medians: one run is easily off by a fifth on a busy machine.
BENCHMARK(BM_BareSetPlainText)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);

// Shows the usual table and keeps each benchmark's median time.
class TRatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (!R.error_occurred && R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                FMedians[R.run_name.function_name] = R.GetAdjustedRealTime();
            else if (!R.error_occurred && R.run_type == Run::RT_Iteration)
                FRounds[R.run_name.function_name].push_back(R.GetAdjustedRealTime());
        }
    }

    // The median time of the rounds of a benchmark registered several times, 0 when none ran.
    double RoundsMedian(const std::string& Name) const
    {
        const auto Found = FRounds.find(Name);
        if (Found == FRounds.end() || Found->second.empty())
            return 0;
        std::vector<double> Times = Found->second;
        std::sort(Times.begin(), Times.end());
        const size_t Middle = Times.size() / 2;
        return Times.size() % 2 == 1 ? Times[Middle] : (Times[Middle - 1] + Times[Middle]) / 2;
    }

    // The median time of a benchmark, 0 when it did not run.
    double Median(const std::string& Name) const
    {
        const auto Found = FMedians.find(Name);
        return Found == FMedians.end() ? 0 : Found->second;
    }

private:
    std::map<std::string, double> FMedians;
    std::map<std::string, std::vector<double>> FRounds;
};

} // namespace

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (LargestRfcFile().empty()) {
        std::fprintf(stderr, "bench_viewer: no *.txt file in %s\n", LEXTANT_SAMPLE_RFCS);
        return 1;
    }
    std::printf("file %s (%ju bytes)\n", LargestRfcFile().c_str(), std::filesystem::file_size(LargestRfcFile()));
    TMainForm Window;
    Window.show();
    QApplication::processEvents();
    Form = &Window;
    for (int Round = 0; Round < CLinkRounds; ++Round) {
        benchmark::RegisterBenchmark("BM_LoadDocumentWithoutLinks", BM_LoadDocumentLinks, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(CLinkRoundIterations);
        benchmark::RegisterBenchmark("BM_LoadDocumentWithLinks", BM_LoadDocumentLinks, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(CLinkRoundIterations);
    }
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const double Base = Reporter.Median("BM_BareSetPlainText");
    const double Full = Reporter.Median("BM_LoadDocument");
    if (Base > 0 && Full > 0)
        std::printf("ratio LoadDocument / bare setPlainText: %.2f (goal: at most 1.50)\n", Full / Base);
    const double Plain = Reporter.RoundsMedian("BM_LoadDocumentWithoutLinks");
    const double Linked = Reporter.RoundsMedian("BM_LoadDocumentWithLinks");
    if (Plain > 0 && Linked > 0)
        std::printf("medians of %d rounds: without links %.1f ms, with links %.1f ms; ratio %.3f (goal: at most 1.10)\n",
                    CLinkRounds, Plain, Linked, Linked / Plain);
    benchmark::Shutdown();
    return 0;
}
