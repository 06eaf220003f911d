// A see-through layer over the text view's viewport on which marks are
// painted over the text (Find's hits, the line a link led to), so that
// marking many places changes neither the document nor its formats.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class TCustomXRichEdit;

class TTextOverlay final : public QWidget {
    Q_OBJECT
public:
    // Paints over View's viewport, following its size and scrolling; takes
    // no mouse event and no focus.
    explicit TTextOverlay(TCustomXRichEdit& View);

    // A painter of marks, called in order on each paint with the first and
    // the last line in sight (counted from 0).
    using TLayer = std::function<void(QPainter& Painter, int FirstLine, int LastLine)>;
    void AddLayer(TLayer Layer);

    // The rectangle (viewport coordinates) of the characters [Start, End) of one line.
    QRect RangeRect(int Start, int End) const;
    // The rectangle of a whole line (counted from 0) across the viewport.
    QRect LineRect(int Line) const;
    // Whether the view shows light text on a dark ground.
    bool IsDark() const;

    TCustomXRichEdit& View() const { return FView; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FollowViewport();

    TCustomXRichEdit& FView;
    QPointer<QWidget> FViewport;
    std::vector<TLayer> FLayers;
};
