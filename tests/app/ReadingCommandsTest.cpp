// The main window's reading commands driven through its real widgets and
// actions: zoom steps and limits, Ctrl+wheel, the top line kept while zooming,
// zoom, font and colours kept in the configuration file, printing and PDF
// export.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QListView>
#include <QPaintEngine>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <regex>
#include <string>
#include <vector>

#include "app/ContentTreeViews.h"
#include "app/DocumentPrinting.h"
#include "app/MainForms.h"
#include "app/Palettes.h"
#include "app/ReadingCommands.h"
#include "app/ZoomControl.h"
#include "controls/XRichEdits.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// The number of pages of a PDF file as Qt writes it: one "/Type /Page" object each.
int PdfPageCount(const std::string& Path)
{
    const std::string Bytes = ReadWholeFile(Path);
    // The lookahead refuses a letter after "/Page", so the "/Type /Pages" node of the page tree is
    // not counted. Without it a three-page file would give at least 4.
    const std::regex Page("/Type\\s*/Page(?![a-zA-Z])");
    return static_cast<int>(std::distance(std::sregex_iterator(Bytes.begin(), Bytes.end(), Page), std::sregex_iterator()));
}

// A paint engine that keeps the texts drawn through it, page by page.
class TTextRecordingEngine final : public QPaintEngine {
public:
    // The engine claims all features, so QPainter has no missing one to emulate and text arrives
    // in drawTextItem as text.
    TTextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter becomes active on a device only if begin returns true; with false nothing would be
    // recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Texts go to the last page, so Pages must never be empty here: back() of an empty vector is
    // undefined.
    void drawTextItem(const QPointF&, const QTextItem& Item) override { Pages.back().push_back(Item.text()); }
    Type type() const override { return QPaintEngine::User; }

    // Starts with one empty page, because the first text is drawn before any page break. A caller
    // adds one list at each break, so a run of n pages needs n - 1 additions.
    std::vector<std::vector<QString>> Pages{1};
};

// A page of A4 at 1200 dots per inch whose texts are recorded.
class TTextRecordingDevice final : public QPaintDevice {
public:
    static constexpr int CDpi = 1200;
    QPaintEngine* paintEngine() const override { return &Engine; }
    // A margin of 700 dots on each side, about 15 mm at 1200 dots per inch. The page of 9921 by
    // 14031 dots leaves an area of 8521 by 12631.
    QRectF PaintRect() const { return QRectF(0, 0, metric(PdmWidth), metric(PdmHeight)).adjusted(700, 700, -700, -700); }

    // Mutable because paintEngine() is const in QPaintDevice and yet has to return a pointer to an
    // engine that can be changed.
    mutable TTextRecordingEngine Engine;

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        // Millimetres to dots in whole numbers: an inch is 25.4 mm, written as 10 / 254. The
        // product comes first so that little is lost: 210 * 1200 * 10 / 254 is 9921, and 297 mm
        // give 14031.
        case PdmWidth: return 210 * CDpi * 10 / 254;
        case PdmHeight: return 297 * CDpi * 10 / 254;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return CDpi;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get a fractional pixel ratio, so returning
        // the scale itself means exactly 1.0. The default branch would report a ratio of 0.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        default: return 0;
        }
    }
};

// Text without its white space.
QString WithoutSpaces(const QString& Text)
{
    // Line breaks and no-break spaces count as white space too. Painted pieces carry no line
    // breaks while toPlainText() puts one between blocks, so the two can be compared only after
    // this.
    QString Result;
    for (const QChar C : Text)
        if (!C.isSpace())
            Result += C;
    return Result;
}

// Drives the reading commands of the fixture's window. The accessors go through Form at each call,
// so they follow a window newly made by Start(), but they must not be used between Close() and
// that assignment, when Form is null.
class ReadingCommandsTest : public TConfiguredWindowFixture {
protected:

    TReadingCommands& Commands() const { return Form->ReadingCommands(); }
    TXRichEdit& View() const { return *Form->TextRichEdit(); }
    int Zoom() const { return Commands().Zoom().Zoom(); }

    // The height of the first laid-out line of the view's line Index (from 0).
    qreal LineHeight(int Index) const
    {
        // Index counts from 0 here, as block numbers do, whereas the view's LineRange counts from
        // 1.
        const QTextBlock Block = View().document()->findBlockByNumber(Index);
        return View().document()->documentLayout()->blockBoundingRect(Block).height();
    }

