#include "app/DocumentPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/QtText.h"

namespace {

// The document is laid out in the view's pixels, taken as 1/96 inch on paper.
constexpr qreal CLayoutDpi = 96.0;
// The narrowest the text is made so that the widest line fits the page
// across, as a part of its size at actual size; wider lines are wrapped.
constexpr qreal CMinWidthScale = 0.6;
// Space between the text and the footer, in footer lines.
constexpr qreal CFooterGap = 1.0;

// Text colours of the screen (links in the palette's link colour, a light one
// with dark colours) go: paper shows every character in black.
void ClearTextColours(QTextDocument& Document)
{
    // Gathered first: a new format merges fragments under a running iterator.
    struct TColoured {
        int Start;
        int End;
        QTextCharFormat Format;
    };
    std::vector<TColoured> Coloured;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            QTextCharFormat Format = Fragment.charFormat();
            if (!Format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            Format.clearForeground();
            Coloured.push_back({Fragment.position(), Fragment.position() + Fragment.length(), Format});
        }
    QTextCursor Cursor(&Document);
    for (const TColoured& Range : Coloured) {
        Cursor.setPosition(Range.Start);
        Cursor.setPosition(Range.End, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Range.Format);
    }
}

void SetWrapMode(QTextDocument& Document, QTextOption::WrapMode Mode)
{
    QTextOption Option = Document.defaultTextOption();
    Option.setWrapMode(Mode);
    Document.setDefaultTextOption(Option);
}

} // namespace

std::unique_ptr<QTextDocument> PrintedCopy(const TPrintJob& Job, bool SelectionOnly)
{
    std::unique_ptr<QTextDocument> Copy;
    if (SelectionOnly && Job.Selection.hasSelection()) {
        Copy = std::make_unique<QTextDocument>();
        QTextCursor(Copy.get()).insertFragment(Job.Selection.selection());
    } else {
        Copy.reset(Job.Document->clone());
    }
    Copy->setUndoRedoEnabled(false);
    ClearTextColours(*Copy);
    Copy->setDefaultFont(Job.TextFont);
    Copy->setDocumentMargin(0);
    return Copy;
}

QString PageFooterText(int Page, int Count)
{
    return QStringLiteral("Page %1 of %2").arg(Page).arg(Count);
}

int PrintDocument(const TPrintJob& Job, QPrinter& Printer)
{
    const std::unique_ptr<QTextDocument> Document = PrintedCopy(Job, Printer.printRange() == QPrinter::Selection);

    QPainter Painter;
    if (!Painter.begin(&Printer)) {
        const QString Target = Printer.outputFileName().isEmpty() ? Printer.printerName() : Printer.outputFileName();
        throw Exception("Cannot print to \"" + FromQString(Target) + "\".");
    }

    const QRectF Page = Printer.pageLayout().paintRectPixels(Printer.resolution());
    QFont FooterFont = Job.TextFont;
    FooterFont.setPointSizeF(8);
    Painter.setFont(FooterFont);
    const qreal FooterLine = Painter.fontMetrics().height();
    const qreal BodyHeight = std::max<qreal>(FooterLine, Page.height() - FooterLine * (1 + CFooterGap));

    // Device pixels per layout pixel: the text's size on paper, made smaller
    // (down to a limit) when the widest line would not fit across.
    SetWrapMode(*Document, QTextOption::NoWrap);
    const qreal Natural = Printer.resolution() / CLayoutDpi;
    const qreal Widest = Document->idealWidth();
    qreal Scale = Natural;
    if (Widest > 0 && Widest * Scale > Page.width())
        Scale = std::max(Natural * CMinWidthScale, Page.width() / Widest);
    SetWrapMode(*Document, QTextOption::WrapAtWordBoundaryOrAnywhere);
    Document->setPageSize(QSizeF(Page.width() / Scale, BodyHeight / Scale));

    const int Count = Document->pageCount();
    int First = 1;
    int Last = Count;
    if (Printer.printRange() == QPrinter::PageRange && Printer.fromPage() > 0) {
        First = std::max(1, Printer.fromPage());
        Last = std::min(Count, Printer.toPage() > 0 ? Printer.toPage() : Count);
    }

    int Printed = 0;
    for (int Number = First; Number <= Last; ++Number) {
        if (Printed > 0 && !Printer.newPage())
            throw Exception("Cannot start a new page on \"" + FromQString(Printer.outputFileName()) + "\".");
        ++Printed;

        Painter.save();
        Painter.scale(Scale, Scale);
        const QRectF Body(0, (Number - 1) * Document->pageSize().height(), Document->pageSize().width(),
                          Document->pageSize().height());
        Painter.translate(0, -Body.top());
        Painter.setClipRect(Body);
        QAbstractTextDocumentLayout::PaintContext Context;
        Context.clip = Body;
        Context.palette.setColor(QPalette::Text, Qt::black);
        Document->documentLayout()->draw(&Painter, Context);
        Painter.restore();

        Painter.setPen(Qt::black);
        const QRectF Footer(0, Page.height() - FooterLine, Page.width(), FooterLine);
        Painter.drawText(Footer, Qt::AlignLeft | Qt::AlignVCenter, Job.Title);
        Painter.drawText(Footer, Qt::AlignRight | Qt::AlignVCenter, PageFooterText(Number, Count));
    }
    Painter.end();
    return Printed;
}
