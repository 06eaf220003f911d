// Split-pane frame: panes, layout and layout text.
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/Splitpan.h"

namespace {

// Caption bars measured with a fixed text height, so rectangles do not depend
// on the fonts installed.
class TFixedFontFrame : public TPaneFrame {
public:
    // The frame cannot notice a write to this plain member; call Relayout afterwards to move the
    // controls.
    int CaptionHeight = 16;

protected:
    int TextHeight(const QFont&, const std::string&) const override { return CaptionHeight; }
};

// The main window's frame: 667 x 415, "Content" at 30 percent and "Text",
// both with MinSize 21 and a control.
struct TMainFrame {
    TFixedFontFrame Frame;
    TPane* Content = nullptr;
    TPane* Text = nullptr;
    QWidget* ContentControl = nullptr;
    QWidget* TextControl = nullptr;

    TMainFrame()
    {
        Frame.resize(667, 415);
        // Content is the only pane when its percentage is set. Outside the bracket the last pane's
        // end is forced to 10000, which would lose the 30 percent; PercentWrites shows this.
        Frame.BeginLoad();
        Content = new TPane(&Frame, "Content");
        Content->SetPercent(30);
        Content->SetMinSize(21);
        // Created without a parent; SetControl makes it a child of the frame, not of the pane, and
        // the frame then deletes it with its other children.
        ContentControl = new QWidget;
        Content->SetControl(ContentControl);
        Text = new TPane(&Frame, "Text");
        Text->SetMinSize(21);
        TextControl = new QWidget;
        Text->SetControl(TextControl);
        Frame.Loaded();
    }
};

// A frame 667 pixels wide with Count panes, no captions, borders or controls.
std::unique_ptr<TFixedFontFrame> MakeBareFrame(int Count, int MinSize = 21)
{
    auto Frame = std::make_unique<TFixedFontFrame>();
    Frame->resize(667, 415);
    for (int I = 0; I < Count; ++I) {
        auto* Pane = new TPane(Frame.get(), "Pane" + std::to_string(I));
        Pane->SetMinSize(MinSize);
        Pane->SetBorderStyle(TPaneBorderStyle::bsNone);
        Pane->SetCaptionVisible(false);
    }
    return Frame;
}

// Each pair is a start and a size, not a start and an end, measured along the direction of the
// split.
std::vector<std::pair<int, int>> Spans(const TPaneFrame& Frame)
{
    std::vector<std::pair<int, int>> Result;
    for (const TPane* Pane : Frame.Panes())
        Result.emplace_back(Pane->Start(), Pane->Size());
    return Result;
}

using TSpans = std::vector<std::pair<int, int>>;

} // namespace

TEST(SplitpanLayout, MainWindowDesignSize)
{
    // Layout numbers are pane ends in ten-thousandths of the frame. Content ends at 667 * 3000 /
    // 10000 = 200.1, rounded to 200. The splitter takes 3 pixels, so Text starts at 203 and gets
    // the remaining 464.
    TMainFrame M;
    EXPECT_EQ(M.Content->Start(), 0);
    EXPECT_EQ(M.Content->Size(), 200);
    EXPECT_EQ(M.Text->Start(), 203);
    EXPECT_EQ(M.Text->Size(), 464);
    EXPECT_EQ(M.ContentControl->geometry(), QRect(1, 21, 197, 392));
    EXPECT_EQ(M.TextControl->geometry(), QRect(204, 21, 461, 392));
    EXPECT_EQ(M.ContentControl->parentWidget(), &M.Frame);
    EXPECT_EQ(M.Frame.GetLayout(), "3000 10000");
    EXPECT_EQ(M.Content->Percent(), 30);
    EXPECT_EQ(M.Text->Percent(), 100);
}

