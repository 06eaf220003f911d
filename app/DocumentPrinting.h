// Printing the open document as the view shows it (page layout removed,
// headings bold): paginated for the printer's page, with a footer giving the
// document's name and the page number. Used for printing and for PDF export.
#pragma once

#include <QFont>
#include <QString>
#include <QTextCursor>

#include <memory>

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

// The footer of page Page of Count: "Title" on the left, "Page N of M" on the right.
QString PageFooterText(int Page, int Count);
