/*
 * Builds the dark palette from a few fixed colours and swaps it with a saved copy of the
 * application's palette. One flag tells which of the two is in force, and both the stored setting
 * and direct switching go through the same setter, so flag and palette change together.
 */
#include "app/Palettes.h"

#include <QApplication>
#include <QColor>

#include "settings/Settings.h"

QPalette DarkPalette()
{
    const QColor Window(0x2d, 0x2f, 0x33);
    const QColor Base(0x1e, 0x1f, 0x22);
    const QColor AlternateBase(0x26, 0x28, 0x2b);
    const QColor Text(0xe6, 0xe6, 0xe6);
    const QColor DisabledText(0x80, 0x80, 0x80);
    const QColor Button(0x35, 0x37, 0x3b);
    const QColor Highlight(0x2f, 0x65, 0xb0);
    const QColor InactiveHighlight(0x3d, 0x55, 0x78);
    const QColor Link(0x7c, 0xb7, 0xff);
    const QColor LinkVisited(0xc5, 0x9c, 0xff);

    QPalette Palette;
    // A colour set for one group does not reach the others, hence the loop over all three.
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool Disabled = Group == QPalette::Disabled;
        Palette.setColor(Group, QPalette::Window, Window);
        Palette.setColor(Group, QPalette::WindowText, Disabled ? DisabledText : Text);
        Palette.setColor(Group, QPalette::Base, Base);
        Palette.setColor(Group, QPalette::AlternateBase, AlternateBase);
        Palette.setColor(Group, QPalette::ToolTipBase, Window);
        Palette.setColor(Group, QPalette::ToolTipText, Text);
        Palette.setColor(Group, QPalette::PlaceholderText, DisabledText);
        Palette.setColor(Group, QPalette::Text, Disabled ? DisabledText : Text);
        Palette.setColor(Group, QPalette::Button, Button);
        Palette.setColor(Group, QPalette::ButtonText, Disabled ? DisabledText : Text);
        Palette.setColor(Group, QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
        // The bevel shades follow from Button, so changing that colour moves them too:
        // lighter(150) raises its HSV value from 59 to about 88, darker(180) lowers it to about
        // 33.
        Palette.setColor(Group, QPalette::Light, Button.lighter(150));
        Palette.setColor(Group, QPalette::Midlight, Button.lighter(120));
        Palette.setColor(Group, QPalette::Mid, Button.darker(120));
        Palette.setColor(Group, QPalette::Dark, Button.darker(180));
        Palette.setColor(Group, QPalette::Shadow, Qt::black);
        Palette.setColor(Group, QPalette::Highlight, Group == QPalette::Inactive ? InactiveHighlight : Highlight);
        Palette.setColor(Group, QPalette::HighlightedText, Disabled ? DisabledText : Qt::white);
        Palette.setColor(Group, QPalette::Link, Link);
        Palette.setColor(Group, QPalette::LinkVisited, LinkVisited);
    }
    return Palette;
}

// Needs the QApplication to exist and its palette to be still unchanged, as this copy is what
// switching back restores.
TColourScheme::TColourScheme() : FDesktopPalette(QApplication::palette())
{
}

TColourScheme::~TColourScheme()
{
    if (FDark)
        QApplication::setPalette(FDesktopPalette);
}

void TColourScheme::SetDark(bool Dark)
{
    // Setting a palette makes widgets handle a palette change, so an unchanged choice stops here;
    // SetDark(false) on a new scheme leaves the application's palette untouched.
    if (Dark == FDark)
        return;
    FDark = Dark;
    QApplication::setPalette(Dark ? DarkPalette() : FDesktopPalette);
}

void TColourScheme::Restore(TSettings& Settings)
{
    SetDark(Settings.Get(CDarkColoursKey));
}

void TColourScheme::Store(TSettings& Settings) const
{
    Settings.Set(CDarkColoursKey, FDark);
}
