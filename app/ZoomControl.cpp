#include "app/ZoomControl.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "controls/XRichEdits.h"
#include "platform/QtText.h"
#include "settings/Settings.h"

namespace {

// The smallest text size the view is given, in pixels.
constexpr int CMinPixelSize = 4;
// The largest text size a chosen or stored font may have at actual size, in
// pixels: larger values are taken for damaged settings.
constexpr int CMaxPixelSize = 200;

} // namespace

TZoomControl::TZoomControl(TCustomXRichEdit& View, const QFont& Base)
    : QObject(&View), FView(View), FViewport(View.viewport()), FDefaultFont(Base), FTextFont(Base)
{
    FViewport->installEventFilter(this);
    Apply();
}

void TZoomControl::SetZoom(int Percent)
{
    Percent = std::clamp(Percent, CMinZoom, CMaxZoom);
    if (Percent == FZoom)
        return;
    FZoom = Percent;
    Apply();
}

void TZoomControl::ZoomIn()
{
    // A zoom between steps (a stored value) goes to the next step.
    SetZoom((FZoom / CZoomStep + 1) * CZoomStep);
}

void TZoomControl::ZoomOut()
{
    SetZoom((FZoom + CZoomStep - 1) / CZoomStep * CZoomStep - CZoomStep);
}

void TZoomControl::ActualSize()
{
    SetZoom(CActualZoom);
}

void TZoomControl::SetTextFont(const QFont& Font)
{
    QFont Text = Font;
    int Pixels = Font.pixelSize();
    if (Pixels <= 0)
        Pixels = static_cast<int>(std::lround(Font.pointSizeF() * FView.logicalDpiY() / 72.0));
    Text.setPixelSize(std::clamp(Pixels, CMinPixelSize, CMaxPixelSize));
    Text.setStyleHint(QFont::Monospace);
    FTextFont = Text;
    Apply();
}

void TZoomControl::Restore(TSettings& Settings)
{
    const int Zoom = Settings.Get(CZoomKey);
    const std::string Family = Settings.TextFont();
    const int Size = Settings.TextFontSize().value_or(FDefaultFont.pixelSize());
    QFont Font = FDefaultFont;
    if (!Family.empty())
        Font.setFamily(ToQString(Family));
    Font.setPixelSize(Size);
    FZoom = std::clamp(Zoom, CMinZoom, CMaxZoom);
    SetTextFont(Font);
}

void TZoomControl::Store(TSettings& Settings) const
{
    Settings.Set(CZoomKey, FZoom);
    Settings.SetTextFont(FromQString(FTextFont.family()));
    Settings.SetTextFontSize(FTextFont.pixelSize());
}

void TZoomControl::Apply()
{
    const int Top = FView.FirstVisibleLine();
    QFont Shown = FTextFont;
    Shown.setPixelSize(std::max(CMinPixelSize, static_cast<int>(std::lround(FTextFont.pixelSize() * FZoom / 100.0))));
    // The headings' format names no size: they follow the view's font.
    FView.setFont(Shown);
    // Without line wrap each line is one step of the scroll bar.
    FView.verticalScrollBar()->setValue(Top);
    if (OnChange)
        OnChange();
}

bool TZoomControl::eventFilter(QObject* Watched, QEvent* Event)
{
    // Compared by address alone: the viewport's last events come while the view is being destroyed.
    if (Watched != FViewport || Event->type() != QEvent::Wheel)
        return false;
    auto* Wheel = static_cast<QWheelEvent*>(Event);
    if (!(Wheel->modifiers() & Qt::ControlModifier))
        return false;
    // Fine-grained wheels send parts of a notch: a step is taken per whole notch.
    FWheelRest += Wheel->angleDelta().y();
    while (FWheelRest >= CWheelNotch) {
        FWheelRest -= CWheelNotch;
        ZoomIn();
    }
    while (FWheelRest <= -CWheelNotch) {
        FWheelRest += CWheelNotch;
        ZoomOut();
    }
    Wheel->accept();
    return true;
}
