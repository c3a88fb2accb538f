/*
 * Builds the application's light and dark palettes from one colour per role and installs one of
 * them, with the Fusion style, on the whole application. Each create function fills a Colours
 * record and hands it to makePalette, which writes every role for all colour groups and then
 * overwrites five roles of the disabled group. applyTheme reads the theme number from the settings
 * and goes through applyPalette, which can also be called alone.
 */
#include "GUI/dolvithemes.h"

#include "GUI/appsettings.h"

#include <QApplication>
#include <QColor>

namespace {

// A neutral grey with all three channels equal, so grey(70) is RGB 70,70,70; n is expected in 0 to
// 255.
QColor grey(int n) { return QColor(n, n, n); }

// One colour per role for every group, then the overrides of the disabled group.
struct Colours {
    QColor window, windowText, base, alternateBase, text, placeholderText, button, buttonText,
        brightText, highlight, highlightedText, link, toolTipBase, toolTipText, shadow, light,
        midlight, dark, mid;
    QColor disabledText, disabledWindowText, disabledButtonText, disabledHighlight,
        disabledHighlightedText;
};

// Order matters here: setColor without a group writes every group, so the disabled entries must be
// set afterwards; with the two blocks swapped, the all-group calls would erase the disabled
// colours.
QPalette makePalette(const Colours& c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.windowText);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.placeholderText);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::BrightText, c.brightText);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(QPalette::ToolTipText, c.toolTipText);
    p.setColor(QPalette::Shadow, c.shadow);
    p.setColor(QPalette::Light, c.light);
    p.setColor(QPalette::Midlight, c.midlight);
    p.setColor(QPalette::Dark, c.dark);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::Disabled, QPalette::Text, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.disabledWindowText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabledButtonText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.disabledHighlight);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.disabledHighlightedText);
    return p;
}

}  // namespace

DolviThemes::DolviThemes() = default;

QPalette DolviThemes::createDarkPalette()
{
    Colours c;
    c.window = grey(70);
    c.windowText = grey(230);
    c.base = grey(37);
    c.alternateBase = grey(36);
    c.text = grey(230);
    c.placeholderText = grey(140);
    c.button = grey(43);
    c.buttonText = grey(230);
    c.brightText = QColor(Qt::red);
    // The highlight is the same blue in both palettes; only the text drawn on it differs, black
    // here and white in the light palette.
    c.highlight = QColor(74, 144, 226);
    c.highlightedText = QColor(Qt::black);
    c.link = QColor(100, 180, 255);
    c.toolTipBase = grey(42);
    c.toolTipText = QColor(Qt::white);
    // The shadow is black with alpha 120 of 255; the light palette uses alpha 60.
    c.shadow = QColor(0, 0, 0, 120);
    c.light = grey(70);
    c.midlight = grey(60);
    c.dark = grey(20);
    c.mid = grey(50);
    c.disabledText = grey(120);
    c.disabledWindowText = grey(120);
    c.disabledButtonText = grey(120);
    c.disabledHighlight = grey(60);
    c.disabledHighlightedText = grey(140);
    return makePalette(c);
}

QPalette DolviThemes::createLightPalette()
{
    Colours c;
    c.window = grey(200);
    c.windowText = grey(30);
    c.base = grey(230);
    c.alternateBase = grey(242);
    c.text = grey(30);
    c.placeholderText = grey(150);
    c.button = grey(200);
    c.buttonText = grey(30);
    c.brightText = QColor(Qt::red);
    c.highlight = QColor(74, 144, 226);
    c.highlightedText = QColor(Qt::white);
    c.link = QColor(0, 102, 204);
    c.toolTipBase = QColor(255, 255, 220);
    c.toolTipText = QColor(Qt::black);
    c.shadow = QColor(0, 0, 0, 60);
    c.light = grey(255);
    c.midlight = grey(245);
    c.dark = grey(190);
    c.mid = grey(210);
    c.disabledText = grey(160);
    c.disabledWindowText = grey(160);
    c.disabledButtonText = grey(160);
    c.disabledHighlight = grey(200);
    c.disabledHighlightedText = grey(130);
    return makePalette(c);
}

void DolviThemes::applyTheme(const AppSettings& settings)
{
    const int theme = settings.theme();
    QApplication::setStyle("Fusion");
    applyPalette(theme);
}

void DolviThemes::applyPalette(int theme)
{
    // Theme 0 picks the light palette, and every other value, 1 or -1 alike, picks the dark one;
    // each call builds a fresh palette.
    QApplication::setPalette(theme == 0 ? createLightPalette() : createDarkPalette());
}
