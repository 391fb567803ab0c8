#include "editor/plot_drawing_axes.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixel coordinates far outside any window are as good as infinite: the path would be clipped there
// anyway, and a float that overflowed would poison the stroke.
constexpr double kPixelLimit = 1e30;

bool ToPixel(double v, float& out)
{
    if (!(std::fabs(v) < kPixelLimit))
        return false;
    out = static_cast<float>(v);
    return true;
}

bool FinitePoint(const PlotMapping& mapping, double x, double y, PlotPoint& p)
{
    return ToPixel(mapping.X(x), p.x) && ToPixel(mapping.Y(y), p.y);
}

// The pixel column of a point, kept as a double so that no coordinate is ever converted to an integer.
double Column(const PlotPoint& p)
{
    return std::floor(static_cast<double>(p.x));
}

} // namespace

namespace
{
// 10^e, exact for |e| <= 22 (every such power is a double, and 1/10^n rounds once), so the steps do not
// hang on the last bit of the C library's pow.
double PowerOfTen(int e)
{
    if (e < -22 || e > 22)
        return std::pow(10.0, e);
    double p = 1.0;
    for (int i = 0; i < (e < 0 ? -e : e); ++i)
        p *= 10.0;
    return e < 0 ? 1.0 / p : p;
}

// The largest power of ten not above raw (raw finite and positive); a log10 that is one off at a power of
// ten is corrected.
double PowerOfTenAtOrBelow(double raw)
{
    const double logarithm = std::floor(std::log10(raw));
    if (!std::isfinite(logarithm))
        return std::pow(10.0, logarithm);
    int e = static_cast<int>(logarithm);
    double p = PowerOfTen(e);
    if (p > raw)
        p = PowerOfTen(--e);
    else if (PowerOfTen(e + 1) <= raw)
        p = PowerOfTen(++e);
    return p;
}
} // namespace

double NiceTickStep(double raw)
{
    if (!(raw > 0.0))
        return 1.0;
    if (std::isinf(raw))
        return raw;
    const double p = PowerOfTenAtOrBelow(raw);
    if (!(p > 0.0) || !std::isfinite(p))
        return raw;
    const double ratio = raw / p;
    if (ratio >= 5.0)
        return 5.0 * p;
    if (ratio >= 2.0)
        return 2.0 * p;
    return p;
}

double MagnitudeDb(double magnitude)
{
    if (std::isnan(magnitude))
        return magnitude;
    return 20.0 * std::log10(std::max(magnitude, kMagnitudeFloor));
}

