/*
 * Covers another widget with a page of fixed HTML and turns clicks on its links into signals. The
 * constructor fills the page, leaves it hidden and watches the covered widget, so that a resize
 * there is copied to the page; ShowPage then brings it to the front. A palette change builds the
 * HTML again.
 */
#include "sync/StartPages.h"

#include <QEvent>
#include <QUrl>


namespace {

// The three href values must equal the link constants of TStartPage character for character: a
// link changed in one place alone would do nothing when clicked.
const char* const CStartPageHtml =
    "<h2>Lextant</h2>"
    "<p>Lextant reads RFCs, the IETF's standards and notes, from plain-text files on your disk: "
    "one clean text without the print layout, its contents beside it, references as links, "
    "and a search through every RFC of a folder.</p>"
    "<p>No folder of RFC files is set yet:</p>"
    "<ul>"
    "<li><a href=\"lextant:get-collection\">Get the RFC collection (about 500 MB)</a></li>"
    "<li><a href=\"lextant:choose-folder\">Choose a folder that holds RFC files...</a></li>"
    "<li><a href=\"lextant:open-file\">Open a file...</a></li>"
    "</ul>"
    "<p>Shortcuts:</p>"
    "<table cellspacing=\"4\">"
    "<tr><td><b>Ctrl+S</b></td><td>Select RFC: pick an RFC of the folder by words of its title</td></tr>"
    "<tr><td><b>Ctrl+Shift+F</b></td><td>Search RFCs: find a text in every RFC of the folder</td></tr>"
    "<tr><td><b>Ctrl+F</b></td><td>Find in the open RFC</td></tr>"
    "<tr><td><b>Alt+Left</b></td><td>Back to where you followed a reference</td></tr>"
    "</table>";

} // namespace

TStartPage::TStartPage(QWidget& Over) : QTextBrowser(&Over), FOver(Over)
{
    setObjectName(QStringLiteral("StartPage"));
    // Without this the browser would try to load "lextant:..." as a document in place of the page;
    // anchorClicked is still emitted.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    Fill();
    setGeometry(FOver.rect());
    hide();
    FOver.installEventFilter(this);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
        const QString Target = Link.toString();
        if (Target == QLatin1String(CGetCollectionLink))
            emit GetCollectionRequested();
        else if (Target == QLatin1String(CChooseFolderLink))
            emit ChooseFolderRequested();
        else if (Target == QLatin1String(COpenFileLink))
            emit OpenFileRequested();
    });
}

void TStartPage::ShowPage()
{
    setGeometry(FOver.rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void TStartPage::Fill()
{
    // A link's colour is fixed when the page is made: it is made again with
    // the colours of each palette (light text, dark links, after a switch).
    document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(palette().color(QPalette::Link).name()));
    // Must follow setDefaultStyleSheet: a default style sheet applies to HTML set after it.
    setHtml(QString::fromLatin1(CStartPageHtml));
}

void TStartPage::changeEvent(QEvent* Event)
{
    QTextBrowser::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange)
        Fill();
}

bool TStartPage::eventFilter(QObject* Watched, QEvent* Event)
{
    // Qt sends Resize after the size has changed, so rect() is already the new one.
    if (Watched == &FOver && Event->type() == QEvent::Resize)
        setGeometry(FOver.rect());
    return QTextBrowser::eventFilter(Watched, Event);
}
