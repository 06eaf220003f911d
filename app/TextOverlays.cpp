/*
 * Keeps a mouse-transparent widget exactly over the text view's viewport and has the added layers
 * paint on it. Scrolling, text updates and new layers only schedule a repaint; the paint event
 * then works out the lines in sight and hands them to the layers. As overlay and viewport share
 * one geometry, the view's caret rectangles serve as painting coordinates unchanged.
 */
#include "app/TextOverlays.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "controls/XRichEdits.h"

TTextOverlay::TTextOverlay(TCustomXRichEdit& View) : QWidget(&View), FView(View), FViewport(View.viewport())
{
    setObjectName(QStringLiteral("TextOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A child of the view beside its viewport, not of the viewport: scrolling
    // moves the viewport's children with the text.
    FViewport->installEventFilter(this);
    connect(&FView, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { update(); });
    connect(FView.horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { update(); });
    connect(FView.verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { update(); });
    FollowViewport();
    raise();
    show();
}

void TTextOverlay::AddLayer(TLayer Layer)
{
    FLayers.push_back(std::move(Layer));
    update();
}

void TTextOverlay::FollowViewport()
{
    setGeometry(FViewport->geometry());
    raise();
}

bool TTextOverlay::eventFilter(QObject* Watched, QEvent* Event)
{
    // The view may be on its way out (the viewport goes before the view's
    // children): only the viewport itself is asked.
    if (Watched == FViewport && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move))
        FollowViewport();
    // The event is only watched, not consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(Watched, Event);
}

QRect TTextOverlay::RangeRect(int Start, int End) const
{
    QTextCursor Cursor(FView.document());
    Cursor.setPosition(Start);
    const QRect First = FView.cursorRect(Cursor);
    Cursor.setPosition(End);
    const QRect Last = FView.cursorRect(Cursor);
    // The caret at End stands just past the last character, hence the minus 1: carets at x 40 and
    // 72 give pixels 40 to 71. An empty range, or an End further left, still gives one pixel.
    return QRect(QPoint(First.left(), First.top()), QPoint(std::max(Last.left(), First.left() + 1) - 1, First.bottom()));
}

QRect TTextOverlay::LineRect(int Line) const
{
    const QTextBlock Block = FView.document()->findBlockByNumber(Line);
    // A line past the end gives an empty rectangle, so filling it paints nothing.
    if (!Block.isValid())
        return {};
    QTextCursor Cursor(Block);
    const QRect Caret = FView.cursorRect(Cursor);
    return QRect(0, Caret.top(), width(), Caret.height());
}

bool TTextOverlay::IsDark() const
{
    return FView.palette().color(QPalette::Base).lightness() < 128;
}

void TTextOverlay::paintEvent(QPaintEvent*)
{
    if (FLayers.empty() || FView.document()->isEmpty())
        return;
    const TTextRange Visible = FView.VisibleRange();
    const int First = FView.document()->findBlock(Visible.Start).blockNumber();
    const int Last = FView.document()->findBlock(Visible.End).blockNumber();
    QPainter Painter(this);
    // Layers added later paint over earlier ones.
    for (const TLayer& Layer : FLayers)
        Layer(Painter, First, Last);
}
