// The preset browser of the top bar: name with document icon and modified mark, the file buttons, the
// stepping buttons with the counter, and the FACTORY / USER switch.

#include <cstdio>
#include <string>

#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "editor/utf8_text.h"

namespace
{
// A name too wide for its box loses characters from its front behind "...".
std::string FitFromFront(IGraphics& g, const IText& style, const std::string& name, float width)
{
    // A name that fits is returned unchanged, so the dots appear only when something was cut.
    if (MeasureTextWidth(g, style, name) <= width)
        return name;
    std::string rest = name;
    while (!rest.empty())
    {
        // Removes one whole UTF-8 character per turn, as cutting single bytes could leave a broken
        // sequence at the front. The dots are measured along with the rest: "Crunch Lead" might
        // end up as "...unch Lead".
        rest.erase(0, editor_utf8::NextStart(rest, 0));
        const std::string candidate = "..." + rest;
        if (MeasureTextWidth(g, style, candidate) <= width)
            return candidate;
    }
    // Reached when even the bare dots are wider than the box; they are returned all the same, so
    // the result is never empty for a name that did not fit.
    return "...";
}
} // namespace

// Draws the browser and refreshes its hit rectangles in the same pass, so clickable areas follow
// the drawn layout. The top bar grid and pageSwitchRect must be up to date beforehand, because
// every position is derived from them.
void TubrixGUIControl::DrawPresetBrowser(IGraphics& g)
{
    const TopBarGrid& grid = topBarGrid;
    const float u = grid.u;
    const float v = grid.v;
    const float t = grid.t;
    // Left edge of the browser. Horizontal offsets below are design units scaled by u from here:
    // with u = 1 and the page switch ending at 100, b0 is 150 and x(232) is 382. Vertical
    // positions go through grid.Y instead.
    const float b0 = hitRects.pageSwitchRect.R + 35.f * u + 15.f;
    auto x = [&](float offset) { return b0 + offset * u; };
    auto box = [&](float x0, float x1, float y0, float y1) { return IRECT(x(x0), grid.Y(y0), x(x1), grid.Y(y1)); };

    hitRects.presetNameRect = box(0.f, 232.f, 5.f, 38.f);

    // Document icon.
    const IColor ink = ThemePalette.text;
    const float cy = (grid.Y(5.f) + grid.Y(38.f)) / 2.f;
    const float top = cy - 7.f * v;
    const float bottom = cy + 11.f * v;
    const float left = b0 + u;
    const float right = b0 + 17.f * u;
    g.DrawLine(ink, left, top, left, bottom, nullptr, t);
    g.DrawLine(ink, left, bottom, right, bottom, nullptr, t);
    // The right edge starts 4 units below the top and the top edge stops 4 units short of the
    // right, leaving a gap that the diagonal closes as a cut corner.
    g.DrawLine(ink, right, top + 4.f * v, right, bottom, nullptr, t);
    g.DrawLine(ink, left, top, right - 4.f * u, top, nullptr, t);
    g.DrawLine(ink, right - 4.f * u, top, right, top + 4.f * v, nullptr, t);
    const float iconMid = (top + bottom) / 2.f;
    for (const float dy : {-3.f, 1.f, 5.f})
        g.DrawLine(ink, left + 3.f * u, iconMid + dy * v, right - 3.f * u, iconMid + dy * v, nullptr, t);

    // Modified mark.
    const float iconCx = (left + right) / 2.f;
    float nameStart = right + 6.f * u;
    if (presetBrowser.modified)
    {
        const IRECT square(iconCx - 16.8f * u, iconMid - 16.8f * v, iconCx + 16.8f * u, iconMid + 16.8f * v);
        // The asterisk's square is larger than the icon it is centred on, so drawing is clipped to
        // the name box to keep it off its neighbours.
        g.PathClipRegion(hitRects.presetNameRect);
        g.DrawText(MakeEditorText(kBoldFontName, 39.2f * v, ThemePalette.accent, EAlign::Center, EVAlign::Middle), "*",
                   square);
        // An empty rectangle lifts the clip again; without this the buttons below the name would
        // be cut away.
        g.PathClipRegion(IRECT());
        // Moves the name clear of the mark: the square ends 25.8 units from b0, so the name starts
        // at 28.8 units instead of 23.
        nameStart = square.R + 3.f * u;
    }

    // Name.
    const IRECT nameRect(nameStart, grid.Y(9.f), x(227.f), grid.Y(42.f));
    const IText nameStyle = MakeEditorText(kRegularFontName, 18.15f * v, ThemePalette.text, EAlign::Near, EVAlign::Middle);
    std::string name = presetBrowser.shownName;
    // The fallback texts go from most to least available: presets exist but none is named, the
    // folder exists but is empty, or there is no folder.
    if (name.empty())
        name = presetBrowser.count > 0 ? "Unsaved design"
               : presetBrowser.folderExists ? "Preset folder empty"
                                            : "No preset folder";
    g.DrawText(nameStyle, FitFromFront(g, nameStyle, name, nameRect.W()).c_str(), nameRect);

    // Buttons.
    ButtonContext buttons;
    buttons.g = &g;
    buttons.thickness = t;
    buttons.style = MakeEditorText(kRegularFontName, 16.f * v, ThemePalette.text, EAlign::Center, EVAlign::Middle);
    DrawButton(buttons, hitRects.openButtonRect, box(0.f, 55.6f, 41.f, 62.f), "OPEN", true);
    DrawButton(buttons, hitRects.newButtonRect, box(58.8f, 114.4f, 41.f, 62.f), "NEW", true);
    // SAVE is passed false while a factory preset is active; SAVE AS is passed true regardless.
    DrawButton(buttons, hitRects.saveButtonRect, box(117.6f, 173.2f, 41.f, 62.f), "SAVE",
               !presetBrowser.activePresetFactory);
    DrawButton(buttons, hitRects.saveAsButtonRect, box(176.4f, 232.f, 41.f, 62.f), "SAVE AS", true);

    const bool stepping = presetBrowser.count > 0;
    DrawButton(buttons, hitRects.previousPresetRect, box(0.f, 26.4f, 67.f, 95.f), "<", stepping);
    DrawButton(buttons, hitRects.nextPresetRect, box(90.4f, 116.8f, 67.f, 95.f), ">", stepping);
    hitRects.presetCounterRect = box(28.8f, 87.2f, 67.f, 95.f);
    g.FillRect(ThemePalette.panel, hitRects.presetCounterRect);
    char counter[32];
    // The selection is 1-based, so 0 or less means no position in the list and shows dashes; the
    // third of twelve shows 3/12. Two ints with the slash fit easily in the 32 bytes.
    if (presetBrowser.selected < 1)
        std::snprintf(counter, sizeof counter, "--");
    else
        std::snprintf(counter, sizeof counter, "%d/%d", presetBrowser.selected, presetBrowser.count);
    g.DrawText(buttons.style, counter, hitRects.presetCounterRect);

    // Collection switch.
    const IRECT sw = box(120.48f, 232.f, 67.f, 95.f);
    g.FillRect(ThemePalette.panel, sw);
    // The highlight keeps a 1.5 pixel margin on both sides, which leaves W - 3 to share between
    // the halves. At a width of 111 each half is 54; for USER the offset of 54 makes it end
    // exactly 1.5 before the right edge.
    const float hw = (sw.W() - 3.f) / 2.f;
    const float o = presetBrowser.factoryCollection ? 0.f : hw;
    g.FillRect(kHighlightColour, IRECT(sw.L + 1.5f + o, sw.T + 1.5f, sw.L + 1.5f + o + hw, sw.B - 1.5f));
    g.DrawRect(ThemePalette.border, sw, nullptr, t);
    // The click areas split the whole switch at its middle, margins included, so no strip between
    // or around the halves is dead.
    hitRects.factoryButtonRect = IRECT(sw.L, sw.T, sw.MW(), sw.B);
    hitRects.userButtonRect = IRECT(sw.MW(), sw.T, sw.R, sw.B);
    g.DrawText(buttons.style, "FACTORY", hitRects.factoryButtonRect);
    g.DrawText(buttons.style, "USER", hitRects.userButtonRect);
}
