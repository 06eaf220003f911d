/*
 * Divides a widget along one axis into panes with captions, close buttons and draggable splitters.
 * Each pane stores where it ends as a share of the frame in ten-thousandths; Relayout turns those
 * shares into pixel starts and sizes, and ComputePaneRects derives from them the rectangles that
 * painting, hit testing and control placement have in common. Mouse handlers run a small state
 * machine over the drag mode, and a splitter drag ends by writing a new share and laying out
 * again. Panes and frame point at each other, so AttachPane and DetachPane must keep both sides in
 * step.
 */
#include "controls/Splitpan.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

#include <algorithm>
#include <climits>

#include "platform/QtErrors.h"
#include "platform/QtText.h"

namespace {

// Width of a splitter bar: a 4-pixel sizing border minus 1. Qt's styles have
// no sizing-border metric to take it from.
constexpr int CSplitterThickness = 3;

// Pane starts and sizes are kept within this distance of 0, so rectangle
// arithmetic on them never overflows; no screen comes near it.
constexpr long long CPanePixelLimit = 1LL << 28;

// Interval of the hover timer that clears a stale close-button highlight.
constexpr int CHoverInterval = 100;

// Measured in place of an empty caption ("Йр" in Windows-1251): a capital
// with a mark above and a letter with a descender.
const char* const CEmptyCaptionSample = "\xC9\xF0";

// The close cross, 8 x 7 pixels.
constexpr int CCrossWidth = 8;
constexpr int CCrossHeight = 7;
const char* const CCrossRows[CCrossHeight] = {
    "XX....XX",
    ".XX..XX.",
    "..XXXX..",
    "...XX...",
    "..XXXX..",
    ".XX..XX.",
    "XX....XX",
};

// Narrows by saturating: a percentage of 30000000 times 100 is 3000000000, which becomes INT_MAX
// instead of wrapping.
int ClampToInt(long long Value)
{
    return static_cast<int>(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

int ClampPixels(long long Value)
{
    return static_cast<int>(std::clamp(Value, -CPanePixelLimit, CPanePixelLimit));
}

// Value / Divisor rounded to the nearest integer, halves away from zero (Divisor > 0).
long long DivRoundHalfAway(long long Value, long long Divisor)
{
    // Half the divisor is added before the truncating division: 925000 / 10000 gives (925000 +
    // 5000) / 10000 = 93, where plain division would give 92. Negative values are mirrored so that
    // they round the same way.
    if (Value >= 0)
        return (Value + Divisor / 2) / Divisor;
    return -((-Value + Divisor / 2) / Divisor);
}

// Value / 100 rounded to the nearest integer, halves to the even neighbour.
int DivHundredHalfEven(int Value)
{
    // Division truncates toward zero, so the remainder has the sign of Value and both directions
    // need a branch. 3350 leaves 33 remainder 50 and goes up to 34, while 3450 leaves 34 remainder
    // 50 and stays, as 34 is already even.
    int Quotient = Value / 100;
    const int Remainder = Value % 100;
    if (Remainder > 50 || (Remainder == 50 && Quotient % 2 != 0))
        ++Quotient;
    else if (Remainder < -50 || (Remainder == -50 && Quotient % 2 != 0))
        --Quotient;
    return Quotient;
}

enum TEdgeSide { esLeft = 1, esTop = 2, esRight = 4, esBottom = 8, esAll = 15 };

// A one-pixel 3-D edge on the chosen sides of R, shrinking R by the sides drawn.
void DrawEdge(QPainter& Painter, TPaneRect& R, const QColor& TopLeft, const QColor& BottomRight, int Sides)
{
    // An empty rectangle is neither drawn nor shrunk, so a collapsed pane does not get strips
    // outside its area.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    if (Sides & esLeft)
        Painter.fillRect(QRect(R.Left, R.Top, 1, R.Height()), TopLeft);
    if (Sides & esTop)
        Painter.fillRect(QRect(R.Left, R.Top, R.Width(), 1), TopLeft);
    if (Sides & esRight)
        Painter.fillRect(QRect(R.Right - 1, R.Top, 1, R.Height()), BottomRight);
    if (Sides & esBottom)
        Painter.fillRect(QRect(R.Left, R.Bottom - 1, R.Width(), 1), BottomRight);
    // R shrinks only after all strips are drawn, because each strip is measured from the full
    // rectangle. Right and bottom are painted last and so own the corners they share with left and
    // top.
    if (Sides & esLeft)
        ++R.Left;
    if (Sides & esTop)
        ++R.Top;
    if (Sides & esRight)
        --R.Right;
    if (Sides & esBottom)
        --R.Bottom;
}

void DrawSunkenOuter(QPainter& Painter, TPaneRect& R, const QPalette& Palette, int Sides)
{
    DrawEdge(Painter, R, Palette.color(QPalette::Dark), Palette.color(QPalette::Light), Sides);
}

void DrawRaisedInner(QPainter& Painter, TPaneRect& R, const QPalette& Palette, int Sides)
{
    DrawEdge(Painter, R, Palette.color(QPalette::Light), Palette.color(QPalette::Dark), Sides);
}

// The dotted drag line: a child laid over the panes and their controls, so the
// line shows across them; the pattern's gaps let what is beneath show through.
class TDragLineWidget final : public QWidget {
public:
    explicit TDragLineWidget(QWidget* Parent)
        : QWidget(Parent)
    {
        setObjectName(QStringLiteral("DragLine"));
        // Mouse events must go on to the frame, which is tracking the drag while this widget lies
        // under the cursor.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // An explicit hide keeps the line from appearing together with its parent; ShowDragLine
        // decides when it is seen.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        // The pattern keeps its phase with the frame, so the dots do not crawl.
        Painter.setBrushOrigin(-pos());
        Painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

} // namespace

// Left and top are inside, right and bottom outside, so two rectangles that share an edge never
// both claim a pixel.
bool TPaneRect::Contains(QPoint P) const
{
    return P.x() >= Left && P.x() < Right && P.y() >= Top && P.y() < Bottom;
}

QRect TPaneRect::ToQRect() const
{
    // The constructor takes width and height, which avoids QRect's inclusive right and bottom.
    // Negative extents, possible when borders exceed a tiny pane, become 0.
    return QRect(Left, Top, std::max(0, Width()), std::max(0, Height()));
}

// ---------------------------------------------------------------------------
// TPane

TPane::TPane(TPaneFrame* Frame, std::string Name)
    : FName(std::move(Name))
    , FCaption(FName)
{
    setObjectName(ToQString(FName));
    const QStyle* Style = Frame != nullptr ? Frame->style() : QApplication::style();
    FMinSize = Style->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Attaching comes last because AttachPane reads and overwrites fields of the pane, which must
    // be initialised by then. Without a frame the pane stays detached until SetFrame.
    if (Frame != nullptr)
        Frame->AttachPane(this);
}

TPane::~TPane()
{
    // The connection is cut first so that a control going away can no longer call SetControl on a
    // pane that is being destroyed. DetachPane then removes the frame's pointers to this pane.
    QObject::disconnect(FControlDestroyed);
    if (FFrame != nullptr)
        FFrame->DetachPane(this);
}

void TPane::SetFrame(TPaneFrame* Frame)
{
    if (Frame == FFrame)
        return;
    // The old frame must let go first: DetachPane clears FFrame, which AttachPane then sets to the
    // new frame. Attaching puts the pane at the end of the list, making it the last pane.
    if (FFrame != nullptr)
        FFrame->DetachPane(this);
    if (Frame != nullptr)
        Frame->AttachPane(this);
}

void TPane::SetName(std::string Name)
{
    if (Name == FName)
        return;
    // Compared before the name changes, since afterwards a caption that had followed the name
    // could not be told from one set separately.
    const bool CaptionFollows = FCaption == FName;
    FName = std::move(Name);
    setObjectName(ToQString(FName));
    if (CaptionFollows)
        SetCaption(FName);
}

void TPane::SetCaption(std::string Caption)
{
    FCaption = std::move(Caption);
    Changed();
}

void TPane::SetControl(QWidget* Control)
{
    if (Control == FControl)
        return;
    // The previous control is only released: it is not deleted, hidden or moved to another parent
    // here. Dropping its connection keeps its later destruction from clearing the new control.
    QObject::disconnect(FControlDestroyed);
    FControlDestroyed = {};
    FControl = Control;
    if (FControl != nullptr) {
        // When the control is destroyed elsewhere, the pane forgets it before the relayout, so
        // Relayout does not touch the dying widget.
        FControlDestroyed = connect(FControl, &QObject::destroyed, this, [this] { SetControl(nullptr); });
        AdoptControl();
    }
    Changed();
}

void TPane::SetMinSize(int MinSize)
{
    FMinSize = MinSize;
    Changed();
}

// Reports the end of the pane as a share of the frame, not its size: panes at 30 and 60 cover 0 to
// 30 and 30 to 60 percent. The last pane reports 100 whatever it has stored.
int TPane::Percent() const
{
    if (FFrame == nullptr || FFrame->IsLastPane(this))
        return 100;
    return DivHundredHalfEven(FEndPosition);
}

void TPane::SetPercent(int Percent)
{
    // The last pane is pinned to the full extent. While the frame is loading the given value is
    // kept, because more panes may still follow and this one need not remain last.
    if (FFrame != nullptr && !FFrame->Loading() && FFrame->IsLastPane(this))
        FEndPosition = 10000;
    else
        FEndPosition = ClampToInt(static_cast<long long>(Percent) * 100);
    Changed();
}

void TPane::SetBorderStyle(TPaneBorderStyle BorderStyle)
{
    if (BorderStyle == FBorderStyle)
        return;
    FBorderStyle = BorderStyle;
    Changed();
}

void TPane::SetCtl3D(bool Ctl3D)
{
    // Setting the value directly ends inheritance even when the value is unchanged, so this must
    // come before the early return. CopyParentCtl3D leaves the flag alone for the opposite case.
    FParentCtl3D = false;
    if (Ctl3D == FCtl3D)
        return;
    FCtl3D = Ctl3D;
    Changed();
}

void TPane::SetParentCtl3D(bool ParentCtl3D)
{
    if (ParentCtl3D == FParentCtl3D)
        return;
    FParentCtl3D = ParentCtl3D;
    // Turning inheritance on takes the frame's value at once; turning it off keeps the current
    // one. A pane without a frame picks the value up in AttachPane.
    if (FParentCtl3D && FFrame != nullptr)
        CopyParentCtl3D(FFrame->Ctl3D());
}

void TPane::SetFont(const QFont& Font)
{
    // Unlike CopyParentFont, this also clears the flag, so later font changes of the frame pass
    // this pane by.
    FFont = Font;
    FParentFont = false;
    Changed();
}

void TPane::SetParentFont(bool ParentFont)
{
    if (ParentFont == FParentFont)
        return;
    FParentFont = ParentFont;
    if (FParentFont && FFrame != nullptr)
        CopyParentFont(FFrame->font());
}

void TPane::SetCaptionVisible(bool CaptionVisible)
{
    if (CaptionVisible == FCaptionVisible)
        return;
    FCaptionVisible = CaptionVisible;
    Changed();
}

void TPane::SetCloseButton(bool CloseButton)
{
    if (CloseButton == FCloseButton)
        return;
    FCloseButton = CloseButton;
    Changed();
}

void TPane::SetVisible(bool Visible)
{
    if (Visible == FShown)
        return;
    FShown = Visible;
    // The layout runs before the control is shown, so the control appears at its new place. It is
    // called directly, not through Changed, and therefore also runs while the frame is loading.
    // The event comes last, when pane and control already agree.
    if (FFrame != nullptr)
        FFrame->Relayout();
    if (FControl != nullptr)
        FControl->setVisible(FShown);
    if (OnChangeVisible)
        Guarded(FFrame, [this] { OnChangeVisible(this); });
}

void TPane::Click()
{
    if (OnClick)
        Guarded(FFrame, [this] { OnClick(this); });
}

// The common end of the property setters: nothing happens without a frame, and during loading the
// work is left to the single Relayout in Loaded.
void TPane::Changed()
{
    if (FFrame != nullptr && !FFrame->Loading())
        FFrame->Relayout();
}

void TPane::CopyParentFont(const QFont& Font)
{
    FFont = Font;
    Changed();
}

void TPane::CopyParentCtl3D(bool Ctl3D)
{
    if (Ctl3D == FCtl3D)
        return;
    FCtl3D = Ctl3D;
    Changed();
}

void TPane::AdoptControl()
{
    if (FFrame == nullptr || FControl == nullptr)
        return;
    // Changing the parent hides a widget in Qt, so visibility has to be set again afterwards. A
    // control that already belongs to the frame keeps its own state unless the pane is hidden.
    if (FControl->parentWidget() != FFrame) {
        FControl->setParent(FFrame);
        FControl->setVisible(FShown);
    } else if (!FShown) {
        FControl->hide();
    }
}

// ---------------------------------------------------------------------------
// TPaneFrame

TPaneFrame::TPaneFrame(QWidget* Parent)
    : QWidget(Parent)
{
    resize(185, 41);
    // Without tracking, Qt sends move events only while a button is down, and neither the hover
    // highlight nor the splitter cursor would follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself; its
    // first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FHoverTimer.setInterval(CHoverInterval);
    connect(&FHoverTimer, &QTimer::timeout, this, &TPaneFrame::HoverTimerTick);
}

TPaneFrame::~TPaneFrame()
{
    FHoverTimer.stop();
    FLoading = true; // no repaints while the panes go
    // The frame owns its panes. Each deletion shortens the list through ~TPane and DetachPane,
    // which is what ends the loop, and it happens here while the frame's members still exist.
    while (!FPanes.empty())
        delete FPanes.back();
}

void TPaneFrame::SetSplitType(TSplitType SplitType)
{
    FSplitType = SplitType;
    // The stored shares do not depend on the axis, so the panes keep their proportions when the
    // direction changes.
    if (!FLoading)
        Relayout();
}

void TPaneFrame::SetCtl3D(bool Ctl3D)
{
    if (Ctl3D == FCtl3D)
        return;
    FCtl3D = Ctl3D;
    // A copy is walked because each change can lead through Relayout to resize handlers of the
    // controls, and those may alter the pane list.
    for (TPane* Pane : std::vector<TPane*>(FPanes))
        if (Pane->ParentCtl3D())
            Pane->CopyParentCtl3D(FCtl3D);
}

TPane* TPaneFrame::FindPane(std::string_view Name) const
{
    for (TPane* Pane : FPanes)
        if (Pane->Name() == Name)
            return Pane;
    return nullptr;
}

int TPaneFrame::SplitterThickness() const
{
    return CSplitterThickness;
}

void TPaneFrame::Loaded()
{
    FLoading = false;
    Relayout();
}

void TPaneFrame::AttachPane(TPane* Pane)
{
    FPanes.push_back(Pane);
    // The back pointer has to be set before AdoptControl, which does nothing without a frame. Font
    // and 3-D state are written to the fields directly, so attaching causes no relayout and only
    // asks for a repaint.
    Pane->FFrame = this;
    if (Pane->FParentFont)
        Pane->FFont = font();
    if (Pane->FParentCtl3D)
        Pane->FCtl3D = FCtl3D;
    Pane->AdoptControl();
    if (!FLoading)
        update();
}

void TPaneFrame::DetachPane(TPane* Pane)
{
    // Hot and drag pointers are cleared while the pane is still intact, since SetHotPane measures
    // the old pane's close button. Left in place, they would dangle once the pane is deleted.
    if (FHotPane == Pane)
        SetHotPane(nullptr, TPaneHotState::hsNone);
    if (FDragPane == Pane) {
        HideDragLine();
        FDragPane = nullptr;
        FDragMode = TPaneDragMode::dmIdle;
    }
    Pane->FFrame = nullptr;
    FPanes.erase(std::remove(FPanes.begin(), FPanes.end(), Pane), FPanes.end());
    // Removing the last pane promotes its predecessor, whose end must then be the full extent.
    if (!FPanes.empty())
        FPanes.back()->FEndPosition = 10000;
    if (!FLoading)
        update();
}

// Goes by position in the list, hidden panes included, whereas Relayout stretches the last pane
// that is shown.
bool TPaneFrame::IsLastPane(const TPane* Pane) const
{
    return !FPanes.empty() && FPanes.back() == Pane;
}

int TPaneFrame::Extent() const
{
    return FSplitType == TSplitType::stHSplit ? width() : height();
}

void TPaneFrame::Relayout()
{
    const long long FullExtent = Extent();
    long long Pos = 0;
    TPane* LastShown = nullptr;
    for (TPane* Pane : FPanes) {
        if (!Pane->FShown)
            continue;
        // Take a width of 185 and two panes, the first ending at 5000 with a minimum of 16. Its
        // end is 92.5, rounded to 93, so it gets start 0 and size 93. The next starts at 93 + 3 =
        // 96. Hidden panes take no space and keep their old numbers.
        Pane->FStart = ClampPixels(Pos);
        const long long End = DivRoundHalfAway(static_cast<long long>(Pane->FEndPosition) * FullExtent, 10000);
        Pane->FSize = ClampPixels(std::max<long long>(End - Pane->FStart, Pane->FMinSize));
        Pos = static_cast<long long>(Pane->FStart) + Pane->FSize + SplitterThickness();
        LastShown = Pane;
    }
    // The last shown pane takes what is left, here 185 - 96 = 89, whatever its stored end. Minimum
    // sizes win over the frame's extent, so panes in a small frame can run past its edge.
    if (LastShown != nullptr)
        LastShown->FSize = ClampPixels(std::max<long long>(FullExtent - LastShown->FStart, LastShown->FMinSize));

    // Controls move only after all starts and sizes are final. The copy keeps the iteration valid
    // if a resize handler attaches or detaches a pane.
    for (TPane* Pane : std::vector<TPane*>(FPanes))
        if (Pane->FControl != nullptr)
            Pane->FControl->setGeometry(ComputePaneRects(*Pane).Control.ToQRect());
    update();
}

TPaneRects TPaneFrame::ComputePaneRects(const TPane& Pane) const
{
    const bool Horizontal = FSplitType == TSplitType::stHSplit;
    const bool Border = Pane.FBorderStyle == TPaneBorderStyle::bsSingle;
    const TPaneRect Client{0, 0, width(), height()};
    const int PaneEnd = Pane.FStart + Pane.FSize;
    TPaneRects R;

    R.Outer = Client;
    if (Horizontal) {
        R.Outer.Left = Pane.FStart;
        R.Outer.Right = PaneEnd;
    } else {
        R.Outer.Top = Pane.FStart;
        R.Outer.Bottom = PaneEnd;
    }

    R.Inner = R.Outer;
    if (Border) {
        R.Inner.Left += 1;
        R.Inner.Top += 1;
        // The far sides lose two pixels and the near sides one, matching the two edges PaintPane
        // draws there. A bordered pane spanning 0 to 93 keeps 1 to 91.
        R.Inner.Right -= 2;
        R.Inner.Bottom -= 2;
    }

    R.Caption = R.Inner;
    R.Control = R.Inner;
    if (Pane.FCaptionVisible) {
        // An empty caption is measured by a sample, so its bar is as high as one with text and the
        // close button has room.
        const int Height = TextHeight(Pane.FFont, Pane.FCaption.empty() ? std::string(CEmptyCaptionSample) : Pane.FCaption);
        R.Caption.Bottom = R.Inner.Top + Height + 2 + (Border ? 2 : 0);
        R.Control.Top = R.Caption.Bottom;
    }

    R.CloseButton = TPaneRect{R.Caption.Left + 2, R.Caption.Top + 2, R.Caption.Right - 2, R.Caption.Bottom - 2};
    // The left side is set from the height to make a square at the right end. A caption from 0 to
    // 93 and 18 high gives a button from 77 to 91 and from 2 to 16.
    R.CloseButton.Left = R.CloseButton.Right - R.CloseButton.Height();

    R.Splitter = Client;
    // The bar reaches over its neighbours so it is easier to grab. A pane ending at 93 gives 93 to
    // 97, or 92 to 98 with a border, although the next pane starts at 96. HitTest and paintEvent
    // settle the overlap by pane order.
    const int SplitLow = PaneEnd - (Border ? 1 : 0);
    const int SplitHigh = PaneEnd + SplitterThickness() + 1 + (Border ? 1 : 0);
    if (Horizontal) {
        R.Splitter.Left = SplitLow;
        R.Splitter.Right = SplitHigh;
    } else {
        R.Splitter.Top = SplitLow;
        R.Splitter.Bottom = SplitHigh;
    }
    return R;
}

std::string TPaneFrame::GetLayout() const
{
    std::string Layout;
    for (const TPane* Pane : FPanes) {
        if (!Layout.empty())
            Layout += ' ';
        Layout += std::to_string(Pane->FEndPosition);
    }
    return Layout;
}

void TPaneFrame::SetLayout(std::string_view Text)
{
    std::size_t Pos = 0;
    // The last pane's number is not read, as its end is fixed. With three panes "3000 6000 10000"
    // sets the first two to 3000 and 6000. Text with fewer numbers leaves the remaining panes as
    // they were.
    for (std::size_t Index = 0; Index + 1 < FPanes.size(); ++Index) {
        // Anything but a digit separates numbers, a minus sign included, so no negative end can
        // come in here.
        while (Pos < Text.size() && (Text[Pos] < '0' || Text[Pos] > '9'))
            ++Pos;
        if (Pos == Text.size())
            break;
        const std::size_t RunStart = Pos;
        long long Value = 0;
        bool Overflow = false;
        for (; Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9'; ++Pos) {
            Value = Value * 10 + (Text[Pos] - '0');
            if (Value > INT_MAX) {
                Overflow = true;
                Value = INT_MAX; // keeps the product in range for the rest of the run
            }
        }
        if (Overflow)
            throw EPaneLayoutError("'" + std::string(Text.substr(RunStart, Pos - RunStart)) + "' is not a valid integer value");
        FPanes[Index]->FEndPosition = static_cast<int>(Value);
    }
    Relayout();
}

void TPaneFrame::SetPaneVisible(TPane* Pane, bool Visible)
{
    Pane->SetVisible(Visible);
}

TPaneHit TPaneFrame::HitTest(QPoint Point) const
{
    TPaneHit Hit;
    for (TPane* Pane : FPanes) {
        // Set before any test, so after a miss Pane is the last one in the list. Callers must look
        // at Result to know whether something was hit.
        Hit.Pane = Pane;
        if (!Pane->FShown)
            continue;
        const TPaneRects R = ComputePaneRects(*Pane);
        // Panes are tried in order and the splitter before the caption, so the splitter wins where
        // it overlaps its own pane's border or the next pane's caption.
        if (!IsLastPane(Pane) && R.Splitter.Contains(Point)) {
            Hit.Result = TPaneHitTest::htSplitter;
            return Hit;
        }
        if (R.Caption.Contains(Point)) {
            Hit.Result = Pane->FCloseButton && R.CloseButton.Contains(Point) ? TPaneHitTest::htCloseButton
                                                                             : TPaneHitTest::htCaption;
            return Hit;
        }
    }
    return Hit;
}

int TPaneFrame::TextHeight(const QFont& Font, const std::string& Text) const
{
    // Single-line mode counts a line break in the caption as a space, so it cannot make the bar
    // higher.
    return QFontMetrics(Font, this).size(Qt::TextSingleLine, ToQString(Text)).height();
}

QPoint TPaneFrame::CursorPos() const
{
    return mapFromGlobal(QCursor::pos());
}

void TPaneFrame::InvalidateCloseButton(const TPane* Pane)
{
    update(ComputePaneRects(*Pane).CloseButton.ToQRect());
}

void TPaneFrame::SetHotPane(TPane* Pane, TPaneHotState State)
{
    if (Pane == FHotPane && State == FHotState)
        return;
    // The old pane's button is repainted to lose its highlight and the new one to gain it. The
    // timer runs exactly while there is a hot pane, even one in state hsNone.
    if (FHotPane != nullptr && FHotPane != Pane)
        InvalidateCloseButton(FHotPane);
    FHotPane = Pane;
    FHotState = State;
    if (FHotPane != nullptr) {
        InvalidateCloseButton(FHotPane);
        if (!FHoverTimer.isActive())
            FHoverTimer.start();
    } else {
        FHoverTimer.stop();
    }
}

void TPaneFrame::HoverTimerTick()
{
    // Asks for the cursor's position instead of waiting for an event, because no move events
    // arrive once the pointer has left the frame or entered a child control.
    const TPaneHit Hit = HitTest(CursorPos());
    if (Hit.Result == TPaneHitTest::htCloseButton) {
        if (FDragMode == TPaneDragMode::dmCloseButton)
            SetHotPane(FHotPane, TPaneHotState::hsPressed);
        else
            SetHotPane(Hit.Pane, TPaneHotState::hsHover);
    } else {
        SetHotPane(nullptr, TPaneHotState::hsNone);
    }
}

void TPaneFrame::BeginSplitterDrag(TPane* Pane, QPoint Point)
{
    FDragStartPoint = Point;
    FCurrentPoint = Point;
    FDragPane = Pane;
    FDragStartSize = Pane->FSize;

    // The limits are cursor positions. With the first pane at 0, the next from 96 to 185 and both
    // minimums 16, they are 16 and 185 - 16 - 3 - 1 = 165. Taking the maximum keeps them in order,
    // which std::clamp requires.
    FDragLow = Pane->FStart + Pane->FMinSize;
    FDragHigh = FDragLow;
    const auto It = std::find(FPanes.begin(), FPanes.end(), Pane);
    if (It != FPanes.end() && std::next(It) != FPanes.end() && (*std::next(It))->FShown) {
        const TPane* Next = *std::next(It);
        // The cursor range's far side is exclusive, as a screen rectangle's is.
        FDragHigh = std::max(FDragLow, Next->FStart + Next->FSize - Next->FMinSize - SplitterThickness() - 1);
    }

    FDragMode = TPaneDragMode::dmSplitter;
    ShowDragLine();
}

QPoint TPaneFrame::ClampToDragRange(QPoint Point) const
{
    const bool Horizontal = FSplitType == TSplitType::stHSplit;
    const int Along = std::clamp(Horizontal ? Point.x() : Point.y(), FDragLow, FDragHigh);
    // The inner maximum keeps the upper bound at 0 for a frame without any extent across, so this
    // clamp too has ordered bounds.
    const int Across = std::clamp(Horizontal ? Point.y() : Point.x(), 0, std::max(0, (Horizontal ? height() : width()) - 1));
    return Horizontal ? QPoint(Along, Across) : QPoint(Across, Along);
}

TPaneRect TPaneFrame::ComputeDragLine() const
{
    const bool Horizontal = FSplitType == TSplitType::stHSplit;
    const int Offset = Horizontal ? FCurrentPoint.x() - FDragStartPoint.x() : FCurrentPoint.y() - FDragStartPoint.y();
    // Built from the size at the start of the drag plus the cursor's offset, so the line keeps its
    // distance to the pointer. Without a border and at offset 0 it is 93 to 97, the same as the
    // splitter rectangle.
    int Low = FDragPane->FStart + FDragStartSize;
    int High = Low + SplitterThickness() + 1;
    if (FDragPane->FBorderStyle == TPaneBorderStyle::bsSingle) {
        Low -= 1;
        High += FDragPane->FCtl3D ? 1 : 2;
    }
    TPaneRect Line{0, 0, width(), height()};
    if (Horizontal) {
        Line.Left = Low + Offset;
        Line.Right = High + Offset;
    } else {
        Line.Top = Low + Offset;
        Line.Bottom = High + Offset;
    }
    return Line;
}

void TPaneFrame::ShowDragLine()
{
    // With full resize the panes themselves move, so no line is drawn.
    if (FFullResize || FDragPane == nullptr)
        return;
    FDragLine = ComputeDragLine();
    FDragLineShown = true;
    if (FDragLineWidget == nullptr)
        FDragLineWidget = new TDragLineWidget(this);
    FDragLineWidget->setGeometry(FDragLine.ToQRect());
    // Controls added since the line was created lie above it until it is raised.
    FDragLineWidget->raise();
    FDragLineWidget->show();
}

void TPaneFrame::HideDragLine()
{
    if (!FDragLineShown)
        return;
    FDragLineShown = false;
    // The shown flag is set only after the widget exists, so no null check is needed here.
    FDragLineWidget->hide();
}

void TPaneFrame::ApplyDrag(QPoint Point)
{
    const long long FullExtent = Extent();
    if (FullExtent > 0) {
        const bool Horizontal = FSplitType == TSplitType::stHSplit;
        const long long Delta = Horizontal ? Point.x() - FDragStartPoint.x() : Point.y() - FDragStartPoint.y();
        // Counts from the size at the start of the drag, so repeated moves do not add up. Moving
        // 20 pixels from 93 in a width of 185 gives 1130000 / 185 = 6108, which Relayout turns
        // back into 113 pixels.
        const long long NewEnd = (static_cast<long long>(FDragPane->FStart) + FDragStartSize + Delta) * 10000 / FullExtent;
        FDragPane->FEndPosition = ClampToInt(NewEnd);
        Relayout();
    }
    FCurrentPoint = Point;
}

void TPaneFrame::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Relayout();
}

void TPaneFrame::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // Only panes that inherit take the new font; the others keep the one set by SetFont.
    if (Event->type() == QEvent::FontChange)
        for (TPane* Pane : std::vector<TPane*>(FPanes))
            if (Pane->ParentFont())
                Pane->CopyParentFont(font());
}

void TPaneFrame::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    const TPaneHit Hit = HitTest(Point);
    if (Event->button() != Qt::LeftButton)
        return;
    switch (Hit.Result) {
    case TPaneHitTest::htCaption:
        // A caption reacts on the press, whereas the close button only arms here and acts on
        // release.
        Hit.Pane->Click();
        break;
    case TPaneHitTest::htCloseButton:
        SetHotPane(Hit.Pane, TPaneHotState::hsPressed);
        FDragMode = TPaneDragMode::dmCloseButton;
        break;
    case TPaneHitTest::htSplitter:
        BeginSplitterDrag(Hit.Pane, Point);
        break;
    case TPaneHitTest::htNothing:
        break;
    }
}

void TPaneFrame::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    const TPaneHit Hit = HitTest(Point);
    switch (FDragMode) {
    case TPaneDragMode::dmIdle:
        if (Hit.Result == TPaneHitTest::htCloseButton)
            SetHotPane(Hit.Pane, TPaneHotState::hsHover);
        else if (Hit.Result == TPaneHitTest::htSplitter)
            setCursor(FSplitType == TSplitType::stHSplit ? Qt::SplitHCursor : Qt::SplitVCursor);
        else
            unsetCursor();
        break;
    case TPaneDragMode::dmCloseButton:
        if (Hit.Result == TPaneHitTest::htCloseButton && Hit.Pane == FHotPane)
            SetHotPane(Hit.Pane, TPaneHotState::hsPressed);
        else
            SetHotPane(Hit.Pane, TPaneHotState::hsNone);
        break;
    case TPaneDragMode::dmSplitter: {
        // The old line goes before the panes move. With full resize, ApplyDrag lays out at once
        // and repaint draws without waiting for the event loop; otherwise only the line follows
        // the pointer.
        HideDragLine();
        const QPoint Clamped = ClampToDragRange(Point);
        FCurrentPoint = Clamped;
        if (FFullResize) {
            ApplyDrag(Clamped);
            repaint();
        }
        ShowDragLine();
        break;
    }
    }
}

