// Tabs of the main window: switching between rfc8881 and rfc9110 (the tab's
// document opened again, its place, history and Find text put back, the
// window repainted) against the anchor of opening the same document in a
// one-document window (LoadDocument and a repaint), interleaved; and the
// memory of the window with the two documents in tabs (each shown once, so
// each keeps its document) against the window with one of them (resident set
// from /proc/self/statm, the largest of the two documents open in both). A plain program on the offscreen platform.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DocumentTabs.h"
#include "app/MainForms.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication Application(argc, argv);
    const std::string Big = std::string(LEXTANT_SAMPLE_RFCS) + "/rfc8881.txt";
    const std::string Other = std::string(LEXTANT_SAMPLE_RFCS) + "/rfc9110.txt";
    TMainForm Form;
    Form.ShowMessage = [](QWidget*, const QString&) {};
    Form.resize(1200, 900);
    Form.show();
    QApplication::processEvents();
    const double Empty = ResidentMegabytes();
    Form.LoadDocument(Big);
    QApplication::processEvents();
    const double OneDocument = ResidentMegabytes();
    Form.Tabs().OpenFileInNewTab(Other);
    QApplication::processEvents();
    // Each tab shown once, so each keeps its document as a switch leaves it.
    for (const int Tab : {0, 1}) {
        Form.Tabs().Switch(Tab);
        Form.repaint();
        QApplication::processEvents();
    }
    const double TwoTabs = ResidentMegabytes();

    constexpr int CRounds = 11;
    std::vector<double> Switches;
    std::vector<double> Opens;
    for (int Round = 0; Round < CRounds; ++Round) {
        Switches.push_back(MillisecondsOf([&] {
            Form.Tabs().Switch(Form.Tabs().Current() == 0 ? 1 : 0);
            Form.repaint();
        }));
        Opens.push_back(MillisecondsOf([&] {
            Form.LoadDocument(Form.Tabs().Current() == 0 ? Big : Other);
            Form.repaint();
        }));
    }
    const double AfterRounds = ResidentMegabytes();
    const double Switch = Median(Switches);
    std::printf("tab switch rfc8881 <-> rfc9110: median %.1f ms (goal: at most 50 ms) %s\n", Switch,
                Switch <= 50.0 ? "goal met" : "GOAL MISSED");
    std::printf("anchor: opening the same document in the window, median %.1f ms (ratio %.2f)\n", Median(Opens),
                Switch / Median(Opens));
    std::printf("resident set: one document %.1f MB, two tabs %.1f MB; the extra tab costs %.1f MB (%.2fx of one "
                "document's window; goal: at most 1.2x)\n",
                OneDocument, TwoTabs, TwoTabs - OneDocument, TwoTabs / OneDocument);
    std::printf("resident set after the rounds (each an open and a switch): %.1f MB (%.2fx of one document's window)\n",
                AfterRounds, AfterRounds / OneDocument);
    std::printf("the window without a document: %.1f MB; rfc8881 in it costs %.1f MB\n", Empty, OneDocument - Empty);
    return 0;
}