TEST(SplitpanLayout, RectanglesOfACaptionedBorderedPane)
{
    TMainFrame M;
    M.Content->SetCloseButton(true);
    const TPaneRects R = M.Frame.ComputePaneRects(*M.Content);
    // Rectangles are left, top, right, bottom, with right and bottom exclusive: the control's {1,
    // 21, 198, 413} is the QRect(1, 21, 197, 392) of the test above. The extra parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(R.Outer, (TPaneRect{0, 0, 200, 415}));
    EXPECT_EQ(R.Inner, (TPaneRect{1, 1, 198, 413}));
    EXPECT_EQ(R.Caption, (TPaneRect{1, 1, 198, 21}));
    EXPECT_EQ(R.Control, (TPaneRect{1, 21, 198, 413}));
    EXPECT_EQ(R.CloseButton, (TPaneRect{180, 3, 196, 19}));
    // With a border the splitter's rectangle is wider than the 3 pixel gap from 200 to 203: it
    // reaches one pixel into this pane and two into the next. Without a border it starts at the
    // pane's edge and overlaps only the next pane, by one pixel.
    EXPECT_EQ(R.Splitter, (TPaneRect{199, 0, 205, 415}));

    M.Content->SetBorderStyle(TPaneBorderStyle::bsNone);
    const TPaneRects Plain = M.Frame.ComputePaneRects(*M.Content);
    EXPECT_EQ(Plain.Inner, (TPaneRect{0, 0, 200, 415}));
    EXPECT_EQ(Plain.Control, (TPaneRect{0, 18, 200, 415}));
    EXPECT_EQ(Plain.Splitter, (TPaneRect{200, 0, 204, 415}));
}

TEST(SplitpanLayout, CaptionHeightFollowsTheFont)
{
    TMainFrame M;
    M.Frame.CaptionHeight = 30;
    M.Frame.Relayout();
    // With a border the control starts 5 pixels below the text height: 30 + 5 = 35 here, 16 + 5 =
    // 21 at the default height.
    EXPECT_EQ(M.ContentControl->geometry().top(), 35);
    M.Content->SetCaptionVisible(false);
    // Hiding the caption moves the control at once, without a call to Relayout. It now fills the
    // inner rectangle, from 1 to 413, which is 412 pixels high.
    EXPECT_EQ(M.ContentControl->geometry(), QRect(1, 1, 197, 412));
}

TEST(SplitpanLayout, SetLayoutText)
{
    struct TRow {
        const char* Text;
        const char* Layout;
        int ContentSize;
    };
    // Only runs of digits count, so a minus sign or a letter merely separates them, and text
    // without digits changes nothing. The last pane stays at 10000 whatever number is given for
    // it. Sizes are rounded and then raised to MinSize, but not cut to the frame: 4000 gives
    // 266.8, so 267, and 20000 gives 1334.
    const TRow Rows[] = {
        {"4000", "4000 10000", 267},
        {"100", "100 10000", 21}, // 7 pixels would be below MinSize
        {"-500", "500 10000", 33},
        {"3000 10000", "3000 10000", 200},
        {"2500 7000 9000", "2500 10000", 167},
        {"x25y", "25 10000", 21},
        {"0", "0 10000", 21},
        {"20000", "20000 10000", 1334},
        {"", "3000 10000", 200},
        {"no digits", "3000 10000", 200},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        TMainFrame M;
        M.Frame.SetLayout(Row.Text);
        EXPECT_EQ(M.Frame.GetLayout(), Row.Layout);
        EXPECT_EQ(M.Content->Size(), Row.ContentSize);
        EXPECT_EQ(M.Text->Start(), Row.ContentSize + 3);
    }
}

TEST(SplitpanLayout, SetLayoutWithFewerNumbersKeepsTheRest)
{
    auto Frame = MakeBareFrame(3);
    Frame->SetLayout("2000 5000");
    Frame->SetLayout("2500");
    EXPECT_EQ(Frame->GetLayout(), "2500 5000 10000");
}

