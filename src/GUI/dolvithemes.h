#pragma once
// The dark and light palettes of the plug-in's windows.
#include <QPalette>

class AppSettings;

class DolviThemes {
public:
    DolviThemes();

    static QPalette createDarkPalette();
    static QPalette createLightPalette();

    // The window convention in one call: Fusion style and the palette of the
    // user's theme (0 light, anything else dark), set on the whole application.
    // Windows call it in their constructor once their form is set up.
    static void applyTheme(const AppSettings& settings);
    // The palette only, as the settings window's theme button switches it.
    static void applyPalette(int theme);
};
