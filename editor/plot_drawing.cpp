/*
 * Draws the parts shared by the plots: titles fitted to their boxes, grid lines with labels,
 * clipped curves, the reference overlay and the stage toggles. Lengths are multiplied by a factor
 * k derived from the body text size, so a plot keeps its proportions as the editor grows. PlotArea
 * carves the curve area out of the plot rectangle, the title boxes are placed around that area,
 * and the tick routines take those results as arguments. A PlotMapping turns data values into
 * pixels, and the Pixel check rejects unusable positions before a grid line is drawn. No state is
 * kept between calls; within one axis the box of the last drawn label is passed along to prevent
 * overlaps.
 */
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
    // The negated comparison also rejects NaN, for which "less than" is false; out is then left
    // untouched.
    if (!(std::fabs(v) < 1e30))
        return false;
    out = static_cast<float>(v);
    return true;
}

// A tick label in its axis's format; a value too long for the label's buffer (1e300 in "%.0f") is written
// with three significant digits instead of being cut off.
template <std::size_t N>
void FormatTickLabel(char (&text)[N], const char* format, double v)
{
    // snprintf returns the length the full text would have needed, without the terminator, so a
    // result of N or more means that it was cut off.
    const int written = std::snprintf(text, N, format, v);
    if (written < 0 || static_cast<std::size_t>(written) >= N)
        std::snprintf(text, N, "%.3g", v);
}

} // namespace

IText FitTitleFontSize(const IText& base, IGraphics& g, const char* text, const IRECT& rect, const IColor& colour,
                       float maxSize)
{
    IText style = base.WithFGColor(colour);
    // Text taller than the rectangle is ruled out by the starting size; the loop then deals with
    // the width alone.
    float z = std::min(rect.H(), maxSize);
    style.mSize = z;
    // The smallest size grows and shrinks with the plot like every other length of it.
    const float smallest = 5.f * plot_frame::Scale(base);
    // The size is tested before it is shrunk, so the result can end below the limit: with a base
    // of 14 the steps run 14, 12.32, 10.84 and so on to 5.03, which is still above 5 and gives
    // 4.43. Text too wide even at that size is returned as it is and overruns the rectangle.
    while (z > smallest && MeasuredWidth(g, style, text) > rect.W())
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
    // ReferencePath returns an empty path for an unusable range or fewer than two points, and
    // StrokeCurve draws nothing for an empty path, so neither case is tested here.
    plot_frame::StrokeCurve(g, area, ReferencePath(dataset, mapping), kReferenceCurveColour, kReferenceCurveWidth);
}