TEST(SplitpanLayout, SetLayoutRejectsARunBeyond32Bits)
{
    auto Frame = MakeBareFrame(3);
    Frame->SetLayout("2000 5000");
    const TSpans Before = Spans(*Frame);
    try {
        Frame->SetLayout("1000 2147483648");
        FAIL() << "no error";
    } catch (const EPaneLayoutError& E) {
        EXPECT_EQ(E.Message(), "'2147483648' is not a valid integer value");
    }
    // Numbers are stored as they are read, so the first pane already has its 1000 when the second
    // run fails. The pane rectangles still belong to the old layout.
    EXPECT_EQ(Frame->GetLayout(), "1000 5000 10000");
    EXPECT_EQ(Spans(*Frame), Before); // no relayout

    try {
        Frame->SetLayout("99999999999999999999999");
        FAIL() << "no error";
    } catch (const EPaneLayoutError& E) {
        EXPECT_EQ(E.Message(), "'99999999999999999999999' is not a valid integer value");
    }

    // The largest 32-bit value is accepted, and a pane may be given a smaller end than the pane
    // before it.
    Frame->SetLayout("2147483647 1");
    EXPECT_EQ(Frame->GetLayout(), "2147483647 1 10000");
    // Runs past the panes that take numbers are never read.
    Frame->SetLayout("1 2 99999999999");
    EXPECT_EQ(Frame->GetLayout(), "1 2 10000");
}

TEST(SplitpanLayout, PercentRoundsHalvesToEven)
{
    struct TRow {
        const char* Layout;
        int Percent;
    };
    // Percent is the end position divided by 100, with halves going to the even neighbour: 30.5
    // gives 30, 31.5 gives 32 and 29.5 gives 30. The rows just beside a half, 3049 and 3051, round
    // in the usual way.
    const TRow Rows[] = {
        {"3050", 30}, {"3150", 32}, {"3049", 30}, {"3051", 31}, {"2950", 30}, {"0", 0}, {"49", 0}, {"50", 0}, {"150", 2},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Layout);
        TMainFrame M;
        M.Frame.SetLayout(Row.Layout);
        EXPECT_EQ(M.Content->Percent(), Row.Percent);
        EXPECT_EQ(M.Text->Percent(), 100);
    }
}

TEST(SplitpanLayout, PercentWrites)
{
    TMainFrame M;
    M.Content->SetPercent(45);
    EXPECT_EQ(M.Content->EndPosition(), 4500);
    EXPECT_EQ(M.Content->Size(), 300);
    // Text is the last pane, so the written 40 is replaced by the full 10000.
    M.Text->SetPercent(40);
    EXPECT_EQ(M.Text->EndPosition(), 10000);
    EXPECT_EQ(M.Text->Percent(), 100);

    // Outside a loading bracket a pane that is last when written gets 10000.
    TFixedFontFrame Frame;
    auto* First = new TPane(&Frame, "First");
    First->SetPercent(30);
    new TPane(&Frame, "Second");
    // First was alone when it was given 30 percent, so it was stored as 10000; adding Second does
    // not bring the 30 back.
    EXPECT_EQ(Frame.GetLayout(), "10000 10000");

    TPane Detached(nullptr, "Detached");
    Detached.SetPercent(25);
    // Without a frame the written end position is kept, yet Percent reads 100.
    EXPECT_EQ(Detached.Percent(), 100);
    EXPECT_EQ(Detached.EndPosition(), 2500);
}

TEST(SplitpanLayout, MinSizePushesLaterPanes)
{
    auto Frame = MakeBareFrame(3);
    Frame->SetLayout("1000 2000");
    // The ends are 66.7 and 133.4, rounded to 67 and 133. The second pane starts after the
    // splitter at 70 and so gets 133 - 70 = 63; the third starts at 136 and takes the remaining
    // 531.
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 67}, {70, 63}, {136, 531}}));

    Frame->Pane(0)->SetMinSize(300);
    // The first pane now ends at 300, past the second pane's own end of 133. The second therefore
    // falls back to its MinSize of 21 and ends at 324, and the third gets 667 - 327 = 340.
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 300}, {303, 21}, {327, 340}}));

    // The last pane keeps its MinSize even beyond the frame.
    Frame->Pane(2)->SetMinSize(500);
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 300}, {303, 21}, {327, 500}}));
}

TEST(SplitpanLayout, SinglePaneFillsTheFrame)
{
    auto Frame = MakeBareFrame(1);
    Frame->Relayout();
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 667}}));
    EXPECT_EQ(Frame->GetLayout(), "10000");
    Frame->SetLayout("2500");
    EXPECT_EQ(Frame->GetLayout(), "10000");
    Frame->Pane(0)->SetMinSize(1000);
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 1000}}));
    // The pane has neither a caption nor a control, and a point on it still counts as htCaption.
    // As the last pane it has no splitter at the frame's right edge.
    EXPECT_EQ(Frame->HitTest(QPoint(666, 10)).Result, TPaneHitTest::htCaption);
}

