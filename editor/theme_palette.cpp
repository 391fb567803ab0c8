/*
 * Builds the light and the dark colour table from constants and copies one of them into the live
 * table when the theme changes. ApplyTheme sets the flag, the table and the stage colours
 * together, so code that reads any of them between calls finds them in step. The accent is carried
 * across the copy. The start values spell out the light theme, so drawing works before the first
 * call.
 */
#include "editor/theme_palette.h"

namespace
{
// Splits 0xRRGGBB into bytes; each cast drops the higher bits. 0x68829D shifted right by 8 is
// 0x6882, of which 0x82 stays as green.
constexpr ThemeRgb Hex(std::uint32_t rgb)
{
    return ThemeRgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb)};
}

constexpr ThemePaletteTable MakeLight()
{
    // Entries start as black, so one that is added to the struct but not set here shows as black
    // in this theme.
    ThemePaletteTable t;
    t.border = Hex(0x2D2D2D);
    t.meterBackground = Hex(0x9A9A9A);
    t.powerAmpSection = Hex(0x6C6356);
    t.grid = Hex(0xBDBDBD);
    t.preampStage1 = Hex(0x68829D);
    t.gainTrim = Hex(0xF0E8D2);
    t.preampStage3 = Hex(0x688365);
    t.rowBar = Hex(0x8D8D8D);
    t.greyCurve = Hex(0x626262);
    t.preampStage4 = Hex(0x89688A);
    t.meterBar = Hex(0xE6E6E6);
    t.plotBackground = Hex(0xECE9E2);
    t.windowBackground = Hex(0xC9C9C9);
    t.idleStageSwatch = Hex(0xADADAD);
    t.panel = Hex(0xDFDCD5);
    t.title = Hex(0xFFFFFF);
    t.menuButton = Hex(0xCECCC5);
    t.secondaryText = Hex(0x4D4D4D);
    t.scriptErrorLine = Hex(0xFFB7B7);
    t.preampStage2 = Hex(0x9D6868);
    t.toneStackSection = Hex(0xA48950);
    t.toggleOn = Hex(0xF7F6EF);
    t.topBar = Hex(0xADADAD);
    t.toggleOff = Hex(0xC9C9C9);
    t.accent = Hex(0xD5BC70);
    t.text = Hex(0x000000);
    return t;
}

constexpr ThemePaletteTable MakeDark()
{
    // Must set the same entries as MakeLight, as ApplyTheme replaces the whole table.
    ThemePaletteTable t;
    t.border = Hex(0x141618);
    t.meterBackground = Hex(0x383C40);
    t.powerAmpSection = Hex(0xB0A592);
    t.grid = Hex(0x595E62);
    t.preampStage1 = Hex(0x8DACCC);
    t.gainTrim = Hex(0x6A6350);
    t.preampStage3 = Hex(0x96B291);
    t.rowBar = Hex(0x72777B);
    t.greyCurve = Hex(0xB3B3B3);
    t.preampStage4 = Hex(0xB994BC);
    t.meterBar = Hex(0xD8DADC);
    t.plotBackground = Hex(0x303438);
    t.windowBackground = Hex(0x282B2E);
    t.idleStageSwatch = Hex(0x707579);
    t.panel = Hex(0x42464A);
    t.title = Hex(0xF0F0EC);
    t.menuButton = Hex(0x484C50);
    t.secondaryText = Hex(0xB4B5B2);
    t.scriptErrorLine = Hex(0x5D3D42);
    t.preampStage2 = Hex(0xD09191);
    t.toneStackSection = Hex(0xC1A467);
    t.toggleOn = Hex(0x585D61);
    t.topBar = Hex(0x35393D);
    t.toggleOff = Hex(0x282B2E);
    t.accent = Hex(0xD5BC70);
    t.text = Hex(0xE7E5DE);
    return t;
}

std::array<IColor, 4> StageColoursOf(const ThemePaletteTable& t)
{
    // Listed by stage number, as the table declares these four entries apart from each other.
    return {t.preampStage1.Color(), t.preampStage2.Color(), t.preampStage3.Color(), t.preampStage4.Color()};
}
} // namespace

const ThemePaletteTable kLightTheme = MakeLight();
const ThemePaletteTable kDarkTheme = MakeDark();

// Constant-initialised, so they hold the light theme before any other global's constructor runs.
ThemePaletteTable ThemePalette = MakeLight();
bool darkTheme = false;
// The light theme's preampStage1 to preampStage4 written out again; a change to those in MakeLight
// must be made here too.
std::array<IColor, 4> stageColours = {IColor(255, 0x68, 0x82, 0x9D), IColor(255, 0x9D, 0x68, 0x68),
                                      IColor(255, 0x68, 0x83, 0x65), IColor(255, 0x89, 0x68, 0x8A)};

void ApplyTheme(bool dark)
{
    darkTheme = dark;
    // Saved before the table is overwritten, so an accent set at run time survives the change of
    // theme.
    const ThemeRgb accent = ThemePalette.accent;
    ThemePalette = dark ? kDarkTheme : kLightTheme;
    ThemePalette.accent = accent;
    stageColours = StageColoursOf(ThemePalette);
}
