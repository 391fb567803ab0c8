// One DNA row and one knob row of the EDIT page's first column.

#include <cstring>
#include <string>

#include "design/dna_format.h"
#include "editor/edit_page_layout.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "engine/dna_parameter_table.h"
#include "engine/numeric_clamp.h"

namespace {

// The percent bar: the background, then the filled part (teal while the script drives the value).
IRECT DrawPercentBar(IGraphics& g, const IRECT& row, double fraction, bool scriptDriven, float s)
{
    // The bar starts at 56 percent of the row and stops 32 units before its end, just clear of the
    // 30 units that the percent text occupies.
    const IRECT bar(row.L + 0.56f * row.W(), row.T + 1.5f * s, row.R - 32.f * s, row.B - 1.5f * s);
    g.FillRect(ThemePalette.windowBackground, bar);
    // Holding the fraction to 0..1 keeps the fill inside the bar, whose full rectangle is returned
    // as the slider's hit area.
    const float f = static_cast<float>(NanIgnoringClamp(fraction, 0.0, 1.0));
    const IColor fill = scriptDriven ? kScriptDrivenBarColour : IColor(ThemePalette.rowBar);
    g.FillRect(fill, IRECT(bar.L, bar.T, bar.L + f * bar.W(), bar.B));
    return bar;
}

} // namespace

void TubrixGUIControl::DrawDnaRow(IGraphics& g, const IRECT& row, int index, const IText& style)
{
    // An index out of range draws nothing and records nothing, so the slider lists stay in step.
    if (index < 0 || index >= static_cast<int>(kDnaSize))
        return;
    const auto i = static_cast<std::size_t>(index);
    const float w = row.W();
    const std::string label = DnaRowLabel(index);
    // A percentage shows in the bar alone, so its label may use the value's column too.
    const bool valueShown = std::strcmp(kDnaParameterTable[i].unit, "%") != 0;
    g.DrawText(style, label.c_str(), IRECT(row.L, row.T, row.L + (valueShown ? 0.38f : 0.54f) * w, row.B));

    if (valueShown)
    {
        char value[32];
        // If the value cannot be formatted, its column stays blank and the bar is still drawn.
        if (FormatDnaValue(static_cast<std::uint32_t>(index), effectiveDna[i], value))
            g.DrawText(style.WithAlign(EAlign::Far), value, IRECT(row.L + 0.39f * w, row.T, row.L + 0.54f * w, row.B));
    }

    // Turns the byte into a fraction of 255: 51 gives 0.2 and shows 20, while 128 gives about
    // 0.502 and shows 50.
    const double f = effectiveDna[i] * 100.0 / 255.0 / 100.0;
    const IRECT bar = DrawPercentBar(g, row, f, dnaScriptDriven[i], pageScale);
    g.DrawText(style.WithAlign(EAlign::Far), PercentText(f * 100.0).c_str(),
               IRECT(row.R - 30.f * pageScale, row.T, row.R, row.B));

    // Both lists grow together, so a hit on rectangle n leads to the DNA index at n. The index has
    // to be stored because the preamp rows change with the selected stage.
    hitRects.dnaSliderRects.push_back(bar);
    hitRects.dnaSliderIndices.push_back(index);
}

void TubrixGUIControl::DrawKnobRow(IGraphics& g, const IRECT& row, const char* name, int knob, const IText& style)
{
    if (knob < 0 || knob >= static_cast<int>(effectiveKnobs.size()))
        return;
    const auto k = static_cast<std::size_t>(knob);
    if (name != nullptr && *name != '\0')
        g.DrawText(style, name, IRECT(row.L, row.T, row.L + 0.5f * row.W(), row.B));
    // Knob values are already percentages, so the bar needs a division by 100 and the text takes
    // the value as it is.
    const double value = effectiveKnobs[k];
    const IRECT bar = DrawPercentBar(g, row, value / 100.0, knobScriptDriven[k], pageScale);
    g.DrawText(style.WithAlign(EAlign::Far), PercentText(value).c_str(),
               IRECT(row.R - 30.f * pageScale, row.T, row.R, row.B));
    // No index is stored with the bar: its position in the list is the knob number, which holds as
    // long as the knobs are drawn in order from 0 after the list was cleared.
    hitRects.knobSliderRects.push_back(bar);
}
