// Find in the main window on rfc8881, the largest sample RFC: typing "the"
// into the Find dialog, which finds every hit (tens of thousands), selects
// the first, counts them and repaints the view with every hit in sight
// highlighted, against the anchor of one case-insensitive QString::indexOf
// pass over the view's text counting the same word. Interleaved rounds (our
// Find, the anchor, ...), medians and their ratio; goal: the highlighting
// within 100 ms. A plain program on the offscreen platform.
#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/FindDialogs.h"
#include "app/FindHighlights.h"
#include "app/MainForms.h"
#include "app/TextOverlays.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "controls/XRichEdits.h"

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication Application(argc, argv);
    TMainForm Form;
    Form.ShowMessage = [](QWidget*, const QString&) {};
    Form.resize(1200, 900);
    Form.show();
    Form.LoadDocument(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc8881.txt");
    QApplication::processEvents();
    Form.EditFind()->trigger();
    QApplication::processEvents();
    auto* Edit = Form.FindDialog()->findChild<QLineEdit*>(QStringLiteral("FindWhatEdit"));
    TXRichEdit& View = *Form.TextRichEdit();
    const QString Text = View.toPlainText();

    constexpr int CRounds = 15;
    std::vector<double> Ours;
    std::vector<double> Anchor;
    size_t Hits = 0;
    qsizetype AnchorHits = 0;
    for (int Round = 0; Round < CRounds; ++Round) {
        Edit->clear();
        View.SetSelection({0, 0});
        QApplication::processEvents();
        Ours.push_back(MillisecondsOf([&] {
            Edit->setText(QStringLiteral("the"));
            View.viewport()->repaint();
            Form.TextOverlay().repaint();
        }));
        Hits = Form.ViewFind().Count();
        Anchor.push_back(MillisecondsOf([&] {
            AnchorHits = 0;
            for (qsizetype At = Text.indexOf(QStringLiteral("the"), 0, Qt::CaseInsensitive); At >= 0;
                 At = Text.indexOf(QStringLiteral("the"), At + 3, Qt::CaseInsensitive))
                ++AnchorHits;
        }));
    }
    const double OursMedian = Median(Ours);
    const double AnchorMedian = Median(Anchor);
    std::printf("Find \"the\" in rfc8881: %zu hits highlighted and counted, median %.2f ms (goal: at most 100 ms)\n", Hits,
                OursMedian);
    std::printf("anchor: QString::indexOf over the view's text, %lld hits, median %.2f ms\n",
                static_cast<long long>(AnchorHits), AnchorMedian);
    std::printf("ratio of medians: %.2f; %s\n", OursMedian / AnchorMedian, OursMedian <= 100.0 ? "goal met" : "GOAL MISSED");
    return OursMedian <= 100.0 ? 0 : 1;
}
