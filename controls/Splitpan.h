// Split-pane frame: a container widget that divides its area into a row or a
// column of panes separated by splitter bars. Each pane holds one control, an
// optional caption bar (with an optional close button) and an optional border;
// a pane's far edge is kept in hundredths of a percent of the frame's extent,
// so proportions survive resizing. The frame paints everything itself and
// drives hover, close buttons and splitter dragging with the mouse.
#pragma once

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

class QPainter;
class TPane;
class TPaneFrame;

// Direction of the split: stHSplit puts panes side by side (vertical bars),
// stVSplit stacks them from top to bottom (horizontal bars).
enum class TSplitType { stHSplit, stVSplit };

// A pane's border: none, or a two-pixel sunken and raised edge.
enum class TPaneBorderStyle { bsNone, bsSingle };

// What lies under a point of the frame.
enum class TPaneHitTest { htNothing, htCaption, htCloseButton, htSplitter };

// Highlight of the hot pane's close button.
enum class TPaneHotState { hsNone, hsPressed, hsHover };

// What a held mouse button is doing.
enum class TPaneDragMode { dmIdle, dmCloseButton, dmSplitter };

using TPaneEvent = std::function<void(TPane* Sender)>;
using TPaneFrameEvent = std::function<void(TPaneFrame* Sender)>;

// A rectangle in frame client coordinates; Right and Bottom are exclusive.
struct TPaneRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // True when Left <= P.x < Right and Top <= P.y < Bottom.
    bool Contains(QPoint P) const;
    // The same area as a QRect (an inverted rectangle gives an empty one).
    QRect ToQRect() const;
    bool operator==(const TPaneRect&) const = default;
};

// The rectangles of one pane, computed from its start and size.
struct TPaneRects {
    TPaneRect Outer;       // the pane's whole area
    TPaneRect Inner;       // inside the border
    TPaneRect Caption;     // the caption bar (the inner rectangle without one)
    TPaneRect Control;     // where the pane's control goes
    TPaneRect CloseButton; // square at the caption bar's right end
    TPaneRect Splitter;    // the bar after the pane
};

// Result of TPaneFrame::HitTest: the pane last examined (the last pane when
// nothing is hit, none without panes) and what was hit.
struct TPaneHit {
    TPane* Pane = nullptr;
    TPaneHitTest Result = TPaneHitTest::htNothing;
};

// A layout text with a digit run that does not fit a 32-bit signed integer.
class EPaneLayoutError : public Exception {
public:
    using Exception::Exception;
};

// One pane of a frame. A pane attached to a frame is owned by it (the frame
// deletes its remaining panes when destroyed); a detached pane belongs to
// whoever detached it.
class TPane final : public QObject {
public:
    // A pane named Name (its caption too) attached to Frame (none: detached).
    explicit TPane(TPaneFrame* Frame, std::string Name = {});
    // Detaches the pane from its frame.
    ~TPane() override;
    TPane(const TPane&) = delete;
    TPane& operator=(const TPane&) = delete;

    // The frame the pane belongs to (none when detached). Setting detaches it
    // from the old frame and appends it to the new one.
    TPaneFrame* Frame() const { return FFrame; }
    void SetFrame(TPaneFrame* Frame);

    // The pane's name; renaming also renames a caption that equals the old name.
    const std::string& Name() const { return FName; }
    void SetName(std::string Name);

    // Caption bar text (Windows-1251).
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string Caption);

    // The control placed in the pane's control area (reparented to the frame);
    // dropped automatically when that control is destroyed.
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Control);

    // Least extent along the split axis, in pixels (default: the style's
    // scroll bar width).
    int MinSize() const { return FMinSize; }
    void SetMinSize(int MinSize);

    // The pane's end as a percent of the frame's extent, halves rounded to
    // even; 100 for the last pane and for a detached pane. Writing the last
    // pane stores 10000, any other value x 100 (every pane while loading).
    int Percent() const;
    void SetPercent(int Percent);

    // The end position in hundredths of a percent of the extent (10000 = far edge).
    int EndPosition() const { return FEndPosition; }

    TPaneBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TPaneBorderStyle BorderStyle);

    // Ctl3D only widens the drag line; writing it clears ParentCtl3D.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Ctl3D);
    // When true, Ctl3D follows the frame's (copied at once when set on an attached pane).
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool ParentCtl3D);

    // Caption font; writing it clears ParentFont.
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Font);
    // When true, Font follows the frame's (copied at once when set on an attached pane).
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool ParentFont);

    // Show the caption bar (default true).
    bool CaptionVisible() const { return FCaptionVisible; }
    void SetCaptionVisible(bool CaptionVisible);

    // Show a close button at the caption bar's right end (default false).
    bool CloseButton() const { return FCloseButton; }
    void SetCloseButton(bool CloseButton);

    // The shown flag (true at creation). Changing it relayouts the frame, shows
    // or hides the control and fires OnChangeVisible.
    bool Visible() const { return FShown; }
    void SetVisible(bool Visible);

    // Start and size along the split axis, in pixels, from the last layout.
    int Start() const { return FStart; }
    int Size() const { return FSize; }

    // Fires OnClick.
    void Click();

    // The pane's events run guarded: an exception that leaves a handler is
    // reported through the program's reporter (platform/QtErrors.h), modal to
    // the frame, and goes no further.
    // A left click in the caption bar.
    TPaneEvent OnClick;
    // The pane was hidden or shown (by SetVisible or the close button).
    TPaneEvent OnChangeVisible;

