/*
 * Tints one text line and lets the tint fade, with the animation as both clock and state: the mark
 * shows only while it runs. Its steps just ask the overlay to repaint, and the overlay then calls
 * the layer added here, which reads the strength of that moment.
 */
#include "app/TargetMarks.h"

#include <QPainter>
#include <QVariantAnimation>

#include "app/TextOverlays.h"

TTargetMark::TTargetMark(TTextOverlay& Overlay) : QObject(&Overlay), FOverlay(Overlay)
{
    FFade = new QVariantAnimation(this);
    FFade->setDuration(CTargetMarkMilliseconds);
    FFade->setStartValue(1.0);
    // Full strength holds for 0.25 of 1500 ms, so 375 ms, then falls evenly to 0.
    FFade->setKeyValueAt(CTargetMarkHold, 1.0);
    FFade->setEndValue(0.0);
    connect(FFade, &QVariantAnimation::valueChanged, this, [this] { FOverlay.update(); });
    connect(FFade, &QVariantAnimation::finished, this, [this] { FOverlay.update(); });
    FOverlay.AddLayer([this](QPainter& Painter, int FirstLine, int LastLine) { Paint(Painter, FirstLine, LastLine); });
}

void TTargetMark::Mark(size_t Line)
{
    // Starting a running animation does nothing: without the stop, a second mark would get only
    // the rest of the first one's fade.
    FFade->stop();
    FLine = Line;
    FFade->start();
    FOverlay.update();
}

void TTargetMark::Clear()
{
    FFade->stop();
    FOverlay.update();
}

bool TTargetMark::IsShown() const
{
    return FFade->state() == QAbstractAnimation::Running;
}

double TTargetMark::Strength() const
{
    return IsShown() ? FFade->currentValue().toDouble() : 0.0;
}

void TTargetMark::Paint(QPainter& Painter, int FirstLine, int LastLine) const
{
    if (!IsShown() || FirstLine < 0 || static_cast<int>(FLine) < FirstLine || static_cast<int>(FLine) > LastLine)
        return;
    QColor Tint = FOverlay.IsDark() ? QColor(255, 196, 64) : QColor(255, 160, 0);
    Tint.setAlphaF(static_cast<float>((FOverlay.IsDark() ? 0.38 : 0.42) * Strength()));
    Painter.fillRect(FOverlay.LineRect(static_cast<int>(FLine)), Tint);
}
