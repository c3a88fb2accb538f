// Window themes: the two palettes, where they differ, and the palette chosen by
// the stored theme.
#include "GUI/appsettings.h"
#include "GUI/dolvithemes.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <gtest/gtest.h>
#include <string>

namespace test_dolvithemes {

namespace {

// One row of the palette table: a colour group and role, and the colour each factory must give
// there, dark first and light second. The name becomes the test's name suffix and is what a
// failure prints.
struct PaletteCase {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QColor dark;
    QColor light;
};

// Lets gtest print a failing case by its name rather than as raw struct bytes; gtest finds this
// overload by argument-dependent lookup in the struct's namespace.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

// Opaque grey with all three channels set to n, so grey(70) is RGB 70,70,70 with alpha 255.
QColor grey(int n) { return QColor(n, n, n); }

// Most rows use the Active group, but Base is read from Inactive and Button and the Disabled* rows
// from Disabled. BrightText and Highlight give the same colour in both palettes. Shadow also
// carries alpha (120 against 60), which QColor equality compares.
const PaletteCase paletteCases[] = {
    {"Window", QPalette::Active, QPalette::Window, grey(70), grey(200)},
    {"WindowText", QPalette::Active, QPalette::WindowText, grey(230), grey(30)},
    {"Base", QPalette::Inactive, QPalette::Base, grey(37), grey(230)},
    {"AlternateBase", QPalette::Active, QPalette::AlternateBase, grey(36), grey(242)},
    {"Text", QPalette::Active, QPalette::Text, grey(230), grey(30)},
    {"PlaceholderText", QPalette::Active, QPalette::PlaceholderText, grey(140), grey(150)},
    {"Button", QPalette::Disabled, QPalette::Button, grey(43), grey(200)},
    {"ButtonText", QPalette::Active, QPalette::ButtonText, grey(230), grey(30)},
    {"BrightText", QPalette::Active, QPalette::BrightText, QColor(Qt::red), QColor(Qt::red)},
    {"Highlight", QPalette::Active, QPalette::Highlight, QColor(74, 144, 226), QColor(74, 144, 226)},
    {"HighlightedText", QPalette::Active, QPalette::HighlightedText, QColor(Qt::black), QColor(Qt::white)},
    {"Link", QPalette::Active, QPalette::Link, QColor(100, 180, 255), QColor(0, 102, 204)},
    {"ToolTipBase", QPalette::Active, QPalette::ToolTipBase, grey(42), QColor(255, 255, 220)},
    {"ToolTipText", QPalette::Active, QPalette::ToolTipText, QColor(Qt::white), QColor(Qt::black)},
    {"Shadow", QPalette::Active, QPalette::Shadow, QColor(0, 0, 0, 120), QColor(0, 0, 0, 60)},
    {"Light", QPalette::Active, QPalette::Light, grey(70), grey(255)},
    {"Midlight", QPalette::Active, QPalette::Midlight, grey(60), grey(245)},
    {"Dark", QPalette::Active, QPalette::Dark, grey(20), grey(190)},
    {"Mid", QPalette::Active, QPalette::Mid, grey(50), grey(210)},
    {"DisabledText", QPalette::Disabled, QPalette::Text, grey(120), grey(160)},
    {"DisabledWindowText", QPalette::Disabled, QPalette::WindowText, grey(120), grey(160)},
    {"DisabledButtonText", QPalette::Disabled, QPalette::ButtonText, grey(120), grey(160)},
    {"DisabledHighlight", QPalette::Disabled, QPalette::Highlight, grey(60), grey(200)},
    {"DisabledHighlightedText", QPalette::Disabled, QPalette::HighlightedText, grey(140), grey(130)},
    {"InactiveHighlightedText", QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black), QColor(Qt::white)},
};

class PaletteColours : public ::testing::TestWithParam<PaletteCase> {};

// Each case checks the dark and the light factory at the same group and role, so one row covers
// both palettes.
TEST_P(PaletteColours, DarkAndLightGiveTheirColour)
{
    const PaletteCase& c = GetParam();
    EXPECT_EQ(DolviThemes::createDarkPalette().color(c.group, c.role), c.dark);
    EXPECT_EQ(DolviThemes::createLightPalette().color(c.group, c.role), c.light);
}

// Test names end in the case name, for example
// Roles/PaletteColours.DarkAndLightGiveTheirColour/Window, so every name in the table must be
// unique and usable as a gtest identifier.
INSTANTIATE_TEST_SUITE_P(Roles, PaletteColours, ::testing::ValuesIn(paletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two calls to one factory must compare equal, so a factory may not depend on state that changes
// between calls.
TEST(DolviThemes, EachFactoryGivesEqualPalettesAndTheTwoDiffer)
{
    EXPECT_EQ(DolviThemes::createDarkPalette(), DolviThemes::createDarkPalette());
    EXPECT_EQ(DolviThemes::createLightPalette(), DolviThemes::createLightPalette());
    EXPECT_NE(DolviThemes::createDarkPalette(), DolviThemes::createLightPalette());
}

// The value written under "Theme" and whether applyTheme must then install the dark palette.
struct ThemeCase {
    int stored;
    bool dark;
};

class StoredTheme : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(StoredTheme, WindowConventionSetsFusionAndThePalette)
{
    // The setting is written before AppSettings is constructed, so the AppSettings handed to
    // applyTheme sees the value just stored.
    QSettings("KUVO", "DOLVI").setValue("Theme", GetParam().stored);
    DolviThemes::applyTheme(AppSettings());
    // Lowering the name makes the check pass whatever case the style reports its name in.
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    const QPalette expected = GetParam().dark ? DolviThemes::createDarkPalette() : DolviThemes::createLightPalette();
    // Only two colours are compared, chosen because they differ between the palettes: Active
    // Window is 70 against 200, and Disabled Text is 120 against 160.
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window),
              expected.color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text),
              expected.color(QPalette::Disabled, QPalette::Text));
}

// Of these stored values only 0 gives the light palette; 1, 7 and -1 all give the dark one.
INSTANTIATE_TEST_SUITE_P(Values, StoredTheme,
                         ::testing::Values(ThemeCase{0, false}, ThemeCase{1, true}, ThemeCase{7, true},
                                           ThemeCase{-1, true}),
                         [](const auto& info) {
                             // gtest names cannot contain '-', so a negative value is written as
                             // "Minus" and its magnitude: -1 gives StoredMinus1_IsDark, and 7
                             // gives Stored7_IsDark.
                             const int n = info.param.stored;
                             return std::string("Stored") + (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n) +
                                    (info.param.dark ? "_IsDark" : "_IsLight");
                         });

}  // namespace

}  // namespace test_dolvithemes
