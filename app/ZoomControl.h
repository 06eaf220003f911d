// The text view's reading size and face: zoom in steps between CMinZoom and
// CMaxZoom percent (menu commands and Ctrl+wheel) and the text font at actual
// size. The text and its headings scale together, and the top visible line
// stays on top when the size changes.
#pragma once

#include <QFont>
#include <QObject>

#include <functional>

#include "settings/SettingKeys.h"

class TSettings;

class TCustomXRichEdit;

// Zoom limits and step, in percent of the actual size.
inline constexpr int CActualZoom = CZoomKey.Default;
inline constexpr int CMinZoom = 50;
inline constexpr int CMaxZoom = 400;
inline constexpr int CZoomStep = 10;

// One notch of a mouse wheel in eighths of a degree (Qt's angle delta).
inline constexpr int CWheelNotch = 120;

class TZoomControl final : public QObject {
public:
    // Takes over View's font: Base (a font sized in pixels) is the text at
    // actual size and the designed default. Ctrl+wheel over the view zooms.
    TZoomControl(TCustomXRichEdit& View, const QFont& Base);
    TZoomControl(const TZoomControl&) = delete;
    TZoomControl& operator=(const TZoomControl&) = delete;

    // The zoom in percent (CActualZoom at the start).
    int Zoom() const { return FZoom; }
    // Sets the zoom, clamped to CMinZoom..CMaxZoom; the top line stays on top.
    void SetZoom(int Percent);
    // One step up or down (nothing at the limit); back to CActualZoom.
    void ZoomIn();
    void ZoomOut();
    void ActualSize();

    // The text font at actual size, its size in pixels.
    const QFont& TextFont() const { return FTextFont; }
    // The designed text font.
    const QFont& DefaultTextFont() const { return FDefaultFont; }
    // Makes Font's face and size the text at actual size; a size in points is
    // turned into pixels of the view's screen. The zoom stays.
    void SetTextFont(const QFont& Font);

    // Reads zoom and font from Settings; a missing value, or one that is no
    // number (told by Settings), keeps its default.
    void Restore(TSettings& Settings);
    // Writes zoom and font to Settings.
    void Store(TSettings& Settings) const;

    // Called after the zoom or the font changed; may be unset.
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Apply();

    TCustomXRichEdit& FView;
    QObject* FViewport;
    QFont FDefaultFont;
    QFont FTextFont;
    int FZoom = CActualZoom;
    int FWheelRest = 0;
};