TEST(SplitpanLayout, NoPanes)
{
    TFixedFontFrame Frame;
    Frame.Relayout();
    EXPECT_EQ(Frame.GetLayout(), "");
    // No pane takes a number, so even the run that is too large for 32 bits is not read and raises
    // no error.
    Frame.SetLayout("123 99999999999");
    EXPECT_EQ(Frame.GetLayout(), "");
    const TPaneHit Hit = Frame.HitTest(QPoint(5, 5));
    EXPECT_EQ(Hit.Pane, nullptr);
    EXPECT_EQ(Hit.Result, TPaneHitTest::htNothing);
}

TEST(SplitpanLayout, VerticalSplitUsesTheHeight)
{
    auto Frame = MakeBareFrame(2);
    Frame->SetSplitType(TSplitType::stVSplit);
    Frame->SetLayout("2500");
    // The split runs along the height of 415: 415 * 2500 / 10000 = 103.75, rounded to 104. The
    // next pane starts at 107 and gets 308.
    EXPECT_EQ(Spans(*Frame), (TSpans{{0, 104}, {107, 308}}));
    EXPECT_EQ(Frame->ComputePaneRects(*Frame->Pane(1)).Outer, (TPaneRect{0, 107, 667, 415}));
    EXPECT_EQ(Frame->ComputePaneRects(*Frame->Pane(0)).Splitter, (TPaneRect{0, 104, 667, 108}));
}

TEST(SplitpanLayout, ProportionsFollowTheFrameSize)
{
    TMainFrame M;
    // Qt holds back resize events while a widget is hidden, so the frame must be on screen before
    // a resize can lead to a new layout.
    M.Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&M.Frame));
    M.Frame.resize(1000, 415);
    // Content's share grows with the frame: 30 percent of 1000 is 300. The wait lets the resize
    // event arrive before the other values are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return M.Content->Size() == 300; }));
    EXPECT_EQ(M.Text->Start(), 303);
    EXPECT_EQ(M.Text->Size(), 697);
    EXPECT_EQ(M.TextControl->geometry(), QRect(304, 21, 694, 392));
}

TEST(SplitpanLayout, HiddenPaneTakesNoRoom)
{
    auto Frame = MakeBareFrame(3);
    Frame->SetLayout("3000 6000");
    auto* Control = new QWidget;
    TPane* Middle = Frame->Pane(1);
    Middle->SetControl(Control);
    const int MiddleStart = Middle->Start();
    int Changes = 0;
    Middle->OnChangeVisible = [&](TPane* Sender) {
        EXPECT_EQ(Sender, Middle);
        ++Changes;
    };
    Frame->SetPaneVisible(Middle, false);
    // The second call changes nothing and must not raise OnChangeVisible again.
    Frame->SetPaneVisible(Middle, false);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Middle->Visible());
    EXPECT_TRUE(Control->isHidden());
    EXPECT_EQ(Middle->Start(), MiddleStart);
    // The hidden pane gives up its splitter as well as its size, so the last pane follows the
    // first directly at 200 + 3. The stored numbers stay, so the layout text still lists all three
    // panes.
    EXPECT_EQ(Frame->Pane(2)->Start(), 203);
    EXPECT_EQ(Frame->Pane(2)->Size(), 464);
    EXPECT_EQ(Frame->GetLayout(), "3000 6000 10000");

    // A hidden last pane leaves the pane before it to fill the frame.
    Frame->SetPaneVisible(Frame->Pane(2), false);
    EXPECT_EQ(Frame->Pane(0)->Size(), 667);
}

TEST(SplitpanLayout, DestroyedControlIsDropped)
{
    TMainFrame M;
    // The pane must forget a control deleted elsewhere, or the next Relayout would use a dangling
    // pointer.
    delete M.ContentControl;
    EXPECT_EQ(M.Content->Control(), nullptr);
    M.Frame.Relayout();
    EXPECT_EQ(M.TextControl->geometry(), QRect(204, 21, 461, 392));

    // A replaced control no longer reaches the pane when it goes.
    auto* Old = new QWidget(&M.Frame);
    auto* New = new QWidget(&M.Frame);
    M.Content->SetControl(Old);
    M.Content->SetControl(New);
    // Old was already replaced, so its destruction must not clear the pointer to New.
    delete Old;
    EXPECT_EQ(M.Content->Control(), New);
}

