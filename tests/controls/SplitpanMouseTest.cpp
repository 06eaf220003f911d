// Split-pane frame: caption clicks, close buttons, hover and splitter drags,
// driven by QTest mouse events; errors of the event handlers.
#include <QCursor>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controls/Splitpan.h"
#include "platform/Exceptions.h"
#include "platform/QtErrors.h"

namespace {

// Fixed caption height; the cursor position seen by the hover timer can be
// pinned, and every look at it is counted (one per timer tick).
class TMouseFrame : public TPaneFrame {
public:
    std::optional<QPoint> PinnedCursor;
    // Mutable because CursorPos is const. Tests compare two readings to learn how many timer ticks
    // ran between them.
    mutable int CursorReads = 0;

protected:
    // The height doesn't depend on the installed fonts, so the fixed caption and close button
    // points below hit the same parts on any machine.
    int TextHeight(const QFont&, const std::string&) const override { return 16; }
    QPoint CursorPos() const override
    {
        ++CursorReads;
        // An empty pin falls back to the real cursor, which the hover tests need so that leaving
        // the frame is noticed.
        return PinnedCursor ? *PinnedCursor : TPaneFrame::CursorPos();
    }
};

// The main window's frame (667 x 415, "Content" at 30 percent, "Text"), shown.
class SplitpanMouse : public testing::Test {
protected:
    TMouseFrame Frame;
    TPane* Content = nullptr;
    TPane* Text = nullptr;
    int Resizes = 0;

    // The resulting layout is the base of the numbers in the tests: 30 percent of 667 is 200, so
    // Content covers 0 to 199, the splitter 200 to 202, and Text starts at 203 with the remaining
    // 464 pixels.
    void SetUp() override
    {
        Frame.setObjectName(QStringLiteral("MainFrame"));
        Frame.resize(667, 415);
        Frame.BeginLoad();
        Content = new TPane(&Frame, "Content");
        Content->SetPercent(30);
        Content->SetMinSize(21);
        Text = new TPane(&Frame, "Text");
        Text->SetMinSize(21);
        Frame.Loaded();
        // Assigned after Loaded, so nothing the loading does can be counted in Resizes.
        Frame.OnResize = [this](TPaneFrame* Sender) {
            EXPECT_EQ(Sender, &Frame);
            ++Resizes;
        };
        Frame.show();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no mouse event goes to
        // a frame that isn't on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    // Button actions with the hover timer's cursor pinned to the same point.
    void Press(QPoint P, Qt::MouseButton Button = Qt::LeftButton)
    {
        // The pin is set before the event, so a hover tick running during or after its handling
        // sees the same point as the event.
        Frame.PinnedCursor = P;
        QTest::mousePress(&Frame, Button, {}, P);
    }
    void DragTo(QPoint P)
    {
        Frame.PinnedCursor = P;
        QTest::mouseMove(&Frame, P);
    }
    void Release(QPoint P, Qt::MouseButton Button = Qt::LeftButton)
    {
        Frame.PinnedCursor = P;
        QTest::mouseRelease(&Frame, Button, {}, P);
    }

    // These points hold only for the layout made by SetUp. The splitter point is the middle of its
    // three pixels, and the close point is a button only after SetCloseButton(true); until then it
    // is plain caption.
    static constexpr QPoint kSplitter{201, 200};
    static constexpr QPoint kContentCaption{50, 10};
    static constexpr QPoint kContentClose{188, 11};
    static constexpr QPoint kContentBody{100, 200};
};

} // namespace

TEST_F(SplitpanMouse, SplitterDragMovesTheLineThenThePanesOnRelease)
{
    Press(kSplitter);
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmSplitter);
    // The line begins one pixel before the end of Content (200 - 1) and is six pixels wide, over
    // the full height of the frame.
    EXPECT_EQ(Frame.DragLine(), (TPaneRect{199, 0, 205, 415}));

    DragTo({251, 200});
    DragTo({301, 200});
    // Without full resize the drag moves only the line. The panes keep their sizes until the
    // button is released.
    EXPECT_EQ(Content->Size(), 200);
    EXPECT_EQ(Frame.DragLine(), (TPaneRect{299, 0, 305, 415}));
    EXPECT_EQ(Resizes, 0);

