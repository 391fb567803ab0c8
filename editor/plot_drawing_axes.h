#pragma once
// The numbers behind the plots, apart from any drawing: value ranges with their rounding rules, tick
// positions, the mapping from values to pixels and the thinned or clipped point lists of the curves.

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "editor/reference_dataset.h"
#include "platform/graphics/irect.h"

// No axis gets more ticks than this: a range stretched by an absurd value (a reference point at 1e12 dB)
// gets a coarser step instead of billions of grid lines.
inline constexpr int kMaxPlotTicks = 100;

// Magnitudes below this show as its level (-240 dB).
inline constexpr double kMagnitudeFloor = 1e-12;

// 1, 2 or 5 times a power of ten, at most raw (raw itself when it is +infinity; 1 when it is not positive).
double NiceTickStep(double raw);

// 20 log10(max(m, 1e-12)); NaN stays NaN so that callers can skip it.
double MagnitudeDb(double magnitude);

// The smallest and largest of the finite values added.
struct ValueExtent
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    void Add(double v);
    bool Empty() const { return !(lo <= hi); }
};

struct AxisRange
{
    double lo = 0.0;
    double hi = 0.0;
};

// The decibel axis of the preamp response plot: outward to tens, at least 20 dB; -10..10 without data.
AxisRange PreampDbRange(const ValueExtent& extent);
// The decibel axis of the other two response plots: outward to tens plus 10 dB each way, at least 20 dB.
// False without data.
bool ResponseDbRange(const ValueExtent& extent, AxisRange& range);
// The output axis of the transfer plots: a flat curve widened, then 6 % added each way. Without data the
// preamp plot shows -1..1 before the padding (withDefault); the power-amp plot shows nothing (false).
bool TransferRange(const ValueExtent& extent, bool withDefault, AxisRange& range);

// Ticks from the first multiple of step at or above lo up to hi, at most maxTicks (and kMaxPlotTicks) of
// them; the step is raised through NiceTickStep when the range would need more. No ticks for a step or
// range that is not finite or a step that is not positive. Ranges wider than a double can span are
// counted in steps, so they get ticks too.
struct AxisTicks
{
    std::vector<double> values;
    double step = 0.0;
};
AxisTicks MakeTicks(double lo, double hi, double step, int maxTicks = kMaxPlotTicks);

// The ten-decibel ticks of a response plot's axis. The widest range real responses give (the -240 dB floor
// up to +50 dB) has 31 of them; a range that would need more (a reference dataset far out) is ticked as an
// output axis is, a few rows of the area's height (areaHeight, scale k) a step, so that its grid and labels
// stay readable.
inline constexpr int kMaxDecibelTicks = 31;
AxisTicks DecibelTicks(const AxisRange& range, double areaHeight, double k);

// The output axis of a transfer plot: rows per tick d, smallest raw step e, smallest step minStep, over an
// area areaHeight high at scale k. rows is the row count n the labels are sized by.
AxisTicks TransferYTicks(const AxisRange& range, double areaHeight, double d, double e, double minStep, double k,
                         double* rows = nullptr);

// The plot area and its two axes. A logarithmic x axis runs from xLo (> 0) to xHi.
struct PlotMapping
{
    IRECT area;
    double xLo = 0.0;
    double xHi = 1.0;
    bool logX = false;
    double yLo = 0.0;
    double yHi = 1.0;

    double X(double x) const;
    double Y(double y) const;
};

// A point of a curve's path in window coordinates; move starts the path.
struct PlotPoint
{
    float x = 0.f;
    float y = 0.f;
    bool move = false;

    bool operator==(const PlotPoint&) const = default;
};

// A response curve (frequency, linear magnitude) from 20 Hz to fMax, consecutive points in one pixel
// column thinned to the first. Points that are not finite, or map to no finite pixel, are left out.
std::vector<PlotPoint> FrequencyCurvePath(std::span<const double> frequencies, std::span<const double> magnitudes,
                                          const PlotMapping& mapping);

// The grid points [first, last] of a transfer curve that take part in the range xLo..xHi: from one before
// the first input >= xLo to one after the last input <= xHi. first > last when none does.
struct GridSpan
{
    std::size_t first = 1;
    std::size_t last = 0;
};
GridSpan TransferGridSpan(std::span<const double> inputs, double xLo, double xHi);

// A transfer curve clipped to xLo..xHi by interpolation along its segments, one point per pixel column.
std::vector<PlotPoint> TransferCurvePath(std::span<const double> inputs, std::span<const double> outputs,
                                         const PlotMapping& mapping);

// A reference dataset's valid segments inside the x range. Consecutive points in one pixel column are thinned
// to at most four: the first, the highest and the lowest in the order they came, and the last (a run of
// three or more drawn upright at the first one's x), so a dataset of a million points costs a few points a
// column and still shows every peak.
std::vector<PlotPoint> ReferencePath(const ReferenceDataset& dataset, const PlotMapping& mapping);
