// The program: one main window, run until it closes.
//
// For screenshots of the documentation, two environment variables make the
// program open a document, write an image of its window and quit:
//   LEXTANT_SCREENSHOT=out.png LEXTANT_SCREENSHOT_DOCUMENT=rfc791.txt
//   [LEXTANT_SCREENSHOT_LINE=N: line N (from 0) scrolled to the top first]
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "app/MainForms.h"
#include "controls/XRichEdits.h"

namespace {

// Time for the window to be laid out and painted before it is grabbed.
constexpr int CScreenshotDelayMs = 700;

// Opens the document, scrolls, grabs the window into the image file and quits.
void TakeScreenshot(TMainForm& Form, const char* Document, const char* Image, const char* Line)
{
    RunGuarded(&Form, Form.ShowMessage, [&] {
        Form.LoadDocument(Document);
        if (Line != nullptr) {
            Form.TextRichEdit()->ScrollRangeToTop(Form.TextRichEdit()->LineRange(std::atoi(Line) + 1));
            QCoreApplication::postEvent(&Form, new TUserMessageEvent(CSyncContentsParam));
        }
    });
    const QString ImagePath = QString::fromLocal8Bit(Image);
    QTimer::singleShot(CScreenshotDelayMs, &Form, [&Form, ImagePath] {
        if (!Form.grab().save(ImagePath, "PNG"))
            std::fprintf(stderr, "cannot write %s\n", ImagePath.toLocal8Bit().constData());
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char** argv)
{
    TApplication App(argc, argv);
    TMainForm Form;
    Form.show();
    const char* Image = std::getenv("LEXTANT_SCREENSHOT");
    const char* Document = std::getenv("LEXTANT_SCREENSHOT_DOCUMENT");
    if (Image != nullptr && Document != nullptr) {
        Form.ShowMessage = [](QWidget*, const QString& Text) { std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData()); };
        TakeScreenshot(Form, Document, Image, std::getenv("LEXTANT_SCREENSHOT_LINE"));
    }
    return App.exec();
}
