// Printing the open document as the view shows it (page layout removed,
// headings bold): paginated for the printer's page, with a footer giving the
// document's name and the page number. Used for printing and for PDF export.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QTextCursor>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

// What to print: the view's document, its selection, the text font at
// actual size and the name shown in every page's footer.
struct TPrintJob {
    const QTextDocument* Document = nullptr;
    QTextCursor Selection;
    QFont TextFont;
    QString Title;
};

// The text to print: the selection's text when SelectionOnly and there is a
// selection, else the whole document; in Job's text font, formats kept
// (headings bold) but text colours dropped, so that everything is black on paper.
std::unique_ptr<QTextDocument> PrintedCopy(const TPrintJob& Job, bool SelectionOnly);

// Prints Job on Printer. The printer's range chooses what: everything, the
// pages fromPage()..toPage() (counted from 1; pages beyond the end are
// skipped), or the selection's text (the whole document when nothing is
// selected). Returns the number of pages printed; throws Exception when the
// printer cannot be opened (a PDF file that cannot be written).
int PrintDocument(const TPrintJob& Job, QPrinter& Printer);

// The pages of a print on a painter already begun on its device: Page is
// the printable rectangle in device pixels, Resolution the device's dots per
// inch. Pages First..Last (from 1, clamped to the document's; 0 for Last:
// to the end) of what PrintedCopy(Job, SelectionOnly) gives are painted,
// NewPage called between two of them. Every laid-out line is painted on
// exactly one page, the one that holds it whole (nothing of a line is drawn,
// even clipped, on the page before or after). Returns the number of pages
// painted.
int PaintDocumentPages(const TPrintJob& Job, QPainter& Painter, const QRectF& Page, int Resolution,
                       bool SelectionOnly, int First, int Last, const std::function<void()>& NewPage);

// Writes the pages of Job (all of them) as a PDF file at Path with page
// Layout: into a new file beside Path that replaces it only when the whole
// PDF was written (a link is followed to the file it names); on failure the
// new file goes and Path stays as it was. Only a regular file is replaced:
// anything else there gives "Cannot save \"%s\": not a regular file". A
// file that cannot be created or written gives "Cannot create file \"%s\".
// %s" or "Cannot write file \"%s\". %s" with the system's reason. Returns
// the number of pages.
int ExportDocumentPdf(const TPrintJob& Job, const QString& Path, const QPageLayout& Layout);

// The footer of page Page of Count: "Title" on the left, "Page N of M" on the right.
QString PageFooterText(int Page, int Count);
