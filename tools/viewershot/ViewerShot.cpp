// viewershot [--all-headings] FILE IMAGE.png [SECTION]: opens FILE in the
// main window (with View > All Headings on when asked), selects the contents
// node of SECTION (a section number such as 3.1 or A.2) as a click in the
// tree would, and writes an image of the window. Meant to run under a real X
// server (Xvfb) for the documentation's pictures.
#include <QAction>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStringList>
#include <QWindow>

#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/ContentTreeViews.h"
#include "app/ContentsOption.h"
#include "app/MainForms.h"
#include "platform/QtText.h"

namespace {

// Time for the window to be mapped, laid out and painted.
constexpr int CSettleMs = 500;

void ProcessEventsFor(int Ms)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The node whose components from the top level are those of Section ("3.1",
// "A.2"), or null.
TContentsNode* FindSection(const TContentTreeView& Tree, const QString& Section)
{
    TContentsNode* Found = nullptr;
    for (const QString& Part : Section.split(QChar(u'.'), Qt::SkipEmptyParts)) {
        bool IsNumber = false;
        uint32_t Component = Part.toUInt(&IsNumber);
        if (!IsNumber && Part.size() == 1)
            Component = Part.at(0).unicode();
        Found = FindChildSection(Tree, Found, Component);
        if (Found == nullptr)
            return nullptr;
    }
    return Found;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication App(argc, argv);
    QStringList Arguments = QCoreApplication::arguments();
    const bool AllHeadings = Arguments.size() > 1 && Arguments.at(1) == QStringLiteral("--all-headings");
    if (AllHeadings)
        Arguments.removeAt(1);
    if (Arguments.size() < 3 || Arguments.size() > 4) {
        std::fprintf(stderr, "usage: viewershot [--all-headings] FILE IMAGE.png [SECTION]\n");
        return 2;
    }
    bool Failed = false;
    TMainForm Form;
    Form.ShowMessage = [&Failed](QWidget*, const QString& Text) {
        std::fprintf(stderr, "viewershot: %s\n", Text.toLocal8Bit().constData());
        Failed = true;
    };
    Form.ContentsOption().Item()->setChecked(AllHeadings);
    Form.show();
    ProcessEventsFor(CSettleMs);

    RunGuarded(&Form, Form.ShowMessage, [&] { Form.LoadDocument(QStringToPath(Arguments.at(1))); });
    if (Arguments.size() == 4) {
        TContentsNode* Node = FindSection(*Form.ContentTreeView(), Arguments.at(3));
        if (Node == nullptr) {
            std::fprintf(stderr, "viewershot: no section %s\n", Arguments.at(3).toLocal8Bit().constData());
            return 1;
        }
        Form.ContentTreeView()->setCurrentItem(TContentTreeView::ItemOf(*Node));
    }
    ProcessEventsFor(CSettleMs);
    if (Failed)
        return 1;
    if (!Form.grab().save(Arguments.at(2), "PNG")) {
        std::fprintf(stderr, "viewershot: cannot write %s\n", Arguments.at(2).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