void ValueExtent::Add(double v)
{
    if (!std::isfinite(v))
        return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

AxisRange PreampDbRange(const ValueExtent& extent)
{
    AxisRange r{-1.0, 1.0};
    if (!extent.Empty())
        r = {extent.lo, extent.hi};
    r.lo = std::floor(r.lo / 10.0) * 10.0;
    r.hi = std::ceil(r.hi / 10.0) * 10.0;
    if (r.hi - r.lo < 20.0)
    {
        // Relative to the values' size, so that a level near 1e17 dB, where adding 10 changes nothing,
        // still gets a span to map.
        const double w = std::max(10.0, 1e-6 * std::max(std::fabs(r.lo), std::fabs(r.hi)));
        r.lo -= w;
        r.hi += w;
    }
    // A span too wide for a double has no usable mapping: show what no data shows.
    if (!std::isfinite(r.hi - r.lo))
        r = {-10.0, 10.0};
    return r;
}

bool ResponseDbRange(const ValueExtent& extent, AxisRange& range)
{
    if (extent.Empty())
        return false;
    AxisRange r{std::floor(extent.lo / 10.0) * 10.0 - 10.0, std::ceil(extent.hi / 10.0) * 10.0 + 10.0};
    if (r.hi - r.lo < 20.0)
        r.hi = r.lo + std::max(20.0, 2e-6 * std::fabs(r.lo));
    if (!std::isfinite(r.hi - r.lo) || !(r.hi > r.lo))
        return false;
    range = r;
    return true;
}

bool TransferRange(const ValueExtent& extent, bool withDefault, AxisRange& range)
{
    const auto pad = [](AxisRange r) {
        if (r.hi - r.lo < 1e-9)
        {
            // Widened relative to the values' size: a flat curve at 1e20 would swallow a widening by 1
            // and leave a span of zero to divide by.
            const double w = std::max(1.0, 1e-6 * std::max(std::fabs(r.lo), std::fabs(r.hi)));
            r.lo -= w;
            r.hi += w;
        }
        const double span = r.hi - r.lo;
        r.lo -= 0.06 * span;
        r.hi += 0.06 * span;
        return r;
    };
    const auto usable = [](const AxisRange& r) { return std::isfinite(r.hi - r.lo) && r.hi > r.lo; };

    if (!extent.Empty())
    {
        const AxisRange r = pad({extent.lo, extent.hi});
        if (usable(r))
        {
            range = r;
            return true;
        }
    }
    if (!withDefault)
        return false;
    range = pad({-1.0, 1.0});
    return true;
}

AxisTicks MakeTicks(double lo, double hi, double step)
{
    AxisTicks ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(step > 0.0))
        return ticks;
    double start = std::ceil(lo / step) * step;
    // Each raise at least doubles the step, so a few dozen rounds cover any finite range.
    for (int round = 0; round < 2100; ++round)
    {
        start = std::ceil(lo / step) * step;
        const double count = std::floor((hi - start) / step) + 1.0;
        if (std::isfinite(start) && !(count > kMaxPlotTicks))
            break;
        // Powers of ten computed in floating point can put a ratio of exactly 5 just below it; a raise that
        // would not grow the step doubles it instead.
        const double raised = NiceTickStep(step * 2.5);
        step = raised > step ? raised : step * 2.0;
        if (!std::isfinite(step))
            return ticks;
    }
    ticks.step = step;
    for (int i = 0; i < kMaxPlotTicks; ++i)
    {
        const double v = start + i * step;
        // A step too small for the values' size would repeat a tick: the list ends there.
        if (!(v <= hi) || (!ticks.values.empty() && !(v > ticks.values.back())))
            break;
        ticks.values.push_back(v);
    }
    return ticks;
}

double PlotMapping::X(double x) const
{
    const double w = static_cast<double>(area.W());
    if (logX)
        return area.L + std::log(x / xLo) / std::log(xHi / xLo) * w;
    return area.L + (x - xLo) / (xHi - xLo) * w;
}

double PlotMapping::Y(double y) const
{
    return area.B - (y - yLo) / (yHi - yLo) * static_cast<double>(area.H());
}

std::vector<PlotPoint> FrequencyCurvePath(std::span<const double> frequencies, std::span<const double> magnitudes,
                                          const PlotMapping& mapping)
{
    std::vector<PlotPoint> path;
    const std::size_t count = std::min(frequencies.size(), magnitudes.size());
    bool marked = false;
    double marker = 0.0;
    const auto add = [&](const PlotPoint& p) {
        const double column = Column(p);
        if (!marked)
        {
            path.push_back({p.x, p.y, true});
        }
        else if (column != marker)
        {
            path.push_back({p.x, p.y, false});
        }
        else
        {
            return;
        }
        marked = true;
        marker = column;
    };
    for (std::size_t i = 1; i < count; ++i)
    {
        if (!(frequencies[i - 1] >= mapping.xLo && frequencies[i] <= mapping.xHi))
            continue;
        PlotPoint a, b;
        if (!FinitePoint(mapping, frequencies[i - 1], MagnitudeDb(magnitudes[i - 1]), a) ||
            !FinitePoint(mapping, frequencies[i], MagnitudeDb(magnitudes[i]), b))
            continue;
        add(a);
        // The end point only ever continues the path.
        if (Column(b) != marker)
        {
            path.push_back({b.x, b.y, false});
            marker = Column(b);
        }
    }
    return path;
}

