// The top bar over both pages: title and maker line, logo, the four switches, meter labels and scale, the
// page-dependent fields and the preset browser. Laid out on a grid of 2072 x 102 units.

#include <algorithm>
#include <cstdio>

#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

#ifndef TUBRIX_VERSION_TEXT
// Used when the build defines no version; the title then reads "TUBRIX 0.0".
#define TUBRIX_VERSION_TEXT "0.0.0"
#endif

namespace
{
// Text for the bar is always centred vertically; only the horizontal alignment varies.
IText BarText(const char* font, float size, const IColor& colour, EAlign align = EAlign::Center)
{
    return MakeEditorText(font, size, colour, align, EVAlign::Middle);
}
} // namespace

// Fills topBarGrid first, because the helpers for the scale, the trims and the section strip place
// themselves by it. The click areas and field rectangles are set anew on each paint, so they
// follow the size of the bar.
void TubrixGUIControl::DrawTopBar(IGraphics& g, const IRECT& r, float barHeight)
{
    TopBarGrid& grid = topBarGrid;
    grid.g = &g;
    grid.left = r.L;
    grid.top = r.T;
    // Horizontal and vertical units scale separately: a bar 1036 wide and 102 high has u = 0.5 and
    // v = 1. Font sizes go by v.
    grid.u = (r.R - r.L) / 2072.f;
    grid.v = barHeight / 102.f;
    // Lines never get thinner than 0.7, so borders stay visible in a small window.
    grid.t = std::max(grid.v, 0.7f);
    const float u = grid.u;
    const float v = grid.v;
    const float t = grid.t;
    auto cell = [&](float x0, float x1, float y0, float y1) { return IRECT(grid.X(x0), grid.Y(y0), grid.X(x1), grid.Y(y1)); };

    // 1. Background and lower edge.
    g.FillRect(ThemePalette.topBar, IRECT(r.L, r.T, r.R, r.T + barHeight));
    g.DrawLine(ThemePalette.border, r.L, r.T + barHeight, r.R, r.T + barHeight, nullptr, t);

    // 2. Title from the version's major and minor numbers.
    int major = 0;
    int minor = 0;
    // Reads just the first two numbers, so "1.4.2" gives 1 and 4. A number that cannot be read
    // stays 0.
    std::sscanf(TUBRIX_VERSION_TEXT, "%d.%d", &major, &minor);
    char title[40];
    std::snprintf(title, sizeof title, "TUBRIX %d.%d", major, minor);
    const IRECT titleRect = cell(105.f, 342.f, 13.f, 64.f);
    IText titleStyle = BarText(kRegularFontName, 42.f * v, ThemePalette.title, EAlign::Near);
    IRECT box;
    const float measured = g.MeasureText(titleStyle, title, box);
    // Shrinks a title that is too wide and never enlarges one. At scale 1 the cell is 237 wide, so
    // a measured width of 300 takes the size from 42 to about 33.2, and the factor below to about
    // 29.9.
    if (measured > titleRect.W() && measured > 0.f)
        titleStyle.mSize = 42.f * v * titleRect.W() / measured;
    titleStyle.mSize *= 0.9f;
    g.DrawText(titleStyle, title, titleRect);

    // 3. Maker line, as wide as the title.
    const char* maker = "BRENVALE";
    const float titleWidth = g.MeasureText(titleStyle, title, box);
    IText makerStyle = BarText(kRegularFontName, 31.f * v, kMakerLineColour, EAlign::Near);
    // Text width does not grow exactly in step with font size, so the correction is repeated, each
    // pass starting from the size the last one gave. A width of 0 stops it before the division.
    for (int i = 0; i < 3; ++i)
    {
        const float makerWidth = g.MeasureText(makerStyle, maker, box);
        if (makerWidth == 0.f)
            break;
        makerStyle.mSize *= titleWidth / makerWidth;
    }
    makerStyle.mSize *= 1.005f;
    g.DrawText(makerStyle, maker, cell(105.f, 342.f, 44.f, 93.f));

    // 4. Logo; without the picture its default cell stays clickable.
    const IRECT logoCell = cell(14.f, 112.f, 4.f, 95.f);
    hitRects.logoRect = logoCell;
    const IBitmap logo = g.LoadBitmap("Tubrix-Logo.png");
    if (logo.W() > 0 && logo.H() > 0)
    {
        const float a = static_cast<float>(logo.W()) / static_cast<float>(logo.H());
        const float cx = logoCell.MW() - 5.f * u;
        const float cy = logoCell.MH() - 5.f * v;
        // The smaller of the height at which the logo fills the cell's width and 78% of the cell's
        // height. At scale 1 the cell is 98 by 91: a square logo becomes about 71 high, and one
        // twice as wide as high becomes 49 by 98.
        const float hh = std::min(logoCell.W() / a, 0.78f * logoCell.H());
        const float ww = hh * a;
        const IRECT drawn(cx - 0.5f * ww, cy - 0.5f * hh, cx + 0.5f * ww, cy + 0.5f * hh);
        g.DrawFittedBitmap(logo, drawn);
        // Clicks now go by the picture as drawn, which is offset from the middle of the cell.
        hitRects.logoRect = drawn;
    }

    // 5. Switch row.
    const IText style20 = BarText(kRegularFontName, 20.f * v, ThemePalette.text);
    hitRects.themeSwitchRect = cell(337.776f, 387.952f, 5.f, 95.f);
    hitRects.powerSwitchRect = cell(392.952f, 443.128f, 5.f, 95.f);
    hitRects.oversamplingRect = cell(448.128f, 498.304f, 5.f, 95.f);
    hitRects.pageSwitchRect = cell(503.304f, 553.480f, 5.f, 95.f);
    DrawThemeSwitch(g, hitRects.themeSwitchRect, themeSwitch.position, t);
    DrawPowerSwitch(g, hitRects.powerSwitchRect, amplifierEnabled, powerSwitch.position, style20, t);
    DrawPageSwitch(g, hitRects.pageSwitchRect, playerView, pageSwitch.position, style20, t);

    // 6. Oversampling button.
    const IRECT& o = hitRects.oversamplingRect;
    g.FillRect(ThemePalette.panel, o);
    g.DrawRect(ThemePalette.border, o, nullptr, t);
    const float top = o.T + 2.f * v;
    const float mid = (o.T + o.B) / 2.f;
    // The middle of the upper half. At scale 1, top is 7, mid 50 and m2 28.5, so "OVER" is centred
    // on 21.75, "SAMPLE" on 39.25, and the factor has the lower half.
    const float m2 = top + (mid - top) / 2.f;
    g.DrawText(BarText(kBoldFontName, 20.f * v, ThemePalette.text), "OVER",
               IRECT(o.L + u, top + 4.f * v, o.R - u, m2 + 4.f * v));
    g.DrawText(BarText(kBoldFontName, 16.f * v, ThemePalette.text), "SAMPLE", IRECT(o.L + u, m2, o.R - u, mid));
    // Any value other than 1, 2 or 4 is shown as 8x.
    const char* factor = oversampling == 1 ? "OFF" : oversampling == 2 ? "2x" : oversampling == 4 ? "4x" : "8x";
    g.DrawText(style20, factor, IRECT(o.L + u, mid, o.R - u, o.B));

    // 7. Meter labels.
    const IText meterLabel = BarText(kRegularFontName, 19.f * v, ThemePalette.text, EAlign::Near);
    g.DrawText(meterLabel, "IN", cell(1714.f, 1741.f, 18.f, 41.f));
    g.DrawText(meterLabel, "OUT", cell(1714.f, 1741.f, 49.f, 72.f));

    // 8. Meter scale.
    DrawMeterScale(g);

    if (playerView)
    {
        // 9. PLAY: trims beside the meters, the label box, display-only name and description.
        DrawTrimsPlay(18.f, 41.f, true);
        DrawTrimsPlay(49.f, 72.f, false);
        const IRECT label = cell(1625.12f, 1704.f, 75.f, 96.f);
        g.FillRect(ThemePalette.gainTrim, label);
        g.DrawRect(ThemePalette.border, label, nullptr, t);
        g.DrawText(BarText(kRegularFontName, 17.f * v, ThemePalette.text), "GAIN TRIM", label);

        designNameField.rect = cell(910.f, 1519.f, 5.f, 58.25f);
        // Focus left over from the EDIT page would bring up the accent frame and a caret here.
        designNameField.focused = false;
        // The conditional makes a temporary string, and binding it to the reference keeps it alive
        // to the end of this block.
        const std::string& name = designNameField.text.empty() ? std::string("<No title>") : designNameField.text;
        const float maxWidth = designNameField.rect.W() - 10.f * u;
        const float maxHeight = designNameField.rect.H() - 6.f * v;
        float lo = 5.f * v;
        float hi = 100.f * v;
        IText nameStyle = BarText(kBoldFontName, lo, ThemePalette.text);
        // Halves the range between a size that fits and one that may not, looking for the largest
        // that fits in both directions. After 18 steps the range of 95 units is below 0.001.
        for (int i = 0; i < 18; ++i)
        {
            nameStyle.mSize = (lo + hi) / 2.f;
            IRECT nameBox;
            const float width = g.MeasureText(nameStyle, name.c_str(), nameBox);
            if (width <= maxWidth && nameBox.H() <= maxHeight)
                lo = nameStyle.mSize;
            else
                hi = nameStyle.mSize;
        }
        // The last size tried may have been too large; lo is the largest one found to fit, or the
        // lower limit if none did.
        nameStyle.mSize = lo;
        // The placeholder must be the same text as the one measured above, or the fitted size
        // would not suit it.
        DrawDesignNameField(g, nameStyle, 5.f * u, "<No title>");

        designDescriptionField.rect = cell(910.f, 1519.f, 63.25f, 96.f);
        designDescriptionField.focused = false;
        // With false, an empty description draws nothing on this page.
        DrawDesignDescriptionField(g, BarText(kRegularFontName, 20.f * v, ThemePalette.text), 5.f * u, false);
    }
    else
    {
        // 10. EDIT: editable name and description, then the section strip.
        const IText fieldStyle = BarText(kRegularFontName, 20.f * v, ThemePalette.text, EAlign::Near);
        designNameField.rect = cell(914.8f, 1301.525f, 5.f, 38.f);
        designDescriptionField.rect = cell(1306.525f, 1688.25f, 5.f, 38.f);
        // The boxes come before the text, since the field drawing paints no background of its own.
        for (const TextField* field : {&designNameField, &designDescriptionField})
        {
            g.FillRect(ThemePalette.panel, field->rect);
            g.DrawRect(ThemePalette.border, field->rect, nullptr, t);
        }
        DrawDesignNameField(g, fieldStyle, 5.f * u, "<Design name>");
        DrawDesignDescriptionField(g, fieldStyle, 5.f * u, true);
        DrawSectionStrip(g);
    }

    // 11. Preset browser.
    DrawPresetBrowser(g);
}

