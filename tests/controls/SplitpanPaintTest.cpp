// Split-pane frame: what it paints. Also saves a screenshot of a two-pane
// frame into the build folder (splitpan-shot.png) for a look by eye.
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

#include "controls/Splitpan.h"

namespace {

QRgb Role(const QWidget& W, QPalette::ColorRole R)
{
    return W.palette().color(R).rgb();
}

QRgb PixelAt(const QImage& Image, int X, int Y)
{
    return Image.pixel(X, Y);
}

// Two captioned panes: "Content" with a close button and a tree, "Text" with
// a text field; the frame shown.
class SplitpanPaint : public testing::Test {
protected:
    TPaneFrame Frame;
    TPane* Content = nullptr;
    TPane* Text = nullptr;

    void SetUp() override
    {
        Frame.resize(667, 415);
        Frame.BeginLoad();
        Content = new TPane(&Frame, "Content");
        Content->SetPercent(30);
        Content->SetCloseButton(true);
        auto* Tree = new QTreeWidget;
        Tree->setHeaderHidden(true);
        for (const char* Title : {"1. Introduction", "2. Conventions", "3. Protocol Overview", "4. Security Considerations"}) {
            auto* Item = new QTreeWidgetItem(Tree, {QString::fromLatin1(Title)});
            new QTreeWidgetItem(Item, {QStringLiteral("Subsection")});
        }
        Content->SetControl(Tree);
        Text = new TPane(&Frame, "Text");
        auto* Edit = new QPlainTextEdit;
        Edit->setPlainText(QStringLiteral("Network Working Group\n\n1. Introduction\n\n   This document describes ..."));
        Text->SetControl(Edit);
        Frame.Loaded();
        Frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    QImage Grab() { return Frame.grab().toImage(); }
};

} // namespace

TEST_F(SplitpanPaint, CaptionsBordersAndHoveredCloseButton)
{
    const TPaneRects C = Frame.ComputePaneRects(*Content);
    const QPoint CloseCentre((C.CloseButton.Left + C.CloseButton.Right) / 2, (C.CloseButton.Top + C.CloseButton.Bottom) / 2);
    QTest::mouseMove(&Frame, CloseCentre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame.HotState() == TPaneHotState::hsHover; }));

    const QImage Image = Grab();
    ASSERT_FALSE(Image.isNull());
    const std::string Path = std::string(LEXTANT_SHOT_DIR) + "/splitpan-shot.png";
    EXPECT_TRUE(Image.save(QString::fromStdString(Path)));
    // The splitter and the close button, enlarged so single pixels can be seen.
    const QImage Detail = Image.copy(C.CloseButton.Left - 40, 0, 100, 40).scaled(600, 240, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Detail.save(QString::fromStdString(std::string(LEXTANT_SHOT_DIR) + "/splitpan-shot-detail.png"));

    const QRgb Face = Role(Frame, QPalette::Button);
    // Sunken outer edge of the border: dark at the top left, light at the bottom right.
    EXPECT_EQ(PixelAt(Image, C.Outer.Left, C.Outer.Top + 50), Role(Frame, QPalette::Dark));
    EXPECT_EQ(PixelAt(Image, C.Outer.Right - 1, C.Outer.Top + 50), Role(Frame, QPalette::Light));
    // Caption bars on the button face, between text and close button.
    EXPECT_EQ(PixelAt(Image, C.CloseButton.Left - 3, C.Caption.Top + 5), Face);
    const TPaneRects T = Frame.ComputePaneRects(*Text);
    EXPECT_EQ(PixelAt(Image, T.Caption.Right - 3, T.Caption.Top + 5), Face);
    // The hovered close button: a raised edge around the cross.
    EXPECT_EQ(PixelAt(Image, C.CloseButton.Left, C.CloseButton.Top), Role(Frame, QPalette::Light));
    EXPECT_EQ(PixelAt(Image, C.CloseButton.Right - 1, C.CloseButton.Bottom - 1), Role(Frame, QPalette::Dark));
    int Ink = 0;
    for (int Y = C.CloseButton.Top + 1; Y < C.CloseButton.Bottom - 1; ++Y)
        for (int X = C.CloseButton.Left + 1; X < C.CloseButton.Right - 1; ++X)
            if (PixelAt(Image, X, Y) == Role(Frame, QPalette::ButtonText))
                ++Ink;
    EXPECT_EQ(Ink, 26);
    // The splitter bar between the panes.
    EXPECT_EQ(PixelAt(Image, Content->Start() + Content->Size() + 1, 200), Face);
    // No close button on "Text".
    EXPECT_EQ(PixelAt(Image, T.CloseButton.Left + 8, T.CloseButton.Top + 8), Face);

    // Pressed: a sunken edge, and the cross one pixel down and right.
    QTest::mousePress(&Frame, Qt::LeftButton, {}, CloseCentre);
    const QImage Pressed = Grab();
    EXPECT_EQ(PixelAt(Pressed, C.CloseButton.Left, C.CloseButton.Top), Role(Frame, QPalette::Dark));
    EXPECT_EQ(PixelAt(Pressed, C.CloseButton.Right - 1, C.CloseButton.Bottom - 1), Role(Frame, QPalette::Light));
    const QRgb Cross = Role(Frame, QPalette::ButtonText);
    const auto FirstInk = [&](const QImage& I) {
        for (int Y = C.CloseButton.Top; Y < C.CloseButton.Bottom; ++Y)
            for (int X = C.CloseButton.Left; X < C.CloseButton.Right; ++X)
                if (PixelAt(I, X, Y) == Cross)
                    return QPoint(X, Y);
        return QPoint(-1, -1);
    };
    EXPECT_EQ(FirstInk(Pressed), FirstInk(Image) + QPoint(1, 1));
    QTest::mouseRelease(&Frame, Qt::LeftButton, {}, CloseCentre);
    EXPECT_FALSE(Content->Visible());
}