TEST(SplitpanLayout, AttachAndDetach)
{
    auto Frame = MakeBareFrame(3);
    Frame->SetLayout("2000 5000");
    delete Frame->Pane(2);
    // The middle pane has become the last one, so its 5000 turns into 10000.
    EXPECT_EQ(Frame->GetLayout(), "2000 10000");

    TPane* Moved = Frame->Pane(0);
    TFixedFontFrame Other;
    Moved->SetFrame(&Other);
    EXPECT_EQ(Moved->Frame(), &Other);
    EXPECT_EQ(Frame->GetLayout(), "10000");
    EXPECT_EQ(Other.FindPane("Pane0"), Moved);
    // Taken out of both frames, the pane belongs to none, so the test deletes it itself.
    Moved->SetFrame(nullptr);
    EXPECT_EQ(Other.PaneCount(), 0);
    delete Moved;
}

TEST(SplitpanLayout, RenamingCarriesAFollowingCaption)
{
    TMainFrame M;
    // The caption equals the name at this point and follows it. Once it has been set to other
    // text, a later rename leaves it alone.
    M.Content->SetName("Tree");
    EXPECT_EQ(M.Content->Caption(), "Tree");
    EXPECT_EQ(M.Content->objectName(), QStringLiteral("Tree"));
    M.Content->SetCaption("\xD1\xEE\xE4\xE5\xF0\xE6\xE0\xED\xE8\xE5");
    M.Content->SetName("Contents");
    EXPECT_EQ(M.Content->Caption(), "\xD1\xEE\xE4\xE5\xF0\xE6\xE0\xED\xE8\xE5");
    EXPECT_EQ(M.Frame.FindPane("Contents"), M.Content);
}

TEST(SplitpanLayout, ParentFontAndCtl3D)
{
    TMainFrame M;
    QFont Big = M.Frame.font();
    Big.setPixelSize(40);
    M.Frame.setFont(Big);
    EXPECT_EQ(M.Content->Font().pixelSize(), 40);
    EXPECT_TRUE(M.Content->ParentFont());

    QFont Small = Big;
    Small.setPixelSize(9);
    // Giving the pane a font of its own ends ParentFont, so the frame's change to 30 passes it by.
    // Turning ParentFont on again takes the frame's current font at once.
    M.Text->SetFont(Small);
    EXPECT_FALSE(M.Text->ParentFont());
    Big.setPixelSize(30);
    M.Frame.setFont(Big);
    EXPECT_EQ(M.Text->Font().pixelSize(), 9);
    M.Text->SetParentFont(true);
    EXPECT_EQ(M.Text->Font().pixelSize(), 30);

    M.Frame.SetCtl3D(false);
    EXPECT_FALSE(M.Content->Ctl3D());
    M.Content->SetCtl3D(true);
    EXPECT_FALSE(M.Content->ParentCtl3D());
    // The frame is already at false, so it goes to true first; the second call is then a real
    // change that could reach the pane.
    M.Frame.SetCtl3D(true);
    M.Frame.SetCtl3D(false);
    EXPECT_TRUE(M.Content->Ctl3D());
    M.Content->SetParentCtl3D(true);
    EXPECT_FALSE(M.Content->Ctl3D());
}

TEST(SplitpanLayout, MinSizeDefaultsToTheScrollBarWidth)
{
    TFixedFontFrame Frame;
    TPane* Pane = new TPane(&Frame, "P");
    // The default comes from the frame's style, so it is compared with the style's value and not
    // with a fixed number.
    EXPECT_EQ(Pane->MinSize(), Frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(Pane->MinSize(), 0);
    EXPECT_EQ(Frame.width(), 185);
    EXPECT_EQ(Frame.height(), 41);
    EXPECT_EQ(Frame.SplitterThickness(), 3);
}