void TubrixGUIControl::DrawMeterScale(IGraphics& g)
{
    const TopBarGrid& grid = topBarGrid;
    // The marks stand where the meter's bar ends for their level: the bar runs linearly in dB from -60 at
    // its inset left edge to 0 at its inset right edge.
    const float inset = std::max(grid.u, 1.f);
    // The inset is one grid unit but at least one pixel, and it is taken off at both ends.
    const float barLeft = grid.X(1743.f) + inset;
    const float barWidth = (grid.X(2052.f) - inset) - barLeft;
    const IText style = MakeEditorText(kRegularFontName, 17.f * grid.v, ThemePalette.text, EAlign::Center,
                                       EVAlign::Middle);
    static constexpr struct
    {
        const char* label;
        float db;
    } kMarks[] = {{"-60", -60.f}, {"-36", -36.f}, {"-24", -24.f}, {"-12", -12.f}, {"-6", -6.f}, {"0", 0.f}};
    for (const auto& mark : kMarks)
    {
        // Maps -60 to 0 dB onto the bar: -36 gives 24 / 60, so its mark stands at 0.4 of the
        // width, and -6 stands at 0.9.
        const float x = barLeft + barWidth * (mark.db + 60.f) / 60.f;
        g.DrawLine(ThemePalette.border, x, grid.Y(72.f), x, grid.Y(78.5f), nullptr, grid.t);
        // The box reaches 24 units to each side of the mark, which centres the label on it.
        g.DrawText(style, mark.label, IRECT(x - 24.f * grid.u, grid.Y(73.f), x + 24.f * grid.u, grid.Y(102.f)));
    }
}