private:
    friend class TPaneFrame;

    void Changed();
    void CopyParentFont(const QFont& Font);
    void CopyParentCtl3D(bool Ctl3D);
    void AdoptControl();

    TPaneFrame* FFrame = nullptr;
    int FEndPosition = 10000;
    bool FShown = true;
    int FStart = 0;
    int FSize = 0;

    std::string FName;
    std::string FCaption;
    QWidget* FControl = nullptr;
    QMetaObject::Connection FControlDestroyed;
    int FMinSize = 0;
    TPaneBorderStyle FBorderStyle = TPaneBorderStyle::bsSingle;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    QFont FFont;
    bool FParentFont = true;
    bool FCaptionVisible = true;
    bool FCloseButton = false;
};

// The split-pane frame widget.
class TPaneFrame : public QWidget {
    Q_OBJECT
public:
    // A frame of 185 x 41 pixels without panes.
    explicit TPaneFrame(QWidget* Parent = nullptr);
    // Deletes the panes still attached, last first.
    ~TPaneFrame() override;
    TPaneFrame(const TPaneFrame&) = delete;
    TPaneFrame& operator=(const TPaneFrame&) = delete;

    // Direction of the split (default stHSplit); writing relayouts.
    TSplitType SplitType() const { return FSplitType; }
    void SetSplitType(TSplitType SplitType);

    // Panes follow the mouse while a splitter is dragged (default false).
    bool FullResize() const { return FFullResize; }
    void SetFullResize(bool FullResize) { FFullResize = FullResize; }

    // Kept for the owner; neither layout nor drawing depends on it (default true).
    bool Flat() const { return FFlat; }
    void SetFlat(bool Flat) { FFlat = Flat; }

    // The frame's Ctl3D, copied by panes with ParentCtl3D (default true).
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Ctl3D);

    // The attached panes in order.
    const std::vector<TPane*>& Panes() const { return FPanes; }
    int PaneCount() const { return static_cast<int>(FPanes.size()); }
    TPane* Pane(int Index) const { return FPanes.at(static_cast<std::size_t>(Index)); }
    // The first pane with the given name, or none.
    TPane* FindPane(std::string_view Name) const;

    // Width of a splitter bar in pixels.
    int SplitterThickness() const;

    // Positions the shown panes, places every pane's control and repaints.
    void Relayout();
    // The rectangles of a pane in client coordinates, from its start and size.
    TPaneRects ComputePaneRects(const TPane& Pane) const;

    // The end positions of all panes, space-separated ("" without panes).
    std::string GetLayout() const;
    // Gives the digit runs of Text to the panes but the last, in order, then
    // relayouts. Throws EPaneLayoutError ("'<digits>' is not a valid integer
    // value") for a run beyond 2147483647; earlier panes keep their new values.
    void SetLayout(std::string_view Text);

    // Shows or hides a pane (see TPane::SetVisible).
    void SetPaneVisible(TPane* Pane, bool Visible);

    // What lies under a point in client coordinates.
    TPaneHit HitTest(QPoint Point) const;

    // Building the frame in code as a form is read: while loading, writers
    // store without relayout and Percent stores value x 100 on every pane.
    // Loaded() ends loading and lays the frame out.
    void BeginLoad() { FLoading = true; }
    void Loaded();
    bool Loading() const { return FLoading; }

    // Interaction state, for owners and tests.
    TPane* HotPane() const { return FHotPane; }
    TPaneHotState HotState() const { return FHotState; }
    TPaneDragMode DragMode() const { return FDragMode; }
    // Whether the hover timer (100 ms) runs: exactly while a pane is hot.
    bool HoverTimerActive() const { return FHoverTimer.isActive(); }
    // The dotted drag line currently shown, or an empty rectangle.
    TPaneRect DragLine() const { return FDragLineShown ? FDragLine : TPaneRect{}; }

    // A splitter drag has ended (also when the bar is released where it was
    // picked up; never for a resize of the frame). Runs guarded, as the
    // panes' events do.
    TPaneFrameEvent OnResize;

protected:
    // Height of Text (Windows-1251) in Font on the screen, for caption bars.
    virtual int TextHeight(const QFont& Font, const std::string& Text) const;
    // The mouse cursor position in client coordinates.
    virtual QPoint CursorPos() const;

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    friend class TPane;

    void AttachPane(TPane* Pane);
    void DetachPane(TPane* Pane);
    bool IsLastPane(const TPane* Pane) const;
    int Extent() const;
    void InvalidateCloseButton(const TPane* Pane);
    void SetHotPane(TPane* Pane, TPaneHotState State);
    void HoverTimerTick();
    void BeginSplitterDrag(TPane* Pane, QPoint Point);
    QPoint ClampToDragRange(QPoint Point) const;
    TPaneRect ComputeDragLine() const;
    void ShowDragLine();
    void HideDragLine();
    void ApplyDrag(QPoint Point);
    void PaintPane(QPainter& Painter, const TPane& Pane, const TPaneRects& Rects);

    std::vector<TPane*> FPanes;
    TSplitType FSplitType = TSplitType::stHSplit;
    bool FFullResize = false;
    bool FFlat = true;
    bool FCtl3D = true;
    bool FLoading = false;

    TPane* FHotPane = nullptr;
    TPaneHotState FHotState = TPaneHotState::hsNone;
    TPaneDragMode FDragMode = TPaneDragMode::dmIdle;
    TPane* FDragPane = nullptr;
    QPoint FDragStartPoint;
    QPoint FCurrentPoint;
    int FDragStartSize = 0;
    int FDragLow = 0;
    int FDragHigh = 0;
    bool FDragLineShown = false;
    TPaneRect FDragLine;
    QWidget* FDragLineWidget = nullptr;
    QTimer FHoverTimer;
};
