#include "app/DocumentPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "platform/Streams.h"
#include "xml/XmlFiles.h"

namespace {

// The document is laid out in the view's pixels, taken as 1/96 inch on paper.
constexpr qreal CLayoutDpi = 96.0;
// The narrowest the text is made so that the widest line fits the page
// across, as a part of its size at actual size; wider lines are wrapped.
constexpr qreal CMinWidthScale = 0.6;
// Space between the text and the footer, in footer lines.
constexpr qreal CFooterGap = 1.0;
// The dots per inch of an exported PDF, as of a high-resolution printer.
constexpr int CPdfResolution = 1200;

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

// A write-only device over a stream: what the PDF writer writes goes to the
// stream. A failed write is only noted (no exception may pass through the
// writer's frames) and every write after it fails too.
class TStreamDevice final : public QIODevice {
public:
    explicit TStreamDevice(TStream& Stream) : FStream(Stream) { open(QIODevice::WriteOnly); }
    bool Failed() const { return FFailed; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (FFailed || Size < 0)
            return -1;
        try {
            FFailed = FStream.Write(Data, static_cast<size_t>(Size)) != static_cast<size_t>(Size);
        } catch (...) {
            FFailed = true;
        }
        return FFailed ? -1 : Size;
    }

private:
    TStream& FStream;
    bool FFailed = false;
};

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

namespace {

// One laid-out line of the printed text and the page (from 0) it goes on.
struct TPlacedLine {
    const QTextLayout* Layout;
    int Line;
    int Page;
};

// The lines of Document, laid out in pages of PageHeight, in text order with
// their pages. The layout moves a line that would cross a page's foot to
// the top of the next page, so a line's middle lies within its page,
// whatever the rounding of its edges.
std::vector<TPlacedLine> PlaceLines(const QTextDocument& Document, qreal PageHeight, int PageCount)
{
    std::vector<TPlacedLine> Placed;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QTextLayout* Layout = Block.layout();
        if (Layout == nullptr || !Block.isVisible())
            continue;
        const qreal Top = Layout->position().y();
        for (int I = 0; I < Layout->lineCount(); ++I) {
            const QTextLine Line = Layout->lineAt(I);
            const qreal Middle = Top + Line.y() + Line.height() / 2;
            const int Page = std::clamp(static_cast<int>(std::floor(Middle / PageHeight)), 0, std::max(0, PageCount - 1));
            Placed.push_back({Layout, I, Page});
        }
    }
    return Placed;
}

} // namespace