TEST_F(SplitpanPaint, DragLineIsPaintedOverTheControlsAndErased)
{
    const int Bar = Content->Start() + Content->Size() + 1;
    const QImage Before = Grab();
    QTest::mousePress(&Frame, Qt::LeftButton, {}, {Bar, 200});
    QTest::mouseMove(&Frame, {Bar + 100, 200});
    const TPaneRect Line = Frame.DragLine();
    ASSERT_GT(Line.Width(), 0);
    const QImage During = Grab();
    const QRgb Dot = Role(Frame, QPalette::WindowText);
    // Over the text field: a dotted pattern, every column dotted in one of two rows.
    int Dots = 0;
    for (int X = Line.Left; X < Line.Right; ++X)
        if (PixelAt(During, X, 200) == Dot || PixelAt(During, X, 201) == Dot)
            ++Dots;
    EXPECT_EQ(Dots, Line.Width());
    EXPECT_NE(PixelAt(During, Line.Left, 200), PixelAt(During, Line.Left + 1, 200));

    QTest::mouseMove(&Frame, {Bar, 200});
    const QImage Back = Grab();
    const QRect Area = Line.ToQRect();
    EXPECT_EQ(Back.copy(Area), Before.copy(Area));
    QTest::mouseRelease(&Frame, Qt::LeftButton, {}, {Bar, 200});
    EXPECT_EQ(Frame.DragLine(), TPaneRect{});
    EXPECT_EQ(Grab().copy(Frame.ComputePaneRects(*Text).Control.ToQRect()),
              Before.copy(Frame.ComputePaneRects(*Text).Control.ToQRect()));
}

TEST(SplitpanPaintEmpty, EmptyFrameIsHatched)
{
    TPaneFrame Frame;
    Frame.resize(120, 60);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    const QImage Image = Frame.grab().toImage();
    Image.save(QString::fromStdString(std::string(LEXTANT_SHOT_DIR) + "/splitpan-empty.png"));
    const QRgb Line = Role(Frame, QPalette::WindowText);
    EXPECT_EQ(PixelAt(Image, 0, 30), Line);
    EXPECT_EQ(PixelAt(Image, 119, 30), Line);
    int Hatch = 0;
    int Ground = 0;
    for (int X = 1; X < 119; ++X) {
        if (PixelAt(Image, X, 30) == Line)
            ++Hatch;
        else
            ++Ground;
    }
    EXPECT_GT(Hatch, 5);
    EXPECT_GT(Ground, Hatch);
}
