// The program's colours: the desktop's palette, or a dark palette of the
// program's own for desktops that give none.
#pragma once

#include <QPalette>

class TSettings;

// A dark palette: light text on dark grey, a blue highlight and readable
// links; every colour group set, so that an inactive window's selection (the
// view's find match while the Find dialog has the focus) stays visible.
QPalette DarkPalette();

// Switches the application's palette between the one it had when the scheme
// was made (the desktop's) and DarkPalette(); the desktop's palette is put
// back when the scheme goes.
class TColourScheme final {
public:
    TColourScheme();
    ~TColourScheme();
    TColourScheme(const TColourScheme&) = delete;
    TColourScheme& operator=(const TColourScheme&) = delete;

    bool Dark() const { return FDark; }
    void SetDark(bool Dark);

    // Reads the choice from Settings (missing, or no truth value as told by
    // Settings: the desktop's colours), writes it there.
    void Restore(TSettings& Settings);
    void Store(TSettings& Settings) const;

private:
    QPalette FDesktopPalette;
    bool FDark = false;
};