void TPaneFrame::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    const TPaneHit Hit = HitTest(Point);
    switch (FDragMode) {
    case TPaneDragMode::dmIdle:
        break;
    case TPaneDragMode::dmCloseButton:
        // The pane closes only if the button is released over the close button that is still hot,
        // so dragging off it cancels.
        if (Hit.Result == TPaneHitTest::htCloseButton && Hit.Pane == FHotPane) {
            SetPaneVisible(Hit.Pane, false);
            SetHotPane(Hit.Pane, TPaneHotState::hsHover);
        } else {
            SetHotPane(nullptr, TPaneHotState::hsNone);
        }
        FDragMode = TPaneDragMode::dmIdle;
        break;
    case TPaneDragMode::dmSplitter:
        HideDragLine();
        ApplyDrag(ClampToDragRange(Point));
        // The drag state is reset before OnResize runs, so a handler sees a frame that is idle and
        // already laid out.
        FDragMode = TPaneDragMode::dmIdle;
        FDragPane = nullptr;
        if (OnResize)
            Guarded(this, [this] { OnResize(this); });
        break;
    }
}

void TPaneFrame::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const QPalette& Pal = palette();
    Painter.fillRect(rect(), Pal.color(QPalette::Button));

    if (FPanes.empty()) {
        const QColor FrameColor = Pal.color(QPalette::WindowText);
        Painter.setPen(FrameColor);
        Painter.setBrush(QBrush(FrameColor, Qt::BDiagPattern));
        // An outline drawn with a one-pixel pen extends one pixel beyond the rectangle's size,
        // hence the minus 1.
        Painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    } else {
        const bool Horizontal = FSplitType == TSplitType::stHSplit;
        for (const TPane* Pane : FPanes) {
            if (!Pane->FShown)
                continue;
            const TPaneRects R = ComputePaneRects(*Pane);
            PaintPane(Painter, *Pane, R);
            if (!IsLastPane(Pane)) {
                // Only the middle of the bar is filled: 94 to 96 for a splitter from 93 to 97. The
                // next pane is painted later and covers what reaches into it.
                TPaneRect Bar = R.Splitter;
                if (Horizontal) {
                    ++Bar.Left;
                    --Bar.Right;
                } else {
                    ++Bar.Top;
                    --Bar.Bottom;
                }
                Painter.fillRect(Bar.ToQRect(), Pal.color(QPalette::Button));
            }
        }
    }
}

