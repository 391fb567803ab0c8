#include "editor/plot_drawing_axes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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

// Half of hi - lo: finite for any two finite ends, where the span itself may pass the largest double.
double HalfSpan(double lo, double hi)
{
    return 0.5 * hi - 0.5 * lo;
}

// Where v lies between lo and hi (0 at lo, 1 at hi), also when v - lo or hi - lo is too large for a double.
double Fraction(double v, double lo, double hi)
{
    const double offset = v - lo;
    const double span = hi - lo;
    if (std::isfinite(offset) && std::isfinite(span))
        return offset / span;
    return (0.5 * v - 0.5 * lo) / HalfSpan(lo, hi);
}

// An end of a range moved past the largest double stays at it: the range still maps every value inside.
double Saturated(double v)
{
    return std::clamp(v, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

} // namespace

namespace
{
// 10^e, exact for |e| <= 22 (every such power is a double, and 1/10^n rounds once) and correctly rounded
// beyond, so the steps do not hang on the last bit of the C library's pow (which differs between systems
// out at 1e307).
double PowerOfTen(int e)
{
    if (e > 308)
        return std::numeric_limits<double>::infinity();
    if (e < -323)
        return 0.0;
    if (e < -22 || e > 22)
    {
        char text[8];
        const auto written = std::to_chars(text, text + sizeof text, e);
        std::string literal = "1e";
        literal.append(text, written.ptr);
        double p = 0.0;
        std::from_chars(literal.data(), literal.data() + literal.size(), p);
        return p;
    }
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
    r.lo = Saturated(std::floor(r.lo / 10.0) * 10.0);
    r.hi = Saturated(std::ceil(r.hi / 10.0) * 10.0);
    if (r.hi - r.lo < 20.0)
    {
        // Relative to the values' size, so that a level near 1e17 dB, where adding 10 changes nothing,
        // still gets a span to map.
        const double w = std::max(10.0, 1e-6 * std::max(std::fabs(r.lo), std::fabs(r.hi)));
        r.lo = Saturated(r.lo - w);
        r.hi = Saturated(r.hi + w);
    }
    return r;
}

bool ResponseDbRange(const ValueExtent& extent, AxisRange& range)
{
    if (extent.Empty())
        return false;
    AxisRange r{Saturated(std::floor(extent.lo / 10.0) * 10.0 - 10.0),
                Saturated(std::ceil(extent.hi / 10.0) * 10.0 + 10.0)};
    if (r.hi - r.lo < 20.0)
        r.hi = Saturated(r.lo + std::max(20.0, 2e-6 * std::fabs(r.lo)));
    if (!(r.hi > r.lo))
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
        // 6 % of the span, taken from its half so that values near the end of the double's scale give a
        // margin too; the ends saturate there.
        const double margin = 0.12 * HalfSpan(r.lo, r.hi);
        r.lo = Saturated(r.lo - margin);
        r.hi = Saturated(r.hi + margin);
        return r;
    };
    const auto usable = [](const AxisRange& r) { return std::isfinite(r.lo) && std::isfinite(r.hi) && r.hi > r.lo; };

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

AxisTicks MakeTicks(double lo, double hi, double step, int maxTicks)
{
    AxisTicks ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(step > 0.0))
        return ticks;
    maxTicks = std::clamp(maxTicks, 1, kMaxPlotTicks);
    // Ticks are counted in steps (first and last multiple of step), so a range wider than a double can
    // hold is counted without overflow.
    double first = std::ceil(lo / step);
    // Each raise at least doubles the step, so a few dozen rounds cover any finite range.
    for (int round = 0; round < 2100; ++round)
    {
        first = std::ceil(lo / step);
        const double count = std::floor(hi / step) - first + 1.0;
        if (std::isfinite(first) && std::isfinite(count) && !(count > maxTicks))
            break;
        // Powers of ten computed in floating point can put a ratio of exactly 5 just below it; a raise that
        // would not grow the step doubles it instead.
        const double raised = NiceTickStep(step * 2.5);
        step = raised > step ? raised : step * 2.0;
        if (!std::isfinite(step))
            return ticks;
    }
    ticks.step = step;
    for (int i = 0; i < maxTicks; ++i)
    {
        // A multiple of the step, so that the tick at zero is zero and not the rounding left of a sum.
        const double v = (first + i) * step;
        // A step too small for the values' size would repeat a tick: the list ends there.
        if (!(v <= hi) || (!ticks.values.empty() && !(v > ticks.values.back())))
            break;
        ticks.values.push_back(v);
    }
    return ticks;
}

namespace
{
// The output-axis rule: n rows of d pixels (2..7), a nice step of at least e over n rows.
double OutputRows(double areaHeight, double d, double k)
{
    return std::clamp(std::trunc(areaHeight / (d * k)), 2.0, 7.0);
}

double OutputStep(const AxisRange& range, double rows, double e)
{
    // Half the span over half the rows: the same quotient, without the span's overflow.
    return NiceTickStep(std::max(e, HalfSpan(range.lo, range.hi) / (0.5 * rows)));
}
} // namespace

AxisTicks DecibelTicks(const AxisRange& range, double areaHeight, double k)
{
    AxisTicks ticks = MakeTicks(std::ceil(range.lo / 10.0) * 10.0, range.hi, 10.0, kMaxDecibelTicks);
    if (ticks.step == 10.0 || ticks.values.empty())
        return ticks;
    const double rows = OutputRows(areaHeight, 22.0, k);
    return MakeTicks(range.lo, range.hi, std::max(10.0, OutputStep(range, rows, 10.0)));
}

AxisTicks TransferYTicks(const AxisRange& range, double areaHeight, double d, double e, double minStep, double k,
                         double* rows)
{
    const double n = OutputRows(areaHeight, d, k);
    if (rows != nullptr)
        *rows = n;
    return MakeTicks(range.lo, range.hi, std::max(OutputStep(range, n, e), minStep));
}

double PlotMapping::X(double x) const
{
    const double w = static_cast<double>(area.W());
    if (logX)
        return area.L + std::log(x / xLo) / std::log(xHi / xLo) * w;
    return area.L + Fraction(x, xLo, xHi) * w;
}

double PlotMapping::Y(double y) const
{
    return area.B - Fraction(y, yLo, yHi) * static_cast<double>(area.H());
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

namespace
{
// Collects a path's points a pixel column at a time: of consecutive points in one column it keeps the
// first, the highest and the lowest (in the order they came) and the last. The stroke then still runs
// through the column's whole extent and joins its neighbours where the full path would, within a pixel.
// Points arrive as data x (inside the x range) and pixel y; a point well inside the current column is
// recognised by its data x alone, so a dense dataset costs no logarithm per point.
class ColumnThinner
{
public:
    ColumnThinner(std::vector<PlotPoint>& path, const PlotMapping& mapping) : path(path), mapping(mapping) {}

    void Add(double x, float y, bool move)
    {
        if (count > 0 && x > innerLo && x < innerHi)
        {
            Extend(x, y);
            return;
        }
        float px = 0.f;
        if (!ToPixel(mapping.X(x), px))
            return;
        const double column = std::floor(static_cast<double>(px));
        if (count > 0 && column == runColumn)
        {
            Extend(x, y);
            return;
        }
        Flush();
        runColumn = column;
        // Data x a thousandth of a pixel inside the column's edges: whatever lies between maps into it.
        innerLo = DataX(column + 0.001);
        innerHi = DataX(column + 0.999);
        first = {px, y, move};
        topY = bottomY = lastY = y;
        lastX = x;
        topIndex = bottomIndex = 0;
        count = 1;
    }

    void Flush()
    {
        if (count == 0)
            return;
        path.push_back(first);
        if (count > 2)
        {
            // The extremes strictly inside the run, in their order. A run of three or more points is drawn
            // upright at its first point's x: the stroke's miter joins then meet the reversals head-on (and
            // bevel them) instead of growing spikes out of the narrow angles a sub-pixel zigzag would make.
            const std::size_t end = count - 1;
            const bool topInside = topIndex != 0 && topIndex != end;
            const bool bottomInside = bottomIndex != 0 && bottomIndex != end;
            const auto upright = [&](float y) { path.push_back({first.x, y, false}); };
            if (topInside && bottomInside && bottomIndex < topIndex)
            {
                upright(bottomY);
                upright(topY);
            }
            else
            {
                if (topInside)
                    upright(topY);
                if (bottomInside)
                    upright(bottomY);
            }
            upright(lastY);
        }
        else if (count == 2)
        {
            float px = first.x;
            ToPixel(mapping.X(lastX), px);
            path.push_back({px, lastY, false});
        }
        count = 0;
    }

private:
    void Extend(double x, float y)
    {
        const bool higher = y < topY;
        const bool lower = y > bottomY;
        topIndex = higher ? count : topIndex;
        topY = higher ? y : topY;
        bottomIndex = lower ? count : bottomIndex;
        bottomY = lower ? y : bottomY;
        lastX = x;
        lastY = y;
        ++count;
    }

    // The data x at pixel position px (the inverse of the mapping's X); NaN, which no x lies inside, where
    // it is not finite.
    double DataX(double px) const
    {
        const double t = (px - static_cast<double>(mapping.area.L)) / static_cast<double>(mapping.area.W());
        const double x = mapping.logX ? mapping.xLo * std::exp(t * std::log(mapping.xHi / mapping.xLo))
                                      : mapping.xLo + t * (mapping.xHi - mapping.xLo);
        return std::isfinite(x) ? x : std::numeric_limits<double>::quiet_NaN();
    }

    std::vector<PlotPoint>& path;
    const PlotMapping& mapping;
    double runColumn = 0.0;
    double innerLo = 0.0, innerHi = 0.0;
    PlotPoint first;
    float topY = 0.f, bottomY = 0.f, lastY = 0.f;
    double lastX = 0.0;
    std::size_t topIndex = 0, bottomIndex = 0;
    std::size_t count = 0;
};

// The value at x along the segment from (x0, y0) to (x1, y1): exact at both ends and without overflow for
// values of opposite sign near the end of the double's scale.
double Interpolate(double x0, double y0, double x1, double y1, double x)
{
    if (x == x0)
        return y0;
    if (x == x1)
        return y1;
    return std::lerp(y0, y1, (x - x0) / (x1 - x0));
}
} // namespace

std::vector<PlotPoint> ReferencePath(const ReferenceDataset& dataset, const PlotMapping& mapping)
{
    std::vector<PlotPoint> path;
    const std::size_t n = std::min(dataset.x.size(), dataset.y.size());
    if (n < 2 || mapping.area.W() <= 0.f || mapping.area.H() <= 0.f || !(mapping.xLo < mapping.xHi) ||
        !(mapping.yLo < mapping.yHi) || !std::isfinite(mapping.xLo) || !std::isfinite(mapping.xHi) ||
        (mapping.logX && !(mapping.xLo > 0.0)))
        return path;
    ColumnThinner thinner(path, mapping);
    bool started = false;
    // The pixel y of the last segment's unclipped end, which the next segment starts from: each y is
    // mapped once.
    std::size_t mappedIndex = std::numeric_limits<std::size_t>::max();
    float mappedY = 0.f;
    bool mappedFinite = false;
    // The y mapping of the common case inline, in the same operations as PlotMapping::Y.
    const double ySpan = mapping.yHi - mapping.yLo;
    const double bottom = static_cast<double>(mapping.area.B);
    const double height = static_cast<double>(mapping.area.H());
    const bool plainSpan = std::isfinite(ySpan);
    for (std::size_t i = 1; i < n; ++i)
    {
        const double x0 = dataset.x[i - 1], x1 = dataset.x[i];
        const double y0 = dataset.y[i - 1], y1 = dataset.y[i];
        // A dense dataset is mostly this: the last segment ended unclipped and drawn at this segment's
        // start, which now runs to a point still inside the x range. It continues the path to that point.
        if (plainSpan && started && mappedIndex == i - 1 && mappedFinite && x0 < x1 && x1 <= mapping.xHi &&
            std::isfinite(y1))
        {
            const double offset = y1 - mapping.yLo;
            float yb = 0.f;
            if (std::isfinite(offset) && ToPixel(bottom - offset / ySpan * height, yb))
            {
                thinner.Add(x1, yb, false);
                mappedIndex = i;
                mappedY = yb;
                continue;
            }
        }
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
        // Inside the x range every x maps to a finite pixel; only y can leave the usable coordinates.
        float ya = 0.f, yb = 0.f;
        bool aFinite = false;
        if (a == x0 && mappedIndex == i - 1)
        {
            ya = mappedY;
            aFinite = mappedFinite;
        }
        else
        {
            aFinite = ToPixel(mapping.Y(Interpolate(x0, y0, x1, y1, a)), ya);
        }
        const bool bFinite = ToPixel(mapping.Y(Interpolate(x0, y0, x1, y1, b)), yb);
        mappedIndex = b == x1 ? i : std::numeric_limits<std::size_t>::max();
        mappedY = yb;
        mappedFinite = bFinite;
        if (!aFinite || !bFinite)
            continue;
        if (!started)
        {
            thinner.Add(a, ya, true);
            started = true;
        }
        thinner.Add(b, yb, false);
    }
    thinner.Flush();
    return path;
}
