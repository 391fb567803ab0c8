#pragma once
// The editor's colours that follow the light or dark theme: one process-wide table that every drawing
// routine reads at the moment it draws, so a theme change shows in every open editor at its next paint.

#include <array>
#include <cstdint>

#include "platform/graphics/icolor.h"

// One table entry: red, green, blue. Drawing turns it into an opaque IColor.
struct ThemeRgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr IColor Color() const { return IColor(255, r, g, b); }
    constexpr operator IColor() const { return Color(); } // NOLINT: entries are used where colours go
    constexpr bool operator==(const ThemeRgb&) const = default;
};

struct ThemePaletteTable
{
    ThemeRgb border;
    ThemeRgb meterBackground;
    ThemeRgb powerAmpSection;
    ThemeRgb grid;
    ThemeRgb preampStage1;
    ThemeRgb gainTrim;
    ThemeRgb preampStage3;
    ThemeRgb rowBar;
    ThemeRgb greyCurve;
    ThemeRgb preampStage4;
    ThemeRgb meterBar;
    ThemeRgb plotBackground;
    ThemeRgb windowBackground;
    ThemeRgb idleStageSwatch;
    ThemeRgb panel;
    ThemeRgb title;
    ThemeRgb menuButton;
    ThemeRgb secondaryText;
    ThemeRgb scriptErrorLine;
    ThemeRgb preampStage2;
    ThemeRgb toneStackSection;
    ThemeRgb toggleOn;
    ThemeRgb topBar;
    ThemeRgb toggleOff;
    ThemeRgb accent;
    ThemeRgb text;

    constexpr bool operator==(const ThemePaletteTable&) const = default;
};

// The colours of each theme, as constants.
extern const ThemePaletteTable kLightTheme;
extern const ThemePaletteTable kDarkTheme;

// The table in force (light at start). UI and host main thread only; no lock.
extern ThemePaletteTable ThemePalette;
// True while the dark colours are in the table.
extern bool darkTheme;
// PRE I..PRE IV: always equal to ThemePalette.preampStage1..preampStage4.
extern std::array<IColor, 4> stageColours;

// Rewrites the table (all entries but accent, which both themes share) and stageColours for one theme.
// Repaints nothing.
void ApplyTheme(bool dark);

// Fixed colours that do not follow the theme.
inline constexpr IColor kHighlightColour(255, 123, 140, 156);
inline constexpr IColor kMakerLineColour(255, 232, 232, 232);
inline constexpr IColor kWhiteColour(255, 255, 255, 255);
inline constexpr IColor kMeterHotColour(255, 226, 154, 55);
inline constexpr IColor kMeterClipColour(255, 217, 62, 62);
inline constexpr IColor kScriptDrivenBarColour(255, 20, 141, 141);