void TPaneFrame::PaintPane(QPainter& Painter, const TPane& Pane, const TPaneRects& Rects)
{
    const QPalette& Pal = palette();
    Painter.setFont(Pane.FFont);

    if (Pane.FBorderStyle == TPaneBorderStyle::bsSingle) {
        TPaneRect Edge = Rects.Outer;
        // The edge takes one pixel on every side, and the next call a second one on the right and
        // bottom.
        DrawSunkenOuter(Painter, Edge, Pal, esAll);
        DrawRaisedInner(Painter, Edge, Pal, esRight | esBottom);
    }

    if (Pane.FCaptionVisible) {
        TPaneRect Bar = Rects.Caption;
        DrawRaisedInner(Painter, Bar, Pal, esLeft | esTop | esBottom);
        const QRect BarRect = Bar.ToQRect();
        Painter.fillRect(BarRect, Pal.color(QPalette::Button));
        Painter.save();
        // Intersecting keeps the clip already in force and stops a long caption at the bar's edge.
        // The leading space in the text below serves as a left margin.
        Painter.setClipRect(BarRect, Qt::IntersectClip);
        Painter.setPen(Pal.color(QPalette::ButtonText));
        const QFontMetrics Metrics(Pane.FFont, this);
        Painter.drawText(QPoint(Bar.Left, Bar.Top + Metrics.ascent()), ToQString(" " + Pane.FCaption));
        Painter.restore();

        if (Pane.FCloseButton) {
            TPaneRect Button = Rects.CloseButton;
            const TPaneHotState State = &Pane == FHotPane ? FHotState : TPaneHotState::hsNone;
            if (State == TPaneHotState::hsPressed)
                DrawSunkenOuter(Painter, Button, Pal, esAll);
            else if (State == TPaneHotState::hsHover)
                DrawRaisedInner(Painter, Button, Pal, esAll);
            const QRect ButtonRect = Button.ToQRect();
            Painter.fillRect(ButtonRect, Pal.color(QPalette::Button));
            const int Shift = State == TPaneHotState::hsPressed ? 1 : 0;
            // For a button from 77 to 91 the cross starts at (77 + 91 - 8) / 2 = 80. An edge
            // shrinks both sides equally and so leaves the centre alone; the extra pixel when
            // pressed makes the cross move with the button.
            const int X = (Button.Left + Button.Right - CCrossWidth) / 2 + Shift;
            const int Y = (Button.Top + Button.Bottom - CCrossHeight) / 2 + Shift;
            Painter.save();
            Painter.setClipRect(ButtonRect, Qt::IntersectClip);
            const QColor Ink = Pal.color(QPalette::ButtonText);
            for (int Row = 0; Row < CCrossHeight; ++Row)
                for (int Col = 0; Col < CCrossWidth; ++Col)
                    if (CCrossRows[Row][Col] == 'X')
                        Painter.fillRect(QRect(X + Col, Y + Row, 1, 1), Ink);
            Painter.restore();
        }
    }

    // Gives the pane a background wherever no control covers it.
    Painter.fillRect(Rects.Control.ToQRect(), Pal.color(QPalette::Base));
}
