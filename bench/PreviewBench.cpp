// The preview of a section of another RFC: with rfc9110 open in the main
// window, the preview of "Section 6.1 of RFC 9112" made from rfc9112's file
// (its lines split, the heading found, the lines after it cleaned of page
// furniture) and shown in the preview window, against the anchors of reading
// the file's bytes alone and of opening the whole document the usual way
// (read and normalise every line). Interleaved rounds, medians and ratios;
// goal: the preview within 50 ms. A plain program on the offscreen platform.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/LinkPreviews.h"
#include "app/MainForms.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "controls/XRichEdits.h"
#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "platform/TextFiles.h"

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    QApplication Application(argc, argv);
    TMainForm Form;
    Form.ShowMessage = [](QWidget*, const QString&) {};
    Form.show();
    const std::string Folder = LEXTANT_SAMPLE_RFCS;
    Form.LoadDocument(Folder + "/rfc9110.txt");
    QApplication::processEvents();
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = 9112;
    Target.Section = "6.1";
    TLinkPreviewPopup Popup(&Form);

    constexpr int CRounds = 21;
    std::vector<double> Preview;
    std::vector<double> Read;
    std::vector<double> Open;
    QString Heading;
    for (int Round = 0; Round < CRounds; ++Round) {
        Popup.hide();
        QApplication::processEvents();
        Preview.push_back(MillisecondsOf([&] {
            const TPreviewContent Content = Form.LinkPreviews().ContentFor(Target);
            Popup.ShowContent(Content, Form.mapToGlobal(QPoint(40, 80)), Form.TextRichEdit()->font());
            Popup.repaint();
            Heading = Content.Lines.isEmpty() ? QString() : Content.Lines.front();
        }));
        Read.push_back(MillisecondsOf([&] { (void)ReadFileBytes(Folder + "/rfc9112.txt"); }));
        Open.push_back(MillisecondsOf([&] {
            TDocumentLines Lines;
            Lines.LoadFromFile(Folder + "/rfc9112.txt");
            NormaliseDocument(Lines);
        }));
    }
    const double PreviewMedian = Median(Preview);
    std::printf("preview of section 6.1 of rfc9112 (\"%s\"): median %.3f ms (goal: at most 50 ms)\n",
                Heading.toUtf8().constData(), PreviewMedian);
    std::printf("anchor: reading rfc9112's bytes, median %.3f ms (ratio %.2f)\n", Median(Read), PreviewMedian / Median(Read));
    std::printf("anchor: opening rfc9112 whole (read and normalise), median %.3f ms (ratio %.2f)\n", Median(Open),
                PreviewMedian / Median(Open));
    std::printf("%s\n", PreviewMedian <= 50.0 ? "goal met" : "GOAL MISSED");
    return PreviewMedian <= 50.0 ? 0 : 1;
}