int PaintDocumentPages(const TPrintJob& Job, QPainter& Painter, const QRectF& Page, int Resolution,
                       bool SelectionOnly, int First, int Last, const std::function<void()>& NewPage)
{
    const std::unique_ptr<QTextDocument> Document = PrintedCopy(Job, SelectionOnly);

    QFont FooterFont = Job.TextFont;
    FooterFont.setPointSizeF(8);
    Painter.setFont(FooterFont);
    const qreal FooterLine = Painter.fontMetrics().height();
    const qreal BodyHeight = std::max<qreal>(FooterLine, Page.height() - FooterLine * (1 + CFooterGap));

    // Device pixels per layout pixel: the text's size on paper, made smaller
    // (down to a limit) when the widest line would not fit across.
    SetWrapMode(*Document, QTextOption::NoWrap);
    const qreal Natural = Resolution / CLayoutDpi;
    const qreal Widest = Document->idealWidth();
    qreal Scale = Natural;
    if (Widest > 0 && Widest * Scale > Page.width())
        Scale = std::max(Natural * CMinWidthScale, Page.width() / Widest);
    SetWrapMode(*Document, QTextOption::WrapAtWordBoundaryOrAnywhere);
    Document->setPageSize(QSizeF(Page.width() / Scale, BodyHeight / Scale));

    const int Count = Document->pageCount();
    First = std::max(1, First);
    Last = Last > 0 ? std::min(Count, Last) : Count;
    const qreal PageHeight = Document->pageSize().height();
    const std::vector<TPlacedLine> Placed = PlaceLines(*Document, PageHeight, Count);

    // Each line is drawn by itself on its own page: drawing the layout
    // through a clip would also send the lines touching the page's edges to
    // the device, invisible on paper but repeated in a PDF's text.
    auto Line = std::lower_bound(Placed.begin(), Placed.end(), First - 1,
                                 [](const TPlacedLine& L, int Page) { return L.Page < Page; });
    int Printed = 0;
    for (int Number = First; Number <= Last; ++Number) {
        if (Printed > 0)
            NewPage();
        ++Printed;

        Painter.save();
        Painter.scale(Scale, Scale);
        Painter.translate(0, -(Number - 1) * PageHeight);
        Painter.setPen(Qt::black);
        for (; Line != Placed.end() && Line->Page == Number - 1; ++Line)
            Line->Layout->lineAt(Line->Line).draw(&Painter, Line->Layout->position());
        Painter.restore();

        Painter.setPen(Qt::black);
        const QRectF Footer(0, Page.height() - FooterLine, Page.width(), FooterLine);
        Painter.drawText(Footer, Qt::AlignLeft | Qt::AlignVCenter, Job.Title);
        Painter.drawText(Footer, Qt::AlignRight | Qt::AlignVCenter, PageFooterText(Number, Count));
    }
    return Printed;
}

int PrintDocument(const TPrintJob& Job, QPrinter& Printer)
{
    QPainter Painter;
    if (!Painter.begin(&Printer)) {
        const QString Target = Printer.outputFileName().isEmpty() ? Printer.printerName() : Printer.outputFileName();
        throw Exception("Cannot print to \"" + FromQString(Target) + "\".");
    }
    int First = 1;
    int Last = 0;
    if (Printer.printRange() == QPrinter::PageRange && Printer.fromPage() > 0) {
        First = Printer.fromPage();
        Last = Printer.toPage() > 0 ? Printer.toPage() : 0;
    }
    const int Printed =
        PaintDocumentPages(Job, Painter, Printer.pageLayout().paintRectPixels(Printer.resolution()),
                           Printer.resolution(), Printer.printRange() == QPrinter::Selection, First, Last, [&] {
                               if (!Printer.newPage())
                                   throw Exception("Cannot start a new page on \"" +
                                                   FromQString(Printer.outputFileName()) + "\".");
                           });
    Painter.end();
    return Printed;
}

int ExportDocumentPdf(const TPrintJob& Job, const QString& Path, const QPageLayout& Layout)
{
    const std::string Name = QStringToPath(Path);
    // Anything but a regular file is left alone: a FIFO would block the
    // open for ever, a device would be written through.
    struct stat St;
    if (::stat(Name.c_str(), &St) == 0 && !S_ISREG(St.st_mode))
        throw EFCreateError("Cannot save \"" + PathToAnsi(Name) + "\": not a regular file");
    int Printed = 0;
    SaveFileReplacing(Name, [&](TStream& Stream) {
        TStreamDevice Device(Stream);
        {
            QPdfWriter Writer(&Device);
            Writer.setResolution(CPdfResolution);
            Writer.setPageLayout(Layout);
            Writer.setTitle(Job.Title);
            Writer.setCreator(QCoreApplication::applicationName());
            QPainter Painter;
            if (!Painter.begin(&Writer))
                throw EWriteError("Cannot write file \"" + PathToAnsi(Name) + "\".");
            Printed = PaintDocumentPages(Job, Painter, Writer.pageLayout().paintRectPixels(Writer.resolution()),
                                         Writer.resolution(), false, 1, 0, [&] { Writer.newPage(); });
            Painter.end();
        }
        // The stream knows the system's reason; the save names it.
        if (Device.Failed())
            throw EWriteError("Stream write error");
    });
    return Printed;
}