    // A user's scroll that puts the line at Index on top.
    void UserScrollTo(int Index)
    {
        // The slider is put one line short and then stepped by an action, because triggerAction
        // reports the move as a user's, which setting the value would not. For 700 it goes to 699
        // and steps to 700. Index must be at least 1, and the check at the end fails if a step is
        // not one line.
        QScrollBar* Bar = View().verticalScrollBar();
        Bar->setSliderPosition(Index - 1);
        Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        ASSERT_EQ(View().FirstVisibleLine(), Index);
    }

    void Wheel(int Delta, Qt::KeyboardModifiers Modifiers)
    {
        // The event goes straight to the viewport, where a scroll area gets its wheel events. Only
        // the angle delta is filled in, on the vertical axis; the pixel delta stays null as with a
        // plain mouse wheel. sendEvent returns after the event is handled, so the zoom can be
        // checked at once.
        const QPointF At(20, 20);
        QWheelEvent Event(At, View().viewport()->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View().viewport(), &Event);
    }

    // Closes the window as Exit does, so that it stores its settings.
    void Close()
    {
        // Destroying the window is what writes the configuration file, so tests read the file
        // after this call. Form is null afterwards until a test assigns Start() to it.
        Form.reset();
    }

};

TEST_F(ReadingCommandsTest, ZoomGoesInTenPercentStepsBetweenItsLimits)
{
    EXPECT_EQ(Zoom(), CActualZoom);
    EXPECT_EQ(View().font().pixelSize(), 15);

    struct TRow {
        const char* Item;
        int Times;
        int Zoom;
        int PixelSize;
    };
    // The rows build on each other: each starts at the zoom the one before left. The pixel size is
    // 15 times the zoom with halves rounded up, so 110 percent gives 16.5 and thus 17, and 50
    // percent gives 7.5 and thus 8.
    const TRow Rows[] = {
        {"ViewZoomIn", 1, 110, 17},   {"ViewZoomIn", 9, 200, 30},  {"ViewZoomIn", 40, 400, 60},
        {"ViewActualSize", 1, 100, 15}, {"ViewZoomOut", 2, 80, 12}, {"ViewZoomOut", 40, 50, 8},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Item) + " x" + std::to_string(Row.Times));
        QAction* Item = Form->findChild<QAction*>(QString::fromUtf8(Row.Item));
        ASSERT_NE(Item, nullptr);
        // The rows of 40 run past the limits on purpose. From 200, 20 steps reach 400 and the
        // other 20 must change nothing; from 80, three steps reach 50 and 37 are left over.
        for (int I = 0; I < Row.Times; ++I)
            Item->trigger();
        EXPECT_EQ(Zoom(), Row.Zoom);
        EXPECT_EQ(View().font().pixelSize(), Row.PixelSize);
        EXPECT_EQ(Commands().ViewZoomIn()->isEnabled(), Row.Zoom < CMaxZoom);
        EXPECT_EQ(Commands().ViewZoomOut()->isEnabled(), Row.Zoom > CMinZoom);
    }

    // A zoom between steps (from a configuration file) moves to the next step either way.
    Commands().Zoom().SetZoom(115);
    Commands().Zoom().ZoomIn();
    EXPECT_EQ(Zoom(), 120);
    Commands().Zoom().SetZoom(115);
    Commands().Zoom().ZoomOut();
    EXPECT_EQ(Zoom(), 110);
}

