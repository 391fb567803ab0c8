/*
 * Holds a second copy of the palette's light and dark values and compares the live palette with it
 * after each theme switch. ApplyTheme changes global state that the whole process shares: the
 * ThemePalette entries, the stageColours array and the darkTheme flag. A test that switches the
 * theme therefore holds a LightThemeGuard, and the check of the start state also relies on tests
 * that ran earlier in the same process having gone back to light.
 */
#include "editor_test_support.h"

namespace
{
struct Entry
{
    const char* name;
    // Pointer to member, so that one loop can read each colour out of the global ThemePalette,
    // whichever theme is active.
    ThemeRgb ThemePaletteTable::*member;
    unsigned light;
    unsigned dark;
};

// The palette as the design of the editor lists it.
const Entry kEntries[] = {
    {"border", &ThemePaletteTable::border, 0x2D2D2D, 0x141618},
    {"meterBackground", &ThemePaletteTable::meterBackground, 0x9A9A9A, 0x383C40},
    {"powerAmpSection", &ThemePaletteTable::powerAmpSection, 0x6C6356, 0xB0A592},
    {"grid", &ThemePaletteTable::grid, 0xBDBDBD, 0x595E62},
    {"preampStage1", &ThemePaletteTable::preampStage1, 0x68829D, 0x8DACCC},
    {"gainTrim", &ThemePaletteTable::gainTrim, 0xF0E8D2, 0x6A6350},
    {"preampStage3", &ThemePaletteTable::preampStage3, 0x688365, 0x96B291},
    {"rowBar", &ThemePaletteTable::rowBar, 0x8D8D8D, 0x72777B},
    {"greyCurve", &ThemePaletteTable::greyCurve, 0x626262, 0xB3B3B3},
    {"preampStage4", &ThemePaletteTable::preampStage4, 0x89688A, 0xB994BC},
    {"meterBar", &ThemePaletteTable::meterBar, 0xE6E6E6, 0xD8DADC},
    {"plotBackground", &ThemePaletteTable::plotBackground, 0xECE9E2, 0x303438},
    {"windowBackground", &ThemePaletteTable::windowBackground, 0xC9C9C9, 0x282B2E},
    {"idleStageSwatch", &ThemePaletteTable::idleStageSwatch, 0xADADAD, 0x707579},
    {"panel", &ThemePaletteTable::panel, 0xDFDCD5, 0x42464A},
    {"title", &ThemePaletteTable::title, 0xFFFFFF, 0xF0F0EC},
    {"menuButton", &ThemePaletteTable::menuButton, 0xCECCC5, 0x484C50},
    {"secondaryText", &ThemePaletteTable::secondaryText, 0x4D4D4D, 0xB4B5B2},
    {"scriptErrorLine", &ThemePaletteTable::scriptErrorLine, 0xFFB7B7, 0x5D3D42},
    {"preampStage2", &ThemePaletteTable::preampStage2, 0x9D6868, 0xD09191},
    {"toneStackSection", &ThemePaletteTable::toneStackSection, 0xA48950, 0xC1A467},
    {"toggleOn", &ThemePaletteTable::toggleOn, 0xF7F6EF, 0x585D61},
    {"topBar", &ThemePaletteTable::topBar, 0xADADAD, 0x35393D},
    {"toggleOff", &ThemePaletteTable::toggleOff, 0xC9C9C9, 0x282B2E},
    {"accent", &ThemePaletteTable::accent, 0xD5BC70, 0xD5BC70},
    {"text", &ThemePaletteTable::text, 0x000000, 0xE7E5DE},
};

// Reads the live palette, so it has to run after the ApplyTheme call it checks. The name in the
// message tells which entry differs.
void ExpectTheme(bool dark)
{
    for (const Entry& e : kEntries)
        EXPECT_EQ((ThemePalette.*e.member).Color(), Rgb(dark ? e.dark : e.light)) << e.name;
}
} // namespace

TEST(ThemePalette, StartsLightAndSwitchesEveryEntryBothWays)
{
    // Nothing in this executable applies a theme before main: the process starts light.
    EXPECT_FALSE(darkTheme);
    ExpectTheme(false);
    // Created after the start state is checked, so that nothing the guard does can hide a process
    // that starts dark.
    LightThemeGuard guard;
    ApplyTheme(true);
    EXPECT_TRUE(darkTheme);
    ExpectTheme(true);
    ApplyTheme(true); // again: nothing changes
    ExpectTheme(true);
    // The way back is checked too, because an entry that is set for dark but not reset for light
    // would pass up to here.
    ApplyTheme(false);
    EXPECT_FALSE(darkTheme);
    ExpectTheme(false);
}

TEST(ThemePalette, StageColoursFollowTheStageEntries)
{
    LightThemeGuard guard;
    // Listed by stage, 1 to 4, since arrays compare by position; the values repeat those of the
    // preampStage entries above.
    const std::array<IColor, 4> light = {Rgb(0x68829D), Rgb(0x9D6868), Rgb(0x688365), Rgb(0x89688A)};
    const std::array<IColor, 4> dark = {Rgb(0x8DACCC), Rgb(0xD09191), Rgb(0x96B291), Rgb(0xB994BC)};
    EXPECT_EQ(stageColours, light);
    ApplyTheme(true);
    EXPECT_EQ(stageColours, dark);
    ApplyTheme(false);
    EXPECT_EQ(stageColours, light);
}

TEST(ThemePalette, EntriesAreDrawnOpaque)
{
    for (const Entry& e : kEntries)
        EXPECT_EQ((ThemePalette.*e.member).Color().A, 255) << e.name;
}