namespace plot_frame
{

float Scale(const IText& body)
{
    return body.mSize / 14.f;
}

// The margins hold the y labels (left), the titles (top) and the x labels (bottom). At k = 1 a
// plot of 300 by 200 at the origin gives the area 35, 25, 290, 183.
IRECT PlotArea(const IRECT& r, float k)
{
    return IRECT(r.L + 35.f * k, r.T + 25.f * k, r.R - 10.f * k, r.B - 17.f * k);
}

bool HasArea(const IRECT& area)
{
    return area.W() > 0.f && area.H() > 0.f;
}

// The width is a share of the area's width, but at most cap at the reference size: for an area 255
// wide, a share of 0.4 gives 102, which a cap of 90 cuts to 90.
IRECT YAxisTitleRect(const IRECT& r, const IRECT& area, float share, float cap, float k)
{
    return IRECT(area.L, r.T + 3.f * k, area.L + std::min(share * area.W(), cap * k), area.T - 2.f * k);
}

IRECT TitleRect(const IRECT& r, const IRECT& area, float share, float cap, float k)
{
    return IRECT(area.R - std::min(share * area.W(), cap * k), r.T + 2.f * k, area.R, area.T - 2.f * k);
}

IRECT XAxisTitleRect(const IRECT& area, float width, float k)
{
    // In an area narrower than the title the left edge stops at the area's own. The title shares
    // its row, 1 to 16 units below the area, with the x labels, so the x tick routines take an
    // avoid box.
    return IRECT(std::max(area.R - width * k, area.L), area.B + 1.f * k, area.R, area.B + 16.f * k);
}

float DrawFittedText(IGraphics& g, const IText& base, const char* text, const IRECT& rect, const IColor& colour,
                     float maxSize, EAlign align)
{
    const IText style = FitTitleFontSize(base, g, text, rect, colour, maxSize).WithAlign(align);
    g.DrawText(style, text, rect);
    return MeasuredWidth(g, style, text);
}

// Must fit the text exactly as DrawFittedText does, or the overlap tests would judge a box other
// than the one drawn. The colour plays no part in the size, so base's own serves.
IRECT FittedTextBox(IGraphics& g, const IText& base, const char* text, const IRECT& rect, float maxSize,
                    EAlign align)
{
    const IText style = FitTitleFontSize(base, g, text, rect, base.mFGColor, maxSize).WithAlign(align);
    IRECT box = rect;
    g.MeasureText(style, text, box);
    // The face's ascender lies about a fifth of the line above the digits' tops, its descender as far
    // below their feet.
    const float trim = 0.18f * box.H();
    return IRECT(box.L, box.T + trim, box.R, box.B - trim);
}

namespace
{
// The comparisons are strict, so boxes that merely touch do not count as covering. An empty box
// covers nothing, which lets the first label of an axis pass and lets IRECT() stand for "nothing
// to avoid".
bool Covers(const IRECT& a, const IRECT& b)
{
    return !a.Empty() && !b.Empty() && a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

// Draws a tick label unless it would cover the last label drawn or the avoided box; remembers it if drawn.
void DrawTickLabel(IGraphics& g, const IText& body, const char* text, const IRECT& rect, const IColor& colour,
                   EAlign align, const IRECT& avoid, IRECT& last)
{
    const IRECT box = FittedTextBox(g, body, text, rect, body.mSize, align);
    // A label left out does not change last, so the next one is compared with the label actually
    // on screen. Testing that single box is enough because ticks arrive in ascending order along
    // the axis.
    if (Covers(box, last) || Covers(box, avoid))
        return;
    DrawFittedText(g, body, text, rect, colour, body.mSize, align);
    last = box;
}
} // namespace

void DrawFrequencyTicks(IGraphics& g, const IRECT& area, double fMax, const IText& body, float labelLimit,
                        const IRECT& avoid)
{
    static constexpr double kTicks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    // Only X is used, so the y range 0..1 is a placeholder. With fMax = 20000 the tick at 200 Hz
    // lies a third of the way across: log(10) / log(1000).
    const PlotMapping mapping{area, 20.0, fMax, true, 0.0, 1.0};
    const float k = Scale(body);
    const float hw = std::min(area.W() / 14.f, 23.f * k);
    IRECT last;
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    for (double f : kTicks)
    {
        // The upper bound is exclusive, so a tick equal to fMax gets neither line nor label at the
        // area's right edge.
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
        const IRECT rect(std::max(x - hw, area.L), area.B + 1.f * k, std::min(x + hw, area.R), area.B + 16.f * k);
        // The grid line is already drawn, so a label left out here or in DrawTickLabel still
        // leaves its line.
        if (rect.R <= labelLimit)
            DrawTickLabel(g, body, text, rect, label, EAlign::Center, avoid, last);
    }
}

void DrawDecibelTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, const IText& body)
{
    const PlotMapping mapping{area, 0.0, 1.0, false, range.lo, range.hi};
    const float k = Scale(body);
    // Half the label's height: an eighth of the area's height, held between 4 and 8 units.
    const float h = std::max(std::min(0.125f * area.H(), 8.f * k), 4.f * k);
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    const AxisTicks ticks = DecibelTicks(range, static_cast<double>(area.H()), static_cast<double>(k));
    IRECT last;
    for (double v : ticks.values)
    {
        float y = 0.f;
        if (!Pixel(mapping.Y(v), y))
            continue;
        g.DrawLine(grid, area.L, y, area.R, y, nullptr, kGridWidth);
        char text[16];
        FormatTickLabel(text, "%.0f", v);
        DrawTickLabel(g, body, text, IRECT(r.L + 2.f * k, y - h, area.L - 4.f * k, y + h), label, EAlign::Far, IRECT(),
                      last);
    }
}

void DrawTransferXTicks(IGraphics& g, const IRECT& area, double xMin, double xMax, const IText& body,
                        float labelLimit, const IRECT& avoid)
{
    // The difference of two finite ends can still overflow, so the span is tested rather than the
    // ends; NaN fails the same test.
    const double span = xMax - xMin;
    if (!std::isfinite(span) || !(span > 0.0))
        return;
    const float k = Scale(body);
    const double n = std::max(3.0, std::trunc(static_cast<double>(area.W()) / (45.0 * k)));
    // The step stays at 1 or more because the labels have no decimals; at 0.5 the ticks 0 and 0.5
    // would both read "0". An area 255 wide at k = 1 gives n = 5, so a span of 8 asks for 1.6,
    // which NiceTickStep lowers to 1.
    const double wanted = std::max(1.0, NiceTickStep(std::max(1.0, span / n)));
    const AxisTicks ticks = MakeTicks(xMin, xMax, wanted);
    // MakeTicks may raise the step to limit the number of ticks, so the label widths below use the
    // step it returns, not the wanted one.
    const double step = ticks.step;
    const PlotMapping mapping{area, xMin, xMax, false, 0.0, 1.0};
    const double kd = static_cast<double>(k);
    // Half the distance between ticks less a gap of 2 units, held between 2 and 24 units. With the
    // 255 wide area, span 8 and step 1, that is (31.875 - 2) / 2, about 14.9.
    const float hw = static_cast<float>(
        std::max(std::min((static_cast<double>(area.W()) * step / span - 2.0 * kd) / 2.0, 24.0 * kd), 2.0 * kd));
    // The last multiple of the step within the range keeps its line but gets no label, as the
    // x-axis title ends at that side. For xMax = 4.5 and step 1 the limit is just under 4, so 3 is
    // labelled and 4 is not; the small offset absorbs rounding.
    const double lastLabelled = std::floor(xMax / step) * step - step * 1e-6;
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    IRECT last;
    for (double v : ticks.values)
    {
        float x = 0.f;
        if (!Pixel(mapping.X(v), x))
            continue;
        g.DrawLine(grid, x, area.T, x, area.B, nullptr, kGridWidth);
        if (!(v < lastLabelled))
            continue;
        char text[20];
        FormatTickLabel(text, "%.0f", v);
        const IRECT rect(std::max(x - hw, area.L), area.B + 1.f * k, std::min(x + hw, area.R), area.B + 16.f * k);
        if (labelLimit >= 0.f && !(rect.R <= labelLimit))
            continue;
        DrawTickLabel(g, body, text, rect, label, EAlign::Center, avoid, last);
    }
}

void DrawTransferYTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, float d, double e,
                        double minStep, const IText& body)
{
    const float k = Scale(body);
    double n = 2.0;
    // Also sets n, the row count between 2 and 7, which bounds the label height below.
    const AxisTicks ticks = TransferYTicks(range, static_cast<double>(area.H()), static_cast<double>(d), e, minStep,
                                           static_cast<double>(k), &n);
    const double step = ticks.step;
    const PlotMapping mapping{area, 0.0, 1.0, false, range.lo, range.hi};
    const float h = std::max(std::min(area.H() / static_cast<float>(2.0 * n), 8.f * k), 4.f * k);
    // Decimals follow the step so that neighbouring labels differ: 0.05 takes two, 0.5 one, and 1
    // or more none.
    const char* format = step < 0.1 ? "%.2f" : step < 1.0 ? "%.1f" : "%.0f";
    const IColor grid = ThemePalette.grid;
    const IColor label = ThemePalette.secondaryText;
    IRECT last;
    for (double v : ticks.values)
    {
        float y = 0.f;
        if (!Pixel(mapping.Y(v), y))
            continue;
        g.DrawLine(grid, area.L, y, area.R, y, nullptr, kGridWidth);
        char text[20];
        FormatTickLabel(text, format, v);
        DrawTickLabel(g, body, text, IRECT(r.L + 2.f * k, y - h, area.L - 4.f * k, y + h), label, EAlign::Far, IRECT(),
                      last);
    }
}