TEST_F(ReadingCommandsTest, KeysAndCtrlWheelZoom)
{
    View().setFocus();
    // On many keyboards plus is the shifted "=" key, so Ctrl with the unshifted key has to zoom in
    // as well.
    QTest::keyClick(&View(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 110);
    QTest::keyClick(&View(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 100);
    QTest::keyClick(&View(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&View(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 120);
    QTest::keyClick(&View(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 100);

    Wheel(CWheelNotch, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 110);
    // Two notches in one event count as two steps, from 110 down to 90, not as one.
    Wheel(-2 * CWheelNotch, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 90);
    // Half notches add up to one step.
    Wheel(CWheelNotch / 2, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 90);
    Wheel(CWheelNotch / 2, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 100);
    // Without Ctrl the wheel scrolls and leaves the size alone.
    Form->LoadDocument(RfcPath("rfc791.txt"));
    Wheel(-CWheelNotch, Qt::NoModifier);
    EXPECT_EQ(Zoom(), 100);
    EXPECT_GT(View().FirstVisibleLine(), 0);
}

TEST_F(ReadingCommandsTest, TextAndHeadingsScaleTogether)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    // Line 0 is body text; a heading line is one the contents made bold.
    int Heading = -1;
    // Stops at the first bold line within the first 400. Line counts from 0 and LineRange from 1,
    // hence the + 1; the Line kept in Heading fits LineHeight, which counts from 0.
    for (int Line = 0; Line < 400 && Heading < 0; ++Line)
        if (View().FormatAt(View().LineRange(Line + 1).Start).fontWeight() == QFont::Bold)
            Heading = Line;
    ASSERT_GE(Heading, 0);
    const qreal Body = LineHeight(0);
    const qreal Head = LineHeight(Heading);
    Commands().Zoom().SetZoom(200);
    // The ratio may lie between 1.8 and 2.2, since font sizes and line heights are rounded and
    // need not double exactly.
    EXPECT_NEAR(LineHeight(0) / Body, 2.0, 0.2);
    EXPECT_NEAR(LineHeight(Heading) / Head, 2.0, 0.2);
}

TEST_F(ReadingCommandsTest, TheTopLineStaysOnTopWhileZooming)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    UserScrollTo(700);
    // The steps lead through 110, 120, 110, 100 and 90 back to 100. The top line is checked after
    // each one, so a drift that a later step would undo is noticed too.
    for (QAction* Item : {Commands().ViewZoomIn(), Commands().ViewZoomIn(), Commands().ViewZoomOut(),
                          Commands().ViewZoomOut(), Commands().ViewZoomOut(), Commands().ViewActualSize()}) {
        SCOPED_TRACE(Item->objectName().toStdString());
        Item->trigger();
        EXPECT_EQ(View().FirstVisibleLine(), 700);
    }
    Commands().Zoom().SetZoom(CMaxZoom);
    EXPECT_EQ(View().FirstVisibleLine(), 700);
}

TEST_F(ReadingCommandsTest, FontIsChosenFromFixedPitchFamilies)
{
    bool Offered = false;
    // Triggering the action blocks in the dialog's own event loop. The timer has to be set before
    // that, so that its function runs inside the loop, looks at the dialog and closes it.
    QTimer::singleShot(0, [&] {
        auto* Dialog = QApplication::activeModalWidget();
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->objectName(), QStringLiteral("TextFontDialog"));
        auto* FontDialog = qobject_cast<QFontDialog*>(Dialog);
        ASSERT_NE(FontDialog, nullptr);
        Offered = FontDialog->testOption(QFontDialog::MonospacedFonts);
        // The families listed (the dialog's first list) are the fixed-pitch ones only.
        const QList<QListView*> Lists = FontDialog->findChildren<QListView*>();
        ASSERT_FALSE(Lists.isEmpty());
        const QAbstractItemModel* Families = Lists.front()->model();
        EXPECT_GT(Families->rowCount(), 0);
        for (int Row = 0; Row < Families->rowCount(); ++Row) {
            const QString Family = Families->index(Row, 0).data().toString();
            EXPECT_TRUE(QFontDatabase::isFixedPitch(Family)) << Family.toStdString();
        }
        FontDialog->reject();
    });
    Commands().ViewFont()->trigger();
    // Still false if the function never ran or the dialog was not limited to monospaced fonts.
    EXPECT_TRUE(Offered);
    EXPECT_EQ(View().font().pixelSize(), 15);

    // OK without a change keeps the text upright and of normal weight whatever
    // style the dialog put first for the family ("Oblique" for DejaVu Sans Mono).
    QTimer::singleShot(0, [&] {
        auto* FontDialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(FontDialog, nullptr);
        FontDialog->accept();
    });
    Commands().ViewFont()->trigger();
    EXPECT_FALSE(View().font().italic());
    EXPECT_EQ(View().font().weight(), QFont::Normal);
    EXPECT_EQ(View().font().pixelSize(), 15);

    QFont Offer;
    // Replaces the dialog with a function. Font comes in as the dialog's starting font and goes
    // out as the choice; returning true stands for OK.
    Commands().ChooseFont = [&](QFont& Font, QWidget*) {
        Offer = Font;
        Font = QFont(QStringLiteral("DejaVu Sans Mono"));
        Font.setPixelSize(20);
        return true;
    };
    // Zoomed first, so that the offered size tells the two fonts apart: the view now draws at 23
    // pixels, but the dialog must get 15. The chosen 20 pixels then count as the size at 100
    // percent and are drawn as 30.
    Commands().Zoom().SetZoom(150);
    Commands().ViewFont()->trigger();
    // The dialog starts from the font at actual size.
    EXPECT_EQ(Offer.pixelSize(), 15);
    EXPECT_EQ(View().font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(View().font().pixelSize(), 30);
    EXPECT_EQ(Zoom(), 150);
}

TEST_F(ReadingCommandsTest, TheFontDialogOpensOnTheTextsFaceAndOkWithoutAChangeKeepsIt)
{
    // Once with the default font (a family that may be missing and fall back),
    // once with a chosen one, zoomed.
    for (const bool Chosen : {false, true}) {
        SCOPED_TRACE(Chosen ? "chosen" : "default");
        if (Chosen) {
            QFont Font(QStringLiteral("DejaVu Sans Mono"));
            Font.setPixelSize(20);
            Commands().Zoom().SetTextFont(Font);
            Commands().Zoom().SetZoom(150);
        }
        const QFont Before = Commands().Zoom().TextFont();
        // QFontInfo describes the face really used after any fallback, while the QFont names the
        // one asked for. The dialog has to open on the former.
        const QFontInfo Drawn(Before);
        const QFont ViewBefore = View().font();
        QFont Offered;
        QTimer::singleShot(0, [&] {
            auto* FontDialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(FontDialog, nullptr);
            Offered = FontDialog->currentFont();
            FontDialog->accept();
        });
        Commands().ViewFont()->trigger();
        EXPECT_EQ(Offered.family(), Drawn.family());
        EXPECT_EQ(Offered.styleName(), Drawn.styleName());
        EXPECT_FALSE(Offered.italic());
        // The dialog's sizes are whole points.
        EXPECT_NEAR(Offered.pointSizeF(), Drawn.pointSizeF(), 0.5);
        // The dialog can hand back a rounded size: at 96 dots per inch 15 pixels are 11.25 points,
        // which it shows as 11. OK without a change must therefore leave the stored font exactly
        // as it was, family name and pixel size included.
        EXPECT_EQ(Commands().Zoom().TextFont(), Before);
        EXPECT_EQ(View().font(), ViewBefore);
    }
}

TEST_F(ReadingCommandsTest, ZoomFontAndColoursAreStoredAndRestored)
{
    // Taken before dark colours go on, since the palette belongs to the whole application and the
    // original could not be read from it later.
    const QColor DesktopBase = QApplication::palette().color(QPalette::Base);
    Commands().ChooseFont = [](QFont& Font, QWidget*) {
        Font = QFont(QStringLiteral("DejaVu Sans Mono"));
        Font.setPixelSize(18);
        return true;
    };
    Commands().ViewFont()->trigger();
    Commands().Zoom().SetZoom(170);
    Commands().ViewDarkColours()->trigger();
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), DarkPalette().color(QPalette::Base));
    // The tree shows its selection in the dark highlight, with the focus or
    // without it, once the new palette has reached it.
    const QColor DarkHighlight = DarkPalette().color(QPalette::Active, QPalette::Highlight);
    const auto TreeHighlight = [&](QPalette::ColorGroup Group) {
        return Form->ContentTreeView()->palette().color(Group, QPalette::Highlight);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return TreeHighlight(QPalette::Active) == DarkHighlight; }, 5000));
    EXPECT_EQ(TreeHighlight(QPalette::Inactive), DarkHighlight);
    Close();
    // The desktop's colours are back once the window has gone.
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), DesktopBase);

    const std::string File = ReadWholeFile(ConfigPath);
    // The file keeps the font's size at 100 percent, 18, and the zoom separately. Storing the
    // drawn size of 31 would enlarge the text again at each start.
    for (const char* Attribute : {"zoom=\"170\"", "textFont=\"DejaVu Sans Mono\"", "textFontSize=\"18\"", "darkColours=\"1\""})
        EXPECT_NE(File.find(Attribute), std::string::npos) << Attribute << "\n" << File;

    // The old window is already gone here. Were it still alive, the new one would read the file
    // before the old one had written its settings.
    Form = Start();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Zoom(), 170);
    EXPECT_EQ(Commands().Zoom().TextFont().family(), QStringLiteral("DejaVu Sans Mono"));
    // 18 pixels at 170 percent are 30.6, rounded to 31.
    EXPECT_EQ(View().font().pixelSize(), 31);
    EXPECT_TRUE(Commands().ViewDarkColours()->isChecked());
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), DarkPalette().color(QPalette::Base));

    // The second window started dark, so switching off shows that it too knew the desktop's
    // colours from before it changed them.
    Commands().ViewDarkColours()->trigger();
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), DesktopBase);
    Close();
    EXPECT_NE(ReadWholeFile(ConfigPath).find("darkColours=\"0\""), std::string::npos);
}