    Release({301, 200});
    EXPECT_EQ(Resizes, 1);
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);
    EXPECT_EQ(Frame.DragLine(), TPaneRect{});
    // The drag went 100 pixels right, so Content ends at 200 + 100 = 300. That is stored in
    // ten-thousandths of the width: 3000000 / 667 = 4497.7, truncated to 4497.
    EXPECT_EQ(Content->EndPosition(), 300 * 10000 / 667);
    EXPECT_EQ(Frame.GetLayout(), "4497 10000");
    // Going back to pixels gives 4497 x 667 / 10000 = 299.95, so the size must be rounded here;
    // truncating would lose a pixel after each drag.
    EXPECT_EQ(Content->Size(), 300);
    EXPECT_EQ(Text->Start(), 303);
}

TEST_F(SplitpanMouse, ReleaseWhereTheDragBeganStillResizes)
{
    // A release without any move still counts as a finished drag: OnResize fires and the layout is
    // stored again, although no pixel changes.
    Press(kSplitter);
    Release(kSplitter);
    EXPECT_EQ(Resizes, 1);
    // 200 x 10000 / 667 = 2998.5, truncated.
    EXPECT_EQ(Frame.GetLayout(), "2998 10000");
    EXPECT_EQ(Content->Size(), 200);
}

TEST_F(SplitpanMouse, DragLineWithoutCtl3DReachesOneMorePixel)
{
    Content->SetCtl3D(false);
    Press(kSplitter);
    // The right edge is 206 where the test with Ctl3D on has 205; the left edge is the same.
    EXPECT_EQ(Frame.DragLine(), (TPaneRect{199, 0, 206, 415}));
    Release(kSplitter);
}

TEST_F(SplitpanMouse, DragPointStaysInTheDragRange)
{
    Press(kSplitter);
    DragTo({5, 200});
    // Content's start + MinSize is 21: the line moves by 21 - 201.
    EXPECT_EQ(Frame.DragLine(), (TPaneRect{19, 0, 25, 415}));
    // The release is outside the frame in height as well, which has no effect on a side-by-side
    // split. Content's end becomes 200 - 180 = 20 and is stored as 299, yet the pane is 21 wide
    // because MinSize applies when the layout is computed.
    Release({5, 900});
    EXPECT_EQ(Frame.GetLayout(), "299 10000");
    EXPECT_EQ(Content->Size(), 21);

    // Puts Content back to 200 pixels, so the second drag starts from the same splitter point as
    // the first.
    Frame.SetLayout("3000");
    Press(kSplitter);
    // Text's start + size - MinSize - splitter is 643, exclusive.
    Release({660, -40});
    // The last point allowed is 642, a move of 441, so Content ends at 641: 6410000 / 667 = 9610.
    // Text keeps 667 - 641 - 3 = 23 pixels.
    EXPECT_EQ(Frame.GetLayout(), "9610 10000");
    EXPECT_EQ(Text->Size(), 23);
    EXPECT_EQ(Resizes, 2);
}

TEST_F(SplitpanMouse, FullResizeFollowsEachMove)
{
    Frame.SetFullResize(true);
    Press(kSplitter);
    // With full resize there is no line to draw, since the panes themselves follow the mouse.
    EXPECT_EQ(Frame.DragLine(), TPaneRect{});
    DragTo({251, 200});
    EXPECT_EQ(Content->Size(), 250);
    EXPECT_EQ(Text->Start(), 253);
    DragTo({301, 200});
    EXPECT_EQ(Content->Size(), 300);
    EXPECT_EQ(Frame.DragLine(), TPaneRect{});
    // OnResize reports the end of a drag, not its steps: the two moves have already changed the
    // panes without a call.
    EXPECT_EQ(Resizes, 0);
    Release({301, 200});
    EXPECT_EQ(Resizes, 1);
    EXPECT_EQ(Frame.GetLayout(), "4497 10000");
}

