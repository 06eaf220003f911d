// The mark of the line a followed reference led to: a tint over the whole
// line that holds for a moment and fades out, about a second and a half in
// all, so that the eye finds where it landed.
#pragma once

#include <QObject>

#include <cstddef>

class QVariantAnimation;
class TTextOverlay;

// How long the mark shows, in milliseconds, and how much of it at full strength.
inline constexpr int CTargetMarkMilliseconds = 1500;
inline constexpr double CTargetMarkHold = 0.25;

class TTargetMark final : public QObject {
    Q_OBJECT
public:
    // Marks are painted on Overlay.
    explicit TTargetMark(TTextOverlay& Overlay);

    // Marks Line (counted from 0) in place of any mark before.
    void Mark(size_t Line);
    // Takes the mark away at once.
    void Clear();

    bool IsShown() const;
    size_t Line() const { return FLine; }
    // The mark's strength now, 1 (full) to 0 (gone).
    double Strength() const;

private:
    void Paint(class QPainter& Painter, int FirstLine, int LastLine) const;

    TTextOverlay& FOverlay;
    QVariantAnimation* FFade = nullptr;
    size_t FLine = 0;
};