TEST_F(ReadingCommandsTest, AFileWithoutTheValuesGivesTheDefaultsAndAWildZoomIsClamped)
{
    // The window from SetUp has to go first: closing it writes the file and would overwrite what a
    // row puts there. Each row ends with Close() for the same reason.
    Close();
    struct TRow {
        const char* Root;
        int Zoom;
    };
    const TRow Rows[] = {
        {"<config split=\"3000 10000\"/>", CActualZoom},
        {"<config zoom=\"1000\"/>", CMaxZoom},
        {"<config zoom=\"10\"/>", CMinZoom},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Root);
        WriteWholeFile(ConfigPath, std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n") + Row.Root);
        Form = Start();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Zoom(), Row.Zoom);
        EXPECT_EQ(Commands().Zoom().TextFont(), Commands().Zoom().DefaultTextFont());
        EXPECT_FALSE(Commands().ViewDarkColours()->isChecked());
        Close();
    }
}

TEST_F(ReadingCommandsTest, TheExportDialogStartsInTheSuggestedFolder)
{
    const std::string Pdf = TempPath(Folder, "out.pdf");
    // A full path and a bare name. The bare name says nothing about a folder, so the folder is
    // checked only for the path that starts with "/".
    for (const QString& Suggested : {QString::fromStdString(Pdf), QStringLiteral("out.pdf")}) {
        SCOPED_TRACE(Suggested.toStdString());
        QString Directory;
        QStringList Selected;
        QTimer::singleShot(0, [&] {
            auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            Directory = Dialog->directory().absolutePath();
            Selected = Dialog->selectedFiles();
            Dialog->reject();
        });
        // The function rejects the dialog, and a cancelled dialog gives an empty string.
        EXPECT_EQ(ExecuteExportPdfDialog(Form.get(), Suggested), QString());
        if (Suggested.startsWith(QLatin1Char('/'))) {
            EXPECT_EQ(Directory.toStdString(), Folder.path().toStdString());
        }
        ASSERT_EQ(Selected.size(), 1);
        EXPECT_EQ(QFileInfo(Selected[0]).fileName(), QStringLiteral("out.pdf"));
    }
}