TEST_F(SplitpanMouse, SecondSplitterOfThreePanesEndsWhereReleased)
{
    auto* Third = new TPane(&Frame, "Third");
    Third->SetMinSize(21);
    // Content ends at 133 (2000 x 667 / 10000 = 133.4) and Text at 334 (333.5 rounded up), so the
    // second splitter covers 334 to 336 and the press at 335 hits its middle.
    Frame.SetLayout("2000 5000");
    ASSERT_EQ(Text->Start(), 136);
    ASSERT_EQ(Text->Size(), 198);
    Press({335, 200});
    DragTo({435, 200});
    const TPaneRect Line = Frame.DragLine();
    EXPECT_EQ(Line.Left, 433);
    Release({435, 200});
    // Text's end moves from 334 to 434, stored as 4340000 / 667 = 6506. The first entry stays
    // 2000, as only the pane before the dragged splitter changes.
    EXPECT_EQ(Frame.GetLayout(), "2000 6506 10000");
    // The line is drawn one pixel before the pane's end, hence the + 1. The check keeps the place
    // shown during the drag and the final place the same.
    EXPECT_EQ(Text->Start() + Text->Size(), Line.Left + 1);
    EXPECT_EQ(Third->Start(), Line.Left + 1 + 3);
    EXPECT_EQ(Resizes, 1);
}

TEST_F(SplitpanMouse, FrameResizeFiresNoOnResize)
{
    Frame.resize(800, 415);
    // Waits because the layout may follow only once the resize event is handled; 30 percent of 800
    // is 240.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Content->Size() == 240; }));
    EXPECT_EQ(Resizes, 0);
}

TEST_F(SplitpanMouse, CaptionClickFiresOnClick)
{
    std::string Clicked;
    Content->OnClick = [&](TPane* Sender) { Clicked += Sender->Name() + ";"; };
    Text->OnClick = [&](TPane* Sender) { Clicked += Sender->Name() + ";"; };
    QTest::mouseClick(&Frame, Qt::LeftButton, {}, kContentCaption);
    QTest::mouseClick(&Frame, Qt::RightButton, {}, kContentCaption);
    QTest::mouseClick(&Frame, Qt::LeftButton, {}, {400, 10});
    QTest::mouseClick(&Frame, Qt::LeftButton, {}, kContentBody); // below the caption bar
    // Only the left clicks on the two captions are recorded, in order. The right click and the
    // click in the body add nothing.
    EXPECT_EQ(Clicked, "Content;Text;");
    EXPECT_EQ(Resizes, 0);
}

TEST_F(SplitpanMouse, CloseButtonReleasedOverItHidesThePane)
{
    Content->SetCloseButton(true);
    int Changes = 0;
    Content->OnChangeVisible = [&](TPane*) { ++Changes; };
    bool Clicked = false;
    Content->OnClick = [&](TPane*) { Clicked = true; };

    Press(kContentClose);
    EXPECT_EQ(Frame.HotPane(), Content);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsPressed);
    // Pressing the button starts a mode of its own, so the release can tell a close from a caption
    // click; OnClick must stay silent here.
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmCloseButton);
    Release(kContentClose);

    EXPECT_FALSE(Content->Visible());
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Clicked);
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);
    // The remaining pane takes the whole width, including the splitter's three pixels.
    EXPECT_EQ(Text->Start(), 0);
    EXPECT_EQ(Text->Size(), 667);
    // Hiding doesn't clear the highlight at once: the release leaves the button in hover state, as
    // the cursor is still at that point.
    EXPECT_EQ(Frame.HotPane(), Content);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsHover);
    // The hidden pane's highlight goes with the next tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.HotPane() == nullptr; }));
    EXPECT_FALSE(Frame.HoverTimerActive());
    EXPECT_EQ(Resizes, 0);
}

TEST_F(SplitpanMouse, CloseButtonReleasedElsewhereHidesNothing)
{
    Content->SetCloseButton(true);
    Press(kContentClose);
    DragTo(kContentBody);
    // Accepts either of the other states, because only the pressed look must be gone while the
    // button is held elsewhere.
    EXPECT_NE(Frame.HotState(), TPaneHotState::hsPressed);
    Release(kContentBody);
    EXPECT_TRUE(Content->Visible());
    EXPECT_EQ(Frame.HotPane(), nullptr);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsNone);
    EXPECT_FALSE(Frame.HoverTimerActive());
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);

    // Moving off and back onto the button while held shows it pressed again.
    Press(kContentClose);
    DragTo(kContentBody);
    DragTo(kContentClose);
    DragTo(kContentClose);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsPressed);
    Release(kContentBody);
    EXPECT_TRUE(Content->Visible());
}

