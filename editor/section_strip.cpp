// The EDIT page's section strip in the top bar: the signal chain from the input trim through the six
// section cells in chain order to the output trim, with arrows that jump over switched-off sections.

#include <array>
#include <cstdio>

#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace
{
// One cell's place in the strip, in units of the top bar grid; grid.X turns the edges into pixels.
struct Slot
{
    float start;
    float end;
    float width; // raw width; the cell geometry belongs to the slot, not to the section
};

// The gaps between neighbouring slots hold the chain arrows. The width is not end minus start (111
// against 88.8 for the first slot); it only sets where a cell divides between its BYP button and
// its gain value.
constexpr std::array<Slot, 6> kSlots = {{{1004.8f, 1093.6f, 111.f},
                                         {1106.6f, 1195.4f, 111.f},
                                         {1208.4f, 1298.0f, 112.f},
                                         {1311.0f, 1399.8f, 111.f},
                                         {1412.8f, 1499.2f, 108.f},
                                         {1512.2f, 1601.0f, 111.f}}};

// Section indices: 0 to 3 are the preamp stages, then these two. The same index selects the entry
// in the state, colour, label and hit rectangle arrays.
constexpr int kToneStack = 4;
constexpr int kPowerAmp = 5;

// Section in each chain slot: stages before the tone stack, the tone stack, the other stages, the power amp.
std::array<int, 6> ChainOrder(int position)
{
    // Position is the number of stages ahead of the tone stack: 2 gives 0, 1, 4, 2, 3, 5. It must
    // lie within 0 to 4, or the writes run past the six entries.
    std::array<int, 6> order{};
    int j = 0;
    for (int s = 0; s < position; ++s)
        order[static_cast<std::size_t>(j++)] = s;
    order[static_cast<std::size_t>(j++)] = kToneStack;
    for (int s = position; s < 4; ++s)
        order[static_cast<std::size_t>(j++)] = s;
    order[static_cast<std::size_t>(j)] = kPowerAmp;
    return order;
}

// Gap k leads into slot k; gap 6 leads out of the last slot into the OUT GAIN box.
float GapStart(int k)
{
    return k == 0 ? 991.8f : k == 6 ? 1601.f : kSlots[static_cast<std::size_t>(k - 1)].end;
}

float GapEnd(int k)
{
    // Ends one unit short of the OUT GAIN box, which starts at 1614.
    return k == 6 ? 1613.f : kSlots[static_cast<std::size_t>(k)].start;
}
} // namespace