void StrokeCurve(IGraphics& g, const IRECT& area, const std::vector<PlotPoint>& path, const IColor& colour,
                 float width)
{
    if (path.empty())
        return;
    // The clip region stays in force for later drawing until the call without arguments at the end
    // resets it, so nothing may return between the two.
    g.PathClipRegion(area);
    g.PathClear();
    for (const PlotPoint& p : path)
    {
        // A point marked move starts a new subpath, so separate pieces of a curve are stroked
        // together without a line joining them.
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
    const float k = Scale(body);
    const float gap = (title.L - 3.f * k) - (yTitle.R + 3.f * k);
    // Titles that meet or overlap make the gap negative; the block is then zero wide and the
    // toggle rectangles have no width. With a gap of 120 at k = 1 the block takes 96, each toggle
    // 24, and 12 is left free on either side.
    const float block = std::min(std::max(gap, 0.f), 96.f * k);
    const float w = block / 4.f;
    const float left = std::max((gap - block) / 2.f, 0.f) + yTitle.R + 3.f * k;
    // Both preamp plots size their digits by the longer of their titles, so the toggles match.
    const float digitSize =
        FitTitleFontSize(body, g, "PREAMP NON-LIN", title, ThemePalette.text, 1.15f * body.mSize).mSize;
    const std::array<IColor, 4> colours = StageColours();
    static constexpr const char* kDigits[4] = {"1", "2", "3", "4"};
    for (int s = 0; s < 4; ++s)
    {
        const IRECT rect(left + s * w, r.T + 3.f * k, left + (s + 1) * w, area.T - 2.f * k);
        rects[static_cast<std::size_t>(s)] = rect;
        const bool on = shown[static_cast<std::size_t>(s)];
        const IColor colour = on ? colours[static_cast<std::size_t>(s)] : IColor(ThemePalette.idleStageSwatch);
        // Half the swatch's thickness: a shown stage gets a bar 3.5 units thick, a hidden one a
        // line of 1.5 in the idle colour.
        const float t = (on ? 1.75f : 0.75f) * k;
        g.FillRect(colour, IRECT(rect.L + 1.f * k, r.T + 11.f * k - t, rect.L + 8.f * k, r.T + 11.f * k + t));
        const IText digit = body.WithFGColor(colour).WithSize(digitSize).WithAlign(EAlign::Near);
        g.DrawText(digit, kDigits[s], IRECT(rect.L + 10.f * k, r.T + 3.f * k, rect.R, area.T - 2.f * k));
    }
}

// The result points into datasets, so it is valid only while that array lives and the entry stays
// in place.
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
        // Both ends are inclusive and a NaN x fails the test; Add itself ignores y values that are
        // not finite. Only points count, so a segment crossing the edge of the range adds nothing
        // for its crossing.
        if (reference->x[i] >= xMin && reference->x[i] <= xMax)
            extent.Add(reference->y[i]);
    }
}

// Index 0 is stage 1, the order in which DrawStageCurveToggles numbers its digits.
std::array<IColor, 4> StageColours()
{
    return {ThemePalette.preampStage1, ThemePalette.preampStage2, ThemePalette.preampStage3,
            ThemePalette.preampStage4};
}

} // namespace plot_frame