TEST_F(SplitpanMouse, HoverHighlightGoesWithinOneTickAfterLeaving)
{
    Content->SetCloseButton(true);
    // Nothing is pinned in this test, so the timer reads the real cursor.
    QTest::mouseMove(&Frame, kContentClose);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.HotPane() == Content; }));
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsHover);
    EXPECT_TRUE(Frame.HoverTimerActive());

    // Ticks with the cursor still on the button keep the highlight.
    const int Before = Frame.CursorReads;
    // Two more reads prove that at least two ticks ran; waiting for a fixed time would not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.CursorReads >= Before + 2; }));
    EXPECT_EQ(Frame.HotPane(), Content);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsHover);

    // The cursor leaves the frame without a mouse event reaching it.
    QCursor::setPos(Frame.mapToGlobal(QPoint(3000, 3000)));
    // Read right after the cursor jump with no event processing between, so no tick can slip in
    // and the count of exactly one more read holds.
    const int Left = Frame.CursorReads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.HotPane() == nullptr; }));
    EXPECT_EQ(Frame.CursorReads, Left + 1);
    EXPECT_EQ(Frame.HotState(), TPaneHotState::hsNone);
    EXPECT_FALSE(Frame.HoverTimerActive());
}

TEST_F(SplitpanMouse, CursorShapeOverSplitters)
{
    QTest::mouseMove(&Frame, kSplitter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.cursor().shape() == Qt::SplitHCursor; }));
    QTest::mouseMove(&Frame, kContentBody);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.cursor().shape() == Qt::ArrowCursor; }));

    Frame.SetSplitType(TSplitType::stVSplit);
    // Content now ends at 30 percent of 415 = 125; its bar is 124 to 130.
    QTest::mouseMove(&Frame, {300, 127});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.cursor().shape() == Qt::SplitVCursor; }));
}

TEST_F(SplitpanMouse, HotPaneIsClearedWhenItGoes)
{
    Content->SetCloseButton(true);
    Press(kContentClose);
    // The pane goes while its button is held down. The frame has to drop its reference and stop
    // the timer, and the later release must end the drag without touching the pane.
    delete Content;
    EXPECT_EQ(Frame.HotPane(), nullptr);
    EXPECT_FALSE(Frame.HoverTimerActive());
    Release(kContentClose);
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);

    // Text now fills the frame, so x = 666 is its last pixel.
    Press({667 - 1, 200}); // no splitter after the only pane left
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);
    Release({667 - 1, 200});
}

TEST_F(SplitpanMouse, HandlerErrorsAreReportedAndTheFrameGoesOn)
{
    std::vector<std::pair<QWidget*, QString>> Reports;
    // The guard's callback writes to Reports, which is declared first and therefore outlives it.
    const TMessageReporterGuard Reporter(
        [&](QWidget* Parent, const QString& Text) { Reports.emplace_back(Parent, Text); });
    Content->OnClick = [](TPane*) { throw Exception("click failed"); };
    Content->OnChangeVisible = [](TPane*) { throw std::runtime_error("visible failed"); };
    // The three handlers cover the three kinds of error: the program's own exception, a standard
    // one, and a thrown value without any message, which is reported as "Unknown error". Qt
    // doesn't support exceptions leaving an event handler, so they have to be caught before they
    // reach it.
    Frame.OnResize = [](TPaneFrame*) { throw 42; };

    Content->Click();
    // The pane must be hidden although its handler throws. Hiding and showing each call the
    // handler, hence two equal reports below.
    Content->SetVisible(false);
    EXPECT_FALSE(Content->Visible());
    Content->SetVisible(true);
    // The splitter drag ends inside the frame's mouse handling.
    Press(kSplitter);
    Release({301, 200});

    const std::vector<std::pair<QWidget*, QString>> Expected = {
        {&Frame, QStringLiteral("click failed")},
        {&Frame, QStringLiteral("visible failed")},
        {&Frame, QStringLiteral("visible failed")},
        {&Frame, QStringLiteral("Unknown error")},
    };
    EXPECT_EQ(Reports, Expected);
    EXPECT_TRUE(Content->Visible());
    EXPECT_EQ(Frame.DragMode(), TPaneDragMode::dmIdle);
    // The drag's result is stored even though OnResize threw, with the same numbers as in a drag
    // without errors.
    EXPECT_EQ(Frame.GetLayout(), "4497 10000");
}
