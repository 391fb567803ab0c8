#pragma once
// The EDIT page's geometry and row texts, computed apart from any drawing so that what is drawn and what
// is hit-tested come from one place.

#include <array>
#include <string>

#include "design/user_control_script.h"
#include "editor/plot_model.h"
#include "platform/graphics/irect.h"

struct EditPageLayout
{
    float scale = 1.f;
    float gap = 0.f;
    float top = 0.f;
    float bottom = 0.f;
    float columnHeight = 0.f;
    float x0 = 0.f, x1 = 0.f, x2 = 0.f, x3 = 0.f, x4 = 0.f;
    float plotWidth = 0.f;
    float rowHeight = 0.f;
    // PREAMP DNA, TONE STACK DNA, POWER AMP DNA, AMP KNOBS, and where each box's rows start.
    std::array<IRECT, 4> boxes{};
    std::array<float, 4> rowStarts{};
    float scriptBottom = 0.f;
    float toggleHeight = 0.f;
    float plotsTop = 0.f;
    float plotsAvailable = 0.f;
};

inline constexpr int kEditBoxRows[4] = {11, 16, 13, 7};
// At the reference size; it grows with the page's scale like every fixed length of the page.
inline constexpr float kSideLabelStripWidth = 31.f;

EditPageLayout ComputeEditPageLayout(const IRECT& editor, float barHeight, float footerHeight, float margin);

inline float SideLabelStripWidth(const EditPageLayout& layout)
{
    return kSideLabelStripWidth * layout.scale;
}

// Row r of box b (0..3).
IRECT EditRowRect(const EditPageLayout& layout, int box, int row);
// The "..." button in the title strip of box b (0..2).
IRECT DnaMenuButtonRect(const EditPageLayout& layout, int box);
// STAGE 1..4 tab i of the PREAMP DNA box.
IRECT StageTabRect(const EditPageLayout& layout, int tab);
// Plot toggle i, in PlotId order.
IRECT PlotToggleRect(const EditPageLayout& layout, int plot);
// The visible plots share the column below the toggles equally, in PlotId order; hidden ones get the empty
// rectangle.
std::array<IRECT, kPlotCount> PlotSlices(const EditPageLayout& layout, const std::array<bool, kPlotCount>& visible);

// The label of a DNA row: the table label after its first ": ", tagged with the index.
std::string DnaRowLabel(int index);
// A percentage as the rows show it, "%3u" after rounding half away from zero; held to 0..100 first so a
// stray value can never wrap.
std::string PercentText(double percent);
// Decimal digits of the script's line count (one more than its line feeds).
int ScriptGutterDigits(const std::string& text);
// The status line under the script: the control count, or the first error's line and text (cut to 48
// bytes without splitting a character).
std::string ScriptStatusText(const UserControlScript& script);