namespace {

// The first input >= xLo and the last input <= xHi; n for either when there is none.
struct InsideBounds
{
    std::size_t first;
    std::size_t last;
};

InsideBounds FindInside(std::span<const double> inputs, double xLo, double xHi)
{
    const std::size_t n = inputs.size();
    InsideBounds bounds{n, n};
    for (std::size_t i = 0; i < n; ++i)
    {
        if (inputs[i] >= xLo)
        {
            bounds.first = i;
            break;
        }
    }
    for (std::size_t i = n; i-- > 0;)
    {
        if (inputs[i] <= xHi)
        {
            bounds.last = i;
            break;
        }
    }
    return bounds;
}

} // namespace

GridSpan TransferGridSpan(std::span<const double> inputs, double xLo, double xHi)
{
    const std::size_t n = inputs.size();
    const InsideBounds inside = FindInside(inputs, xLo, xHi);
    if (inside.first == n || inside.last == n)
        return {};
    GridSpan span;
    span.first = inside.first > 0 ? inside.first - 1 : 0;
    span.last = std::min(inside.last + 1, n - 1);
    return span;
}

std::vector<PlotPoint> TransferCurvePath(std::span<const double> inputs, std::span<const double> outputs,
                                         const PlotMapping& mapping)
{
    std::vector<PlotPoint> path;
    const std::size_t n = std::min(inputs.size(), outputs.size());
    if (n < 2)
        return path;
    const InsideBounds inside = FindInside(inputs.first(n), mapping.xLo, mapping.xHi);
    if (inside.first == n || inside.last == n)
        return path;
    // Segment j joins grid points j and j + 1.
    const std::size_t firstSegment = inside.first > 0 ? inside.first - 1 : 0;
    const std::size_t lastSegment = std::min(inside.last, n - 2);
    double marker = 0.0;
    for (std::size_t j = firstSegment; j <= lastSegment; ++j)
    {
        const double u0 = inputs[j], u1 = inputs[j + 1];
        const double y0 = outputs[j], y1 = outputs[j + 1];
        const double a = std::max(mapping.xLo, u0);
        const double b = std::min(mapping.xHi, u1);
        if (!(a < b) || !std::isfinite(y0) || !std::isfinite(y1))
            continue;
        const double ya = y0 + (y1 - y0) * (a - u0) / (u1 - u0);
        const double yb = y0 + (y1 - y0) * (b - u0) / (u1 - u0);
        PlotPoint pa, pb;
        if (!FinitePoint(mapping, a, ya, pa) || !FinitePoint(mapping, b, yb, pb))
            continue;
        if (path.empty())
        {
            path.push_back({pa.x, pa.y, true});
            marker = Column(pa);
        }
        if (Column(pb) != marker)
        {
            path.push_back({pb.x, pb.y, false});
            marker = Column(pb);
        }
    }
    return path;
}

std::vector<PlotPoint> ReferencePath(const ReferenceDataset& dataset, const PlotMapping& mapping)
{
    std::vector<PlotPoint> path;
    const std::size_t n = std::min(dataset.x.size(), dataset.y.size());
    if (n < 2 || mapping.area.W() <= 0.f || mapping.area.H() <= 0.f || !(mapping.xLo < mapping.xHi) ||
        !(mapping.yLo < mapping.yHi))
        return path;
    for (std::size_t i = 1; i < n; ++i)
    {
        const double x0 = dataset.x[i - 1], x1 = dataset.x[i];
        const double y0 = dataset.y[i - 1], y1 = dataset.y[i];
        if (!(x0 < x1))
            continue;
        if (mapping.logX && (x0 <= 0.0 || x1 <= 0.0))
            continue;
        if (!std::isfinite(y0) || !std::isfinite(y1))
            continue;
        if (x1 < mapping.xLo || x0 > mapping.xHi)
            continue;
        const double a = std::max(mapping.xLo, x0);
        const double b = std::min(mapping.xHi, x1);
        if (!(a < b))
            continue;
        const double ya = y0 + (y1 - y0) * (a - x0) / (x1 - x0);
        const double yb = y0 + (y1 - y0) * (b - x0) / (x1 - x0);
        PlotPoint pa, pb;
        if (!FinitePoint(mapping, a, ya, pa) || !FinitePoint(mapping, b, yb, pb))
            continue;
        if (path.empty())
            path.push_back({pa.x, pa.y, true});
        path.push_back({pb.x, pb.y, false});
    }
    return path;
}