// Draws the trims, the six cells and then the arrows, and stores the click areas on the way, so
// that they match what was last painted. It reads topBarGrid, which DrawTopBar must have filled
// for the current size.
void TubrixGUIControl::DrawSectionStrip(IGraphics& g)
{
    const TopBarGrid& grid = topBarGrid;
    const float u = grid.u;
    const float v = grid.v;
    const float t = grid.t;

    DrawTrimsEdit(914.8f, 991.8f, "IN GAIN", true, 45.f, 95.f);
    DrawTrimsEdit(1614.f, 1688.25f, "OUT GAIN", false, 45.f, 95.f);

    // Clamped to 1 to 4, so at least one stage stays ahead of the tone stack and ChainOrder gets a
    // valid position.
    const int p = toneStackPosition < 1 ? 1 : toneStackPosition > 4 ? 4 : toneStackPosition;
    const std::array<int, 6> order = ChainOrder(p);
    const IText style20 =
        MakeEditorText(kRegularFontName, 20.f * v, ThemePalette.text, EAlign::Center, EVAlign::Middle);
    const IText valueStyle =
        MakeEditorText(kRegularFontName, 15.f * v, ThemePalette.text, EAlign::Center, EVAlign::Middle);
    static constexpr const char* kLabels[6] = {"PRE I", "PRE II", "PRE III", "PRE IV", "TONE", "POWER"};

    for (std::size_t j = 0; j < kSlots.size(); ++j)
    {
        const Slot& slot = kSlots[j];
        // Geometry goes by slot j, everything else by section c. A section's click areas therefore
        // move with it when the tone stack changes place.
        const int c = order[j];
        const auto ci = static_cast<std::size_t>(c);
        const bool on = effectiveSections[ci];
        const IRECT cellRect(grid.X(slot.start), grid.Y(45.f), grid.X(slot.end), grid.Y(95.f));
        const float y70 = grid.Y(70.f);

        g.FillRect(ThemePalette.panel, cellRect);
        g.DrawRect(ThemePalette.border, cellRect, nullptr, t);
        // Only the upper half of a preamp stage's cell goes in here; the lower half has click
        // areas of its own.
        if (c < 4)
            hitRects.stripStageRects[ci] = IRECT(cellRect.L, cellRect.T, cellRect.R, y70);

        IColor band = ThemePalette.windowBackground;
        if (on)
            band = c < 4 ? stageColours[ci] : c == kToneStack ? ThemePalette.toneStackSection.Color()
                                                               : ThemePalette.powerAmpSection.Color();
        // Inset by the line thickness, so the fill does not cover the cell's border.
        g.FillRect(band, IRECT(cellRect.L + t, cellRect.T + t, cellRect.R - t, y70));
        g.DrawLine(ThemePalette.border, cellRect.L, y70, cellRect.R, y70, nullptr, t);

        const IText labelStyle = style20.WithFGColor(on ? kWhiteColour : ThemePalette.text.Color());
        if (c == kToneStack)
        {
            const IRECT rightBox(cellRect.R - 21.f * u, grid.Y(48.f), cellRect.R - 3.f * u, grid.Y(66.f));
            const IRECT leftBox(cellRect.R - 39.f * u, grid.Y(48.f), cellRect.R - 21.f * u, grid.Y(66.f));
            g.DrawText(labelStyle, kLabels[ci], IRECT(cellRect.L + 5.f * u, grid.Y(45.f), leftBox.L - u, y70));
            // Both areas are cleared first, so an arrow that is not drawn this time leaves no
            // clickable area behind.
            hitRects.toneLeftRect = IRECT();
            hitRects.toneRightRect = IRECT();
            if (p > 1)
            {
                // At position 4 there is no right arrow, so the left one takes the outer box. From
                // 2 to 3 both boxes are in use, and at 1 only the right arrow shows.
                hitRects.toneLeftRect = p == 4 ? rightBox : leftBox;
                DrawAccentButton(g, hitRects.toneLeftRect, "<", style20);
            }
            if (p < 4)
            {
                hitRects.toneRightRect = rightBox;
                DrawAccentButton(g, hitRects.toneRightRect, ">", style20);
            }
        }
        else
        {
            g.DrawText(labelStyle, kLabels[ci], IRECT(cellRect.L, grid.Y(45.f), cellRect.R, y70));
        }

        // For the first slot the button ends at 1004.8 + 49 - 22.2 = 1031.6 and the value box
        // starts two units later, at 1033.6.
        const IRECT byp(cellRect.L + 3.f * u, y70 + v, grid.X(slot.start + 49.f - 0.2f * slot.width), grid.Y(95.f) - v);
        hitRects.sectionButtonRects[ci] = byp;
        // The fill reaches two units past the button, up to the value box, and takes the accent
        // colour while the section is off.
        g.FillRect(on ? ThemePalette.panel : ThemePalette.accent, IRECT(byp.L - u, byp.T, byp.R + 2.f * u, byp.B));
        g.DrawText(style20, "BYP", byp);

        const IRECT value(grid.X(slot.start + 51.f - 0.2f * slot.width), grid.Y(72.f), grid.X(slot.end - 2.f),
                          grid.Y(94.f));
        hitRects.bypassGainRects[ci] = value;
        g.FillRect(ThemePalette.panel, value);
        DrawSectionCell(g, value, c, valueStyle);
    }

    ArrowContext arrow;
    arrow.g = &g;
    arrow.left = grid.left;
    arrow.u = u;
    arrow.h = 3.2f * v;
    arrow.y = grid.Y(57.f);
    arrow.thickness = t;
    // Takes a slot and not a section, so the lookup goes through order.
    auto off = [&](int slot) { return !effectiveSections[static_cast<std::size_t>(order[static_cast<std::size_t>(slot)])]; };
    int k = 0;
    while (k < 7)
    {
        if (k < 6 && off(k))
        {
            // A run of switched-off slots gets one long arrow. With slots 1 and 2 off, it goes
            // from the end of slot 0 (1093.6) to the start of slot 3 (1311).
            int last = k;
            while (last + 1 < 6 && off(last + 1))
                ++last;
            DrawChainArrow(arrow, GapStart(k), GapEnd(last + 1));
            // Gap last + 1 is already covered by the long arrow, so the next one to draw is last +
            // 2. If the run reaches slot 5, this gives 7 and ends the loop.
            k = last + 2;
        }
        else
        {
            DrawChainArrow(arrow, GapStart(k), GapEnd(k));
            ++k;
        }
    }
}

void TubrixGUIControl::DrawSectionCell(IGraphics& g, const IRECT& valueRect, int section, const IText& style)
{
    if (section < 0 || section > 5)
        return;
    // Number entry fields 2 to 7 belong to sections 0 to 5. While another field is being edited,
    // the stored gain is shown with its sign, such as "+1.5 dB".
    if (numberEntry.field != section + 2)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%+.1f dB", sectionBypassGains[static_cast<std::size_t>(section)]);
        g.DrawText(style, text, valueRect);
        return;
    }
    g.DrawRect(ThemePalette.accent, valueRect, nullptr, 1.5f);
    const std::string shown = numberEntry.text + " dB";
    g.DrawText(style, shown.c_str(), valueRect);
    // The caret stands behind the typed text and before " dB". The text is centred, so its left
    // edge is the middle minus half its width: with 50 in all and 20 typed, the caret is at the
    // middle - 25 + 20 + 2.
    const float x = valueRect.MW() - 0.5f * MeasureTextWidth(g, style, shown) +
                    MeasureTextWidth(g, style, numberEntry.text) + 2.f;
    g.DrawLine(ThemePalette.text, x, valueRect.T + 2.f, x, valueRect.B - 2.f, nullptr, 2.f);
}
