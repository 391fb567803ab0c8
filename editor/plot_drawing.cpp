#include "editor/plot_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/theme_palette.h"

namespace {

constexpr float kGridWidth = 0.65f;

float MeasuredWidth(IGraphics& g, const IText& style, const char* text)
{
    IRECT box;
    return g.MeasureText(style, text, box);
}

// A pixel position along an axis, or false for one that would not make a finite float.
bool Pixel(double v, float& out)
{
    if (!(std::fabs(v) < 1e30))
        return false;
    out = static_cast<float>(v);
    return true;
}

} // namespace

IText FitTitleFontSize(const IText& base, IGraphics& g, const char* text, const IRECT& rect, const IColor& colour,
                       float maxSize)
{
    IText style = base.WithFGColor(colour);
    float z = std::min(rect.H(), maxSize);
    style.mSize = z;
    while (z > 5.f && MeasuredWidth(g, style, text) > rect.W())
    {
        z *= 0.88f;
        style.mSize = z;
    }
    return style;
}

void DrawReferenceDataset(IGraphics& g, const IRECT& area, const ReferenceDataset& dataset, double xMin, double xMax,
                          double yMin, double yMax, bool logarithmicX)
{
    const PlotMapping mapping{area, xMin, xMax, logarithmicX, yMin, yMax};
    plot_frame::StrokeCurve(g, area, ReferencePath(dataset, mapping), kReferenceCurveColour, kReferenceCurveWidth);
}

namespace plot_frame
{

IRECT PlotArea(const IRECT& r)
{
    return IRECT(r.L + 35.f, r.T + 25.f, r.R - 10.f, r.B - 17.f);
}

bool HasArea(const IRECT& area)
{
    return area.W() > 0.f && area.H() > 0.f;
}

IRECT YAxisTitleRect(const IRECT& r, const IRECT& area, float share, float cap)
{
    return IRECT(area.L, r.T + 3.f, area.L + std::min(share * area.W(), cap), area.T - 2.f);
}

IRECT TitleRect(const IRECT& r, const IRECT& area, float share, float cap)
{
    return IRECT(area.R - std::min(share * area.W(), cap), r.T + 2.f, area.R, area.T - 2.f);
}

IRECT XAxisTitleRect(const IRECT& area, float width)
{
    return IRECT(std::max(area.R - width, area.L), area.B + 1.f, area.R, area.B + 16.f);
}

float DrawFittedText(IGraphics& g, const IText& base, const char* text, const IRECT& rect, const IColor& colour,
                     float maxSize, EAlign align)
{
    const IText style = FitTitleFontSize(base, g, text, rect, colour, maxSize).WithAlign(align);
    g.DrawText(style, text, rect);
    return MeasuredWidth(g, style, text);
}

void DrawFrequencyTicks(IGraphics& g, const IRECT& area, double fMax, const IText& body, float labelLimit)
{
    static constexpr double kTicks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const PlotMapping mapping{area, 20.0, fMax, true, 0.0, 1.0};
    const float hw = std::min(area.W() / 14.f, 23.f);
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    for (double f : kTicks)
    {
        if (!(f >= 20.0 && f < fMax))
            continue;
        float x = 0.f;
        if (!Pixel(mapping.X(f), x))
            continue;
        g.DrawLine(grid, x, area.T, x, area.B, nullptr, kGridWidth);
        char text[16];
        if (f >= 1000.0)
            std::snprintf(text, sizeof text, "%.0fk", f / 1000.0);
        else
            std::snprintf(text, sizeof text, "%.0f", f);
        const IRECT rect(std::max(x - hw, area.L), area.B + 1.f, std::min(x + hw, area.R), area.B + 16.f);
        if (rect.R <= labelLimit)
            DrawFittedText(g, body, text, rect, label, body.mSize, EAlign::Center);
    }
}

void DrawDecibelTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, const IText& body)
{
    const PlotMapping mapping{area, 0.0, 1.0, false, range.lo, range.hi};
    const float h = std::max(std::min(0.125f * area.H(), 8.f), 4.f);
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    const AxisTicks ticks = MakeTicks(std::ceil(range.lo / 10.0) * 10.0, range.hi, 10.0);
    for (double v : ticks.values)
    {
        float y = 0.f;
        if (!Pixel(mapping.Y(v), y))
            continue;
        g.DrawLine(grid, area.L, y, area.R, y, nullptr, kGridWidth);
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", v);
        DrawFittedText(g, body, text, IRECT(r.L + 2.f, y - h, area.L - 4.f, y + h), label, body.mSize, EAlign::Far);
    }
}

void DrawTransferXTicks(IGraphics& g, const IRECT& area, double xMin, double xMax, const IText& body,
                        float labelLimit)
{
    const double span = xMax - xMin;
    if (!std::isfinite(span) || !(span > 0.0))
        return;
    const double n = std::max(3.0, std::trunc(static_cast<double>(area.W()) / 45.0));
    const double wanted = std::max(1.0, NiceTickStep(std::max(1.0, span / n)));
    const AxisTicks ticks = MakeTicks(xMin, xMax, wanted);
    const double step = ticks.step;
    const PlotMapping mapping{area, xMin, xMax, false, 0.0, 1.0};
    const float hw = static_cast<float>(
        std::max(std::min((static_cast<double>(area.W()) * step / span - 2.0) / 2.0, 24.0), 2.0));
    const double lastLabelled = std::floor(xMax / step) * step - step * 1e-6;
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    for (double v : ticks.values)
    {
        float x = 0.f;
        if (!Pixel(mapping.X(v), x))
            continue;
        g.DrawLine(grid, x, area.T, x, area.B, nullptr, kGridWidth);
        if (!(v < lastLabelled))
            continue;
        char text[20];
        std::snprintf(text, sizeof text, "%.0f", v);
        const IRECT rect(std::max(x - hw, area.L), area.B + 1.f, std::min(x + hw, area.R), area.B + 16.f);
        if (labelLimit >= 0.f && !(rect.R <= labelLimit))
            continue;
        DrawFittedText(g, body, text, rect, label, body.mSize, EAlign::Center);
    }
}

void DrawTransferYTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, float d, double e,
                        double minStep, const IText& body)
{
    const double n = std::clamp(std::trunc(static_cast<double>(area.H()) / d), 2.0, 7.0);
    const double raw = std::max(e, (range.hi - range.lo) / n);
    const AxisTicks ticks = MakeTicks(range.lo, range.hi, std::max(NiceTickStep(raw), minStep));
    const double step = ticks.step;
    const PlotMapping mapping{area, 0.0, 1.0, false, range.lo, range.hi};
    const float h = std::max(std::min(area.H() / static_cast<float>(2.0 * n), 8.f), 4.f);
    const char* format = step < 0.1 ? "%.2f" : step < 1.0 ? "%.1f" : "%.0f";
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    for (double v : ticks.values)
    {
        float y = 0.f;
        if (!Pixel(mapping.Y(v), y))
            continue;
        g.DrawLine(grid, area.L, y, area.R, y, nullptr, kGridWidth);
        char text[20];
        std::snprintf(text, sizeof text, format, v);
        DrawFittedText(g, body, text, IRECT(r.L + 2.f, y - h, area.L - 4.f, y + h), label, body.mSize, EAlign::Far);
    }
}

void StrokeCurve(IGraphics& g, const IRECT& area, const std::vector<PlotPoint>& path, const IColor& colour,
                 float width)
{
    if (path.empty())
        return;
    g.PathClipRegion(area);
    g.PathClear();
    for (const PlotPoint& p : path)
    {
        if (p.move)
            g.PathMoveTo(p.x, p.y);
        else
            g.PathLineTo(p.x, p.y);
    }
    g.PathStroke(IPattern(colour), width, IStrokeOptions());
    g.PathClipRegion();
}

void DrawStageCurveToggles(IGraphics& g, const IRECT& r, const IRECT& area, const IRECT& yTitle,
                           const IRECT& title, const std::array<bool, 4>& shown, const IText& body,
                           std::array<IRECT, 4>& rects)
{
    const float gap = (title.L - 3.f) - (yTitle.R + 3.f);
    const float block = std::min(std::max(gap, 0.f), 96.f);
    const float w = block / 4.f;
    const float left = std::max((gap - block) / 2.f, 0.f) + yTitle.R + 3.f;
    // Both preamp plots size their digits by the longer of their titles, so the toggles match.
    const float digitSize =
        FitTitleFontSize(body, g, "PREAMP NON-LIN", title, ThemePalette.text, 1.15f * body.mSize).mSize;
    const std::array<IColor, 4> colours = StageColours();
    static constexpr const char* kDigits[4] = {"1", "2", "3", "4"};
    for (int s = 0; s < 4; ++s)
    {
        const IRECT rect(left + s * w, r.T + 3.f, left + (s + 1) * w, area.T - 2.f);
        rects[static_cast<std::size_t>(s)] = rect;
        const bool on = shown[static_cast<std::size_t>(s)];
        const IColor colour = on ? colours[static_cast<std::size_t>(s)] : IColor(ThemePalette.idleStageSwatch);
        const float t = on ? 1.75f : 0.75f;
        g.FillRect(colour, IRECT(rect.L + 1.f, r.T + 11.f - t, rect.L + 8.f, r.T + 11.f + t));
        const IText digit = body.WithFGColor(colour).WithSize(digitSize).WithAlign(EAlign::Near);
        g.DrawText(digit, kDigits[s], IRECT(rect.L + 10.f, r.T + 3.f, rect.R, area.T - 2.f));
    }
}

const ReferenceDataset* ShownReference(const std::array<ReferenceDataset, kPlotCount>& datasets,
                                       const std::array<bool, kPlotCount>& shown, PlotId plot)
{
    const int p = PlotIndex(plot);
    if (p < 0 || p >= kPlotCount)
        return nullptr;
    const ReferenceDataset& dataset = datasets[static_cast<std::size_t>(p)];
    if (!shown[static_cast<std::size_t>(p)] || dataset.x.empty() || dataset.y.empty())
        return nullptr;
    return &dataset;
}

void AddReferenceToExtent(ValueExtent& extent, const ReferenceDataset* reference, double xMin, double xMax)
{
    if (reference == nullptr)
        return;
    const std::size_t n = std::min(reference->x.size(), reference->y.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (reference->x[i] >= xMin && reference->x[i] <= xMax)
            extent.Add(reference->y[i]);
    }
}

std::array<IColor, 4> StageColours()
{
    return {ThemePalette.preampStage1, ThemePalette.preampStage2, ThemePalette.preampStage3,
            ThemePalette.preampStage4};
}

} // namespace plot_frame