TEST_F(ReadingCommandsTest, PdfExportPagesGrowWithTheDocument)
{
    struct TRow {
        const char* Rfc;
        int MinPages;
        int MaxPages;
    };
    // RFC 1149 is two pages of print; RFC 2616 176 pages.
    const TRow Rows[] = {{"rfc1149.txt", 1, 4}, {"rfc2616.txt", 100, 400}};
    std::vector<int> Pages;
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Rfc);
        Form->LoadDocument(RfcPath(Row.Rfc));
        const std::string Pdf = TempPath(Folder, (std::string(Row.Rfc) + ".pdf").c_str());
        QString Suggested;
        Commands().GetSaveFileName = [&](QWidget*, const QString& Name) {
            Suggested = Name;
            return QString::fromStdString(Pdf);
        };
        Commands().FileExportPdf()->trigger();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // The first export is offered in the document's folder, the next in the folder of the last.
        const std::string Name = std::string(Row.Rfc, std::string(Row.Rfc).size() - 4) + ".pdf";
        // Pages is still empty on the first round, which tells the two cases apart. The name drops
        // the four characters of ".txt": "rfc1149.txt" is offered as "rfc1149.pdf".
        const std::string Offered = Pages.empty() ? RfcPath(Name.c_str()) : TempPath(Folder, Name.c_str());
        EXPECT_EQ(Suggested.toStdString(), Offered);
        EXPECT_EQ(ReadWholeFile(Pdf).substr(0, 5), "%PDF-");
        const int Count = PdfPageCount(Pdf);
        EXPECT_GE(Count, Row.MinPages);
        EXPECT_LE(Count, Row.MaxPages);
        Pages.push_back(Count);
    }
    // Compares the two exports with each other as well as with their bounds: if RFC 1149 takes 2
    // pages, RFC 2616 must take more than 40.
    EXPECT_GT(Pages[1], 20 * Pages[0]);
}

