/*
 * Places and paints one of two level bars. The constructor, OnResize and the drawing all take the
 * rectangle from one geometry helper, so the area the control claims and the area it paints agree.
 * Draw shows whatever shownDb holds and does not call the getter itself.
 */
#include "editor/level_meter_control.h"

#include <algorithm>
#include <cmath>

#include "editor/theme_palette.h"

namespace
{
struct MeterGeometry
{
    float u = 0.f;
    float v = 0.f;
    IRECT rect;
};

MeterGeometry ComputeMeterGeometry(const IRECT& b, int index)
{
    const float w = b.R - b.L;
    const float h = b.B - b.T;
    MeterGeometry m;
    m.u = w / 2072.f;
    // At width 2072 the first term is about 102, so with a height of 510 or more u and v are both
    // about 1. In a lower editor the height term wins and squeezes the rows but not the columns.
    m.v = std::min(0.0492278f * w, 0.2f * h) / 102.f;
    const float y0 = index == 0 ? 13.f : 44.f;
    m.rect = IRECT(b.L + 1743.f * m.u, b.T + (y0 + 5.f) * m.v, b.L + 2052.f * m.u, b.T + (y0 + 28.f) * m.v);
    return m;
}
} // namespace

IRECT GetLevelMeterRect(const IRECT& editorBounds, int index)
{
    return ComputeMeterGeometry(editorBounds, index).rect;
}

void DrawLevelMeter(IGraphics& g, const IRECT& editorBounds, float levelDb, int index)
{
    const MeterGeometry m = ComputeMeterGeometry(editorBounds, index);
    const IRECT& r = m.rect;
    g.FillRect(ThemePalette.meterBackground, r);
    g.DrawRect(ThemePalette.border, r, nullptr, std::max(m.v, 0.6f));

    const float inset = std::max(m.u, 1.f);
    const float left = r.L + inset;
    const float full = (r.R - inset) - left;
    // NaN-ignoring limit: a NaN level reads as -60 and draws no bar.
    const float level = std::fmin(std::fmax(levelDb, -60.f), 0.f);
    // -60 gives no width, -30 half and 0 the full width.
    const float right = left + full * (level + 60.f) / 60.f;
    if (right <= left)
        return;

    IColor colour = ThemePalette.meterBar;
    if (index == 1)
    {
        if (levelDb >= 0.f)
            colour = kMeterClipColour;
        else if (levelDb > -6.f)
            colour = kMeterHotColour;
    }
    g.FillRect(colour, IRECT(left, r.T + inset, right, r.B - inset));
}

TubrixLevelMeterControl::TubrixLevelMeterControl(const IRECT& bounds, int index, LevelMeterGetter getter)
    : IControl(GetLevelMeterRect(bounds, index)), editorBounds(bounds), getLevelMeterValues(std::move(getter)),
      meterIndex(index)
{
    SetIgnoreMouse(true);
}

TubrixLevelMeterControl::~TubrixLevelMeterControl() = default;

void TubrixLevelMeterControl::OnResize()
{
    IGraphics* g = GetUI();
    if (!g)
        return;
    // Draw works the rectangle out again from editorBounds, so the bounds must change together
    // with the control's own rectangles.
    editorBounds = IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height()));
    SetTargetAndDrawRECTs(GetLevelMeterRect(editorBounds, meterIndex));
}

void TubrixLevelMeterControl::Draw(IGraphics& g)
{
    DrawLevelMeter(g, editorBounds, shownDb, meterIndex);
}
