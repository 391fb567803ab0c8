/*
 * Turns the editor's size into the rectangles of the EDIT page and formats the short texts shown
 * in it. ComputeEditPageLayout must run first: the rectangle functions take its result and derive
 * rows, buttons, tabs and plot slices from it without further state. Widths of the columns are
 * shares of the editor's width, while small insets are multiplied by one common scale. The text
 * functions are independent of the layout and return new strings.
 */
#include "editor/edit_page_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/utf8_text.h"
#include "engine/dna_parameter_table.h"
#include "engine/numeric_clamp.h"

EditPageLayout ComputeEditPageLayout(const IRECT& editor, float barHeight, float footerHeight, float margin)
{
    EditPageLayout l;
    const float w = editor.W();
    const float h = editor.H();
    // The tighter direction decides: 696 x 783 gives a scale of 0.5, although the height alone
    // would allow 1. The floor of 0.1 keeps the scale positive for a tiny or empty editor.
    l.scale = std::max(0.1f, std::min(w / 1392.f, h / 783.f));
    l.gap = 0.55f * margin;
    l.top = editor.T + barHeight + l.gap;
    l.bottom = editor.B - footerHeight;
    l.columnHeight = l.bottom - l.top;

    l.x0 = editor.L + margin;
    l.x1 = l.x0 + 0.335f * w;
    l.x2 = l.x1 + l.gap;
    l.x3 = l.x2 + 0.285f * w;
    l.x4 = l.x3 + l.gap;
    // The plot column takes what the two other columns, two gaps and both margins leave over, so
    // it ends one margin before the right edge.
    l.plotWidth = w - 0.335f * w - 0.285f * w - 2.f * l.gap - 2.f * margin;

    // The four boxes' fixed parts add up to 42 scaled units and their rows to 47, so they fill the column
    // exactly.
    const float s = l.scale;
    // The fixed parts of the boxes are 29, 5, 5 and 3 units. A change to one of them, or to a row
    // count, has to be repeated in this sum and in b1 to b3.
    l.rowHeight = (l.columnHeight - 24.f * s - 18.f * s) / 47.f;
    const float r = l.rowHeight;
    const float b1 = l.top + 11.f * r + 29.f * s;
    const float b2 = b1 + 16.f * r + 5.f * s;
    const float b3 = b2 + 13.f * r + 5.f * s;
    l.boxes = {IRECT(l.x0, l.top, l.x1, b1), IRECT(l.x0, b1, l.x1, b2), IRECT(l.x0, b2, l.x1, b3),
               IRECT(l.x0, b3, l.x1, b3 + 7.f * r + 3.f * s)};
    // Rows of the preamp box start 24 units down to leave room for the stage tabs, which end at
    // 21.
    l.rowStarts = {l.top + 24.f * s, b1 + 3.f * s, b2 + 3.f * s, b3 + 2.f * s};

    l.scriptBottom = l.top + 0.64f * l.columnHeight;

    l.toggleHeight = 0.65f * std::max(23.f * s, 0.042f * l.columnHeight);
    l.plotsTop = l.top + l.toggleHeight + 0.55f * l.gap;
    // In a very low window the toggles may reach past the bottom; the plots then get height 0, not
    // a negative one.
    l.plotsAvailable = std::max(0.f, l.bottom - l.plotsTop);
    return l;
}

IRECT EditRowRect(const EditPageLayout& l, int box, int row)
{
    // The box is clamped but the row is not: a row beyond the box's count gives a rectangle below
    // its rows.
    const float start = l.rowStarts[static_cast<std::size_t>(std::clamp(box, 0, 3))];
    return IRECT(l.x0 + SideLabelStripWidth(l), start + row * l.rowHeight, l.x1 - 5.f * l.scale,
                 start + (row + 1) * l.rowHeight);
}