TEST_F(ReadingCommandsTest, PrintingHonoursThePageRangeAndTheSelection)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    const std::string Pdf = TempPath(Folder, "printed.pdf");
    // Starts as true, so that the false expected after the first print can come only from the
    // function having been called.
    bool OfferedSelection = true;
    QPrinter::PrintRange Range = QPrinter::AllPages;
    // Range is captured by reference, so the same function serves the three prints, each after a
    // new value. Pages 2 to 4 are set each time but count only for PageRange, which then prints 3
    // pages.
    Commands().SetUpPrinter = [&](QPrinter& Printer, bool HasSelection, QWidget*) {
        OfferedSelection = HasSelection;
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(QString::fromStdString(Pdf));
        Printer.setPrintRange(Range);
        Printer.setFromTo(2, 4);
        return true;
    };

    Commands().FilePrint()->trigger();
    EXPECT_FALSE(OfferedSelection);
    const int All = PdfPageCount(Pdf);
    EXPECT_GT(All, 20);

    Range = QPrinter::PageRange;
    Commands().FilePrint()->trigger();
    EXPECT_EQ(PdfPageCount(Pdf), 3);

    View().SetSelection({View().LineRange(100).Start, View().LineRange(130).End});
    Range = QPrinter::Selection;
    Commands().FilePrint()->trigger();
    EXPECT_TRUE(OfferedSelection);
    EXPECT_EQ(PdfPageCount(Pdf), 1);

    // Cancelled: nothing printed.
    Commands().SetUpPrinter = [](QPrinter&, bool, QWidget*) { return false; };
    Commands().FilePrint()->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReadingCommandsTest, AnExportThatCannotBeWrittenIsReported)
{
    Form->LoadDocument(RfcPath("rfc1149.txt"));
    // Neither "missing" nor "folder" exists and the export must not create them, hence the reason
    // ENOENT in the message.
    const std::string Pdf = TempPath(Folder, "missing/folder/out.pdf");
    Commands().GetSaveFileName = [&](QWidget*, const QString&) { return QString::fromStdString(Pdf); };
    Commands().FileExportPdf()->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].toStdString(), "Cannot create file \"" + Pdf + "\". " + std::strerror(ENOENT));
}

