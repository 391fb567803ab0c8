// The gain-trim boxes of the top bar with their inline number entry.

#include <cstdio>
#include <string>

#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

// Shows the stored trim with one decimal, or the typed text with a frame and a caret while this
// box is being edited. Entry field 0 means the input trim and 1 the output trim, the same
// numbering that CommitNumberEntry uses.
void TubrixGUIControl::DrawTrimValue(IGraphics& g, const IRECT& valueRect, bool input, float caretInset)
{
    const TopBarGrid& grid = topBarGrid;
    const IText style = MakeEditorText(kRegularFontName, 18.f * grid.v, ThemePalette.text, EAlign::Center,
                                       EVAlign::Middle);
    if (numberEntry.field != (input ? 0 : 1))
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f dB", input ? inputTrimDb : outputTrimDb);
        g.DrawText(style, text, valueRect);
        return;
    }
    g.DrawRect(ThemePalette.accent, valueRect, nullptr, 1.5f * grid.v + grid.t);
    const std::string shown = numberEntry.text + " dB";
    g.DrawText(style, shown.c_str(), valueRect);
    // The text is centred, so it starts half its full width left of the middle. Adding the width
    // of the typed part alone puts the caret after the last digit instead of after " dB".
    const float x = valueRect.MW() - 0.5f * MeasureTextWidth(g, style, shown) +
                    MeasureTextWidth(g, style, numberEntry.text) + 3.5f * grid.v;
    g.DrawLine(ThemePalette.text, x, valueRect.T + caretInset, x, valueRect.B - caretInset, nullptr, 2.f * grid.t);
}

// Draws the label in the upper half of the box and the value in the lower. Relies on topBarGrid,
// including its graphics pointer, being filled before the call.
void TubrixGUIControl::DrawTrimsEdit(float gridFrom, float gridTo, const char* label, bool input, float rowFrom,
                                     float rowTo)
{
    const TopBarGrid& grid = topBarGrid;
    IGraphics& g = *grid.g;
    const float t = grid.t;
    const IRECT k(grid.X(gridFrom), grid.Y(rowFrom), grid.X(gridTo), grid.Y(rowTo));
    const float mid = grid.Y((rowFrom + rowTo) / 2.f);

    g.FillRect(ThemePalette.plotBackground, k);
    g.DrawRect(ThemePalette.border, k, nullptr, t);
    g.FillRect(ThemePalette.gainTrim, IRECT(k.L + t, k.T + t, k.R - t, mid));
    g.DrawLine(ThemePalette.border, k.L, mid, k.R, mid, nullptr, t);
    // A label keeps three grid columns clear of each border; one too wide for that ("OUT GAIN" in the
    // narrower box) is set a little smaller.
    IText labelStyle = MakeEditorText(kRegularFontName, 20.f * grid.v, ThemePalette.text, EAlign::Center, EVAlign::Middle);
    const float room = k.W() - 2.f * (t + 3.f * grid.u);
    // Shrinks in steps of 3 percent. The lower bound of 1 ends the loop even when the box is so
    // narrow that room is zero or negative.
    while (labelStyle.mSize > 1.f && MeasureTextWidth(g, labelStyle, label) > room)
        labelStyle.mSize *= 0.97f;
    g.DrawText(labelStyle, label, IRECT(k.L, k.T, k.R, mid));

    // Only this inner value area is stored as the trim's hit rectangle; the label above it stays
    // outside.
    const IRECT value(k.L + 2.f * grid.u, mid + t, k.R - 2.f * grid.u, k.B - 2.f * grid.v);
    g.FillRect(ThemePalette.plotBackground, value);
    (input ? hitRects.inputTrimRect : hitRects.outputTrimRect) = value;
    DrawTrimValue(g, value, input, 4.f);
}

// The play variant has no label, so the value fills the box. It writes the same two hit rectangles
// as DrawTrimsEdit, so they describe whichever variant was drawn last.
void TubrixGUIControl::DrawTrimsPlay(float rowFrom, float rowTo, bool input)
{
    const TopBarGrid& grid = topBarGrid;
    IGraphics& g = *grid.g;
    const IRECT k(grid.X(1625.12f), grid.Y(rowFrom), grid.X(1704.f), grid.Y(rowTo));
    g.FillRect(ThemePalette.plotBackground, k);
    g.DrawRect(ThemePalette.border, k, nullptr, grid.t);

    const IRECT value(k.L + grid.t, k.T + 2.f * grid.v, k.R - 2.f * grid.u, k.B - 2.f * grid.v);
    (input ? hitRects.inputTrimRect : hitRects.outputTrimRect) = value;
    DrawTrimValue(g, value, input, 2.f * grid.v);
}