IRECT DnaMenuButtonRect(const EditPageLayout& l, int box)
{
    const IRECT& b = l.boxes[static_cast<std::size_t>(std::clamp(box, 0, 3))];
    const float s = l.scale;
    // The height follows the rows up to 18 scaled units, so the button shrinks along with them in
    // a low window.
    return IRECT(b.L + 4.5f * s, b.T + 4.f * s, b.L + 26.5f * s, b.T + 4.f * s + std::min(1.5f * l.rowHeight, 18.f * s));
}

IRECT StageTabRect(const EditPageLayout& l, int tab)
{
    const float s = l.scale;
    const float left = l.x0 + SideLabelStripWidth(l);
    // Each tab takes a quarter of the space right of the label strip and gives up 2 units of it as
    // a gap.
    const float width = ((l.x1 - 3.f * s) - left) / 4.f;
    return IRECT(left + tab * width, l.top + 3.f * s, left + (tab + 1) * width - 2.f * s, l.top + 21.f * s);
}

IRECT PlotToggleRect(const EditPageLayout& l, int plot)
{
    const float w = l.plotWidth / 5.f;
    return IRECT(l.x4 + plot * w, l.top, l.x4 + (plot + 1) * w, l.top + l.toggleHeight);
}

std::array<IRECT, kPlotCount> PlotSlices(const EditPageLayout& l, const std::array<bool, kPlotCount>& visible)
{
    std::array<IRECT, kPlotCount> slices{};
    const int n = static_cast<int>(std::count(visible.begin(), visible.end(), true));
    if (n == 0)
        return slices;
    int k = 0;
    for (std::size_t p = 0; p < visible.size(); ++p)
    {
        if (!visible[p])
            continue;
        // With 300 units available and plots 0, 2 and 4 visible, plot 2 has k = 1 and spans 100 to
        // 200 below plotsTop. One slice's bottom uses the same formula as the next one's top, so
        // they meet without a gap.
        slices[p] = IRECT(l.x4, l.plotsTop + k * l.plotsAvailable / n, l.x4 + l.plotWidth,
                          l.plotsTop + (k + 1) * l.plotsAvailable / n);
        ++k;
    }
    return slices;
}

std::string DnaRowLabel(int index)
{
    if (index < 0 || index >= static_cast<int>(kDnaSize))
        return {};
    const char* label = kDnaParameterTable[static_cast<std::size_t>(index)].label;
    // The spaces after the colon stay: they line the monospace columns up.
    const char* colon = std::strstr(label, ": ");
    // A label without ": " is shown whole.
    const char* shown = colon != nullptr ? colon + 2 : label;
    char text[112];
    // One-digit indices get a second space, so "[dna9]  " and "[dna10] " are both 8 characters
    // wide and the labels line up.
    std::snprintf(text, sizeof text, index < 10 ? "[dna%d]  %s" : "[dna%d] %s", index, shown);
    return text;
}

std::string PercentText(double percent)
{
    const double held = NanIgnoringClamp(percent, 0.0, 100.0);
    // Room for three digits and the terminator, which is enough because the value is held to 100.
    char text[4];
    std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(std::round(held)));
    return text;
}

int ScriptGutterDigits(const std::string& text)
{
    // Empty text counts as one line; nine line feeds make ten lines and so two digits.
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    int digits = 1;
    while (lines >= 10)
    {
        lines /= 10;
        ++digits;
    }
    return digits;
}

std::string ScriptStatusText(const UserControlScript& script)
{
    char text[96];
    if (script.errorLine == 0 && script.error.empty())
    {
        std::snprintf(text, sizeof text, "SCRIPT OK  /  %zu CONTROLS", script.controls.size());
    }
    else
    {
        // The precision limits the message to the cut length. With a 20-digit line number the text
        // would be 81 characters, which fits the buffer.
        const auto cut = static_cast<int>(editor_utf8::CutLength(script.error, 0, 48));
        std::snprintf(text, sizeof text, "ERROR LINE %zu: %.*s", static_cast<std::size_t>(script.errorLine), cut,
                      script.error.c_str());
    }
    return text;
}