TEST_F(ReadingCommandsTest, EveryLineIsPaintedOnExactlyOnePage)
{
    // At these sizes lines fall on the page edges of rfc8446 and rfc2616
    // (the text's own font and a larger one).
    for (const char* Rfc : {"rfc8446.txt", "rfc2616.txt", "rfc791.txt"})
        for (const int PixelSize : {0, 19}) {
            SCOPED_TRACE(std::string(Rfc) + " at " + std::to_string(PixelSize));
            Form->LoadDocument(RfcPath(Rfc));
            TPrintJob Job;
            Job.Document = View().document();
            Job.TextFont = Commands().Zoom().TextFont();
            // A size of 0 in the loop means the text's own font, left as it is.
            if (PixelSize > 0)
                Job.TextFont.setPixelSize(PixelSize);
            Job.Title = QString::fromLatin1(Rfc);
            TTextRecordingDevice Device;
            QPainter Painter(&Device);
            // The function passed last runs at a page break and opens a new list in the engine, so
            // later texts go to the next page. The first list exists already; the sizes agree
            // below only if it ran once between pages.
            const int Pages = PaintDocumentPages(Job, Painter, Device.PaintRect(), TTextRecordingDevice::CDpi, false, 1,
                                                 0, [&] { Device.Engine.Pages.emplace_back(); });
            Painter.end();
            ASSERT_GT(Pages, 10);
            ASSERT_EQ(Device.Engine.Pages.size(), static_cast<size_t>(Pages));
            // The body's texts of all pages in turn are the document's text
            // once; each page ends with its footer.
            QString Painted;
            for (int Page = 0; Page < Pages; ++Page) {
                const std::vector<QString>& Texts = Device.Engine.Pages[static_cast<size_t>(Page)];
                // Title and footer are the least a page can hold. The check also guards the index
                // size() - 2, which would wrap round for a shorter list.
                ASSERT_GE(Texts.size(), 2u);
                EXPECT_EQ(Texts[Texts.size() - 2], Job.Title);
                EXPECT_EQ(Texts.back(), PageFooterText(Page + 1, Pages));
                // Leaves out the last two texts: of 5 texts, 0 to 2 are body, 3 is the title and 4
                // the footer.
                for (size_t I = 0; I + 2 < Texts.size(); ++I)
                    Painted += Texts[I];
            }
            const std::string Got = WithoutSpaces(Painted).toStdString();
            const std::string Expected = WithoutSpaces(View().document()->toPlainText()).toStdString();
            EXPECT_EQ(Got.size(), Expected.size());
            // A line painted twice or left out at a page edge changes the length, and this finds
            // where the texts part. The form with both ends copes with unequal lengths; the
            // message shows up to 80 bytes from that place.
            const auto Differ = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
            EXPECT_TRUE(Differ.first == Got.end() && Differ.second == Expected.end())
                << "painted: " << std::string(Differ.first, Got.end()).substr(0, 80)
                << "\ntext:    " << std::string(Differ.second, Expected.end()).substr(0, 80);
        }
}

TEST_F(ReadingCommandsTest, ExportWritesOnlyRegularFiles)
{
    Form->LoadDocument(RfcPath("rfc1149.txt"));
    const std::string Fifo = TempPath(Folder, "pipe.pdf");
    // An ordinary open for writing waits until a pipe has a reader, and there is none here. An
    // export that opened it that way would hang instead of reporting.
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const std::string Existing = TempPath(Folder, "kept.pdf");
    WriteWholeFile(Existing, "%PDF- an older export");
    const std::string Link = TempPath(Folder, "link.pdf");
    std::filesystem::create_symlink(Existing, Link);
    const std::string LinkToFifo = TempPath(Folder, "fifo-link.pdf");
    std::filesystem::create_symlink(Fifo, LinkToFifo);

    std::string Target;
    Commands().GetSaveFileName = [&](QWidget*, const QString&) { return QString::fromStdString(Target); };
    for (const std::string& Path : {Fifo, LinkToFifo, std::string("/dev/null")}) {
        SCOPED_TRACE(Path);
        Messages.clear();
        Target = Path;
        Commands().FileExportPdf()->trigger();
        ASSERT_EQ(Messages.size(), 1u);
        // For the link to the pipe the message names the path the user chose, not the pipe behind
        // it.
        EXPECT_EQ(Messages[0].toStdString(), "Cannot save \"" + Path + "\": not a regular file");
    }
    struct stat St;
    // Shows that the refused export did not put a regular file in the pipe's place.
    ASSERT_EQ(::stat(Fifo.c_str(), &St), 0);
    EXPECT_TRUE(S_ISFIFO(St.st_mode));

    // A link to a regular file: the file it names is replaced, the link stays.
    Messages.clear();
    Target = Link;
    Commands().FileExportPdf()->trigger();
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_TRUE(std::filesystem::is_symlink(Link));
    // The old content had no page object, so a count above 0 proves that the file behind the link
    // was rewritten.
    EXPECT_GT(PdfPageCount(Existing), 0);
}

TEST_F(ReadingCommandsTest, AnExportOntoAFullDiskKeepsTheOldFileAndNamesTheReason)
{
    Form->LoadDocument(RfcPath("rfc2616.txt"));
    const std::string Pdf = TempPath(Folder, "rfc2616.pdf");
    const std::string Old = "%PDF- a good export of another day";
    WriteWholeFile(Pdf, Old);
    // The names in the folder, sorted because directory_iterator gives them in no fixed order.
    // Comparing them before and after shows whether an export left a partial or temporary file
    // behind.
    const auto Entries = [&] {
        std::vector<std::string> Names;
        for (const auto& Entry : std::filesystem::directory_iterator(Folder.path().toStdString()))
            Names.push_back(Entry.path().filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    };
    const std::vector<std::string> Before = Entries();
    Commands().GetSaveFileName = [&](QWidget*, const QString&) { return QString::fromStdString(Pdf); };
    {
        // A limit of 65536 bytes on file size, less than this export needs, makes writing fail
        // part way; the reason is then EFBIG. The limit lives only in this block, so the later
        // export has room again.
        const TFileSizeLimit Limit(64 << 10);
        ASSERT_TRUE(Limit.Active());
        Commands().FileExportPdf()->trigger();
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].toStdString(), "Cannot write file \"" + Pdf + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(ReadWholeFile(Pdf), Old);
    EXPECT_EQ(Entries(), Before);

    // With room the export replaces the file whole.
    Messages.clear();
    Commands().FileExportPdf()->trigger();
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_GT(PdfPageCount(Pdf), 100);
    EXPECT_EQ(Entries(), Before);
}

TEST(PrintedCopy, KeepsBoldAndTheSelectionButNoTextColours)
{
    QTextDocument Source;
    // Positions used below: the heading takes 0 to 10 and its line break 11; the second line
    // starts at 12, "RFC 791" runs from 16 up to 23, and that line ends at 28.
    Source.setPlainText(QStringLiteral("1.  Heading\nsee RFC 791 here\nlast line"));
    QTextCursor Cursor(&Source);
    Cursor.setPosition(0);
    Cursor.setPosition(11, QTextCursor::KeepAnchor);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    Cursor.mergeCharFormat(Bold);
    // A link in a light colour, as dark colours draw it.
    Cursor.setPosition(16);
    Cursor.setPosition(23, QTextCursor::KeepAnchor);
    QTextCharFormat Link;
    Link.setForeground(QColor(0x7c, 0xb7, 0xff));
    Cursor.mergeCharFormat(Link);

    TPrintJob Job;
    Job.Document = &Source;
    Job.TextFont = QFont(QStringLiteral("DejaVu Sans Mono"));
    Job.TextFont.setPixelSize(15);
    Job.Selection = QTextCursor(&Source);
    Job.Selection.setPosition(12);
    Job.Selection.setPosition(28, QTextCursor::KeepAnchor);

    // True if any fragment sets a foreground colour of its own, whatever the colour is.
    const auto Coloured = [](const QTextDocument& Document) {
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
            for (auto It = Block.begin(); !It.atEnd(); ++It)
                if (It.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
                    return true;
        return false;
    };
    // With false the whole text is copied although the job has a selection.
    const std::unique_ptr<QTextDocument> Whole = PrintedCopy(Job, false);
    EXPECT_EQ(Whole->toPlainText(), Source.toPlainText());
    EXPECT_FALSE(Coloured(*Whole));
    QTextCursor At(Whole.get());
    // A cursor reports the format of the character before it: position 5 gives the "H" of the
    // heading, and 14 a letter of "see" in the second line.
    At.setPosition(5);
    EXPECT_EQ(At.charFormat().fontWeight(), QFont::Bold);
    At.setPosition(14);
    EXPECT_NE(At.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(Whole->defaultFont(), Job.TextFont);
    // The colours are taken from the copy; the document on the screen keeps its own.
    EXPECT_TRUE(Coloured(Source));

    const std::unique_ptr<QTextDocument> Selected = PrintedCopy(Job, true);
    EXPECT_EQ(Selected->toPlainText(), QStringLiteral("see RFC 791 here"));
    EXPECT_FALSE(Coloured(*Selected));
    // Without a selection the whole document is printed.
    Job.Selection.clearSelection();
    EXPECT_EQ(PrintedCopy(Job, true)->toPlainText(), Source.toPlainText());
}

TEST(PageFooter, NamesThePageAndTheCount)
{
    // The page comes first, counted from 1, then the total; a caller with an index from 0 adds
    // one.
    EXPECT_EQ(PageFooterText(3, 12), QStringLiteral("Page 3 of 12"));
}

} // namespace
