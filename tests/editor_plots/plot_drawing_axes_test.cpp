/*
 * Checks the arithmetic behind the plots without drawing: value extents become axis ranges, ranges
 * become ticks, and a PlotMapping turns data into pixel points. Extent feeds the range functions,
 * whose AxisRange goes on to the tick functions or into a mapping, and the path functions return
 * PlotPoints whose move flag starts a new piece of line. Flat, huge and non-finite inputs recur
 * because a zero span, a small addend lost to rounding or an overflowing difference would
 * otherwise end up in pixel coordinates. The tests share nothing but constants, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "editor/plot_drawing_axes.h"

namespace {

// NaN is unequal even to itself, so the tests below look at isfinite, point counts or a false
// return instead of comparing results with this value.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Adds the values one at a time and passes NaN and infinity on unfiltered, which lets a test show
// that such values count as no data further down the chain.
ValueExtent Extent(std::initializer_list<double> values)
{
    ValueExtent e;
    for (double v : values)
        e.Add(v);
    return e;
}

// Rounding goes down, so an axis may get more ticks than asked for. The rows 1, 2, 5 and 10 must
// come back unchanged: a step that already is a nice number may not drop to the next lower one.
// 0.05 and 1e-6 check the same where the power of ten has no exact binary form.
TEST(NiceTickStep, RoundsDownToOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case
    {
        double raw, step;
    };
    const Case cases[] = {{1.0, 1.0},     {1.9, 1.0},    {2.0, 2.0},   {4.99, 2.0},  {5.0, 5.0},
                          {9.99, 5.0},    {10.0, 10.0},  {0.034, 0.02}, {0.05, 0.05}, {0.7, 0.5},
                          {123.0, 100.0}, {250.0, 200.0}, {7e12, 5e12}, {1e-6, 1e-6}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NiceTickStep(c.raw), c.step) << c.raw;
}

// Both rules first round outward to tens: -3..9 becomes -10..10. The response axis then gains 10
// dB each way, giving -20..20, while the preamp axis stays as it is unless it came out too narrow.
TEST(PlotRanges, DecibelAxesRoundOutwardByTheirRules)
{
    struct Case
    {
        double lo, hi;
        double preampLo, preampHi;
        double responseLo, responseHi;
    };
    // The third and last rows show the preamp axis being widened: 0..0 becomes -10..10, and 12..14
    // rounds to 10..20 and then opens to 0..30. There both rules agree, while in the other rows
    // the response axis is 10 dB wider at each end.
    const Case cases[] = {
        {-3.0, 9.0, -10.0, 10.0, -20.0, 20.0},
        {-30.0, 6.0, -30.0, 10.0, -40.0, 20.0},
        {0.0, 0.0, -10.0, 10.0, -10.0, 10.0},
        {-240.0, 35.5, -240.0, 40.0, -250.0, 50.0},
        {12.0, 14.0, 0.0, 30.0, 0.0, 30.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const AxisRange preamp = PreampDbRange(Extent({c.lo, c.hi}));
        EXPECT_EQ(preamp.lo, c.preampLo);
        EXPECT_EQ(preamp.hi, c.preampHi);
        AxisRange response;
        ASSERT_TRUE(ResponseDbRange(Extent({c.lo, c.hi}), response));
        EXPECT_EQ(response.lo, c.responseLo);
        EXPECT_EQ(response.hi, c.responseHi);
    }
}

// The two functions treat missing data differently: the preamp rule falls back to a default range,
// the response rule returns false and leaves it to the caller not to use the range.
TEST(PlotRanges, WithoutDataThePreampResponseShowsTenDecibelsEachWay)
{
    const AxisRange preamp = PreampDbRange(ValueExtent{});
    EXPECT_EQ(preamp.lo, -10.0);
    EXPECT_EQ(preamp.hi, 10.0);
    AxisRange response{1.0, 2.0};
    EXPECT_FALSE(ResponseDbRange(ValueExtent{}, response));
    // Values that are not finite are no data.
    EXPECT_FALSE(ResponseDbRange(Extent({kNan, std::numeric_limits<double>::infinity()}), response));
}

// The padding is 6 % of the span at each end, so -20..60 with its span of 80 moves out by 4.8 to
// -24.8..64.8. A flat curve is first opened by 1 each way: 5 becomes 4..6, and 6 % of 2 then gives
// 3.88..6.12.
TEST(PlotRanges, TransferAxesPadBySixPercentAndWidenAFlatCurve)
{
    struct Case
    {
        double lo, hi;
        double expectedLo, expectedHi;
    };
    // In the last row the span of 5e-10 is not zero but still counts as flat, so it too is opened
    // by 1 each way before the padding.
    const Case cases[] = {
        {0.0, 100.0, -6.0, 106.0},
        {5.0, 5.0, 3.88, 6.12},
        {-20.0, 60.0, -24.8, 64.8},
        {2.0, 2.0 + 5e-10, 2.0 + 2.5e-10 - 1.12 - 2.5e-10, 3.12 + 5e-10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        AxisRange r;
        ASSERT_TRUE(TransferRange(Extent({c.lo, c.hi}), false, r));
        EXPECT_NEAR(r.lo, c.expectedLo, 1e-9);
        EXPECT_NEAR(r.hi, c.expectedHi, 1e-9);
    }
    AxisRange r;
    // With true an empty extent stands for -1..1, padded to -1.12..1.12; with false the same
    // extent is refused.
    ASSERT_TRUE(TransferRange(ValueExtent{}, true, r));
    EXPECT_NEAR(r.lo, -1.12, 1e-12);
    EXPECT_NEAR(r.hi, 1.12, 1e-12);
    EXPECT_FALSE(TransferRange(ValueExtent{}, false, r));
}

// Doubles near 1e20 lie 16384 apart, so opening a flat curve by 1 would leave both ends equal to v
// and the mapping would divide by a zero span. The widening therefore has to grow with the value.
TEST(PlotRanges, AFlatCurveFarFromZeroStillGetsASpan)
{
    for (double v : {1e20, -1e20, 1e300})
    {
        SCOPED_TRACE(v);
        AxisRange r;
        ASSERT_TRUE(TransferRange(Extent({v, v}), false, r));
        EXPECT_LT(r.lo, v);
        EXPECT_GT(r.hi, v);
        EXPECT_TRUE(std::isfinite(r.hi - r.lo));
        // The widening must also be even on both sides, so that the flat curve lands in the middle
        // of the 100 px area.
        const PlotMapping mapping{IRECT(0, 0, 100, 100), -1.0, 1.0, false, r.lo, r.hi};
        EXPECT_NEAR(mapping.Y(v), 50.0, 1e-6);
    }
}

// Near 1e17 doubles are 16 apart and near 1e300 far more, so rounding to tens and adding 10 dB
// cannot be relied on to separate the ends.
TEST(PlotRanges, AFlatDecibelLevelFarFromZeroStillGetsASpan)
{
    for (double v : {1e17, -1e17, 1e300})
    {
        SCOPED_TRACE(v);
        const AxisRange preamp = PreampDbRange(Extent({v}));
        EXPECT_LT(preamp.lo, v);
        EXPECT_GT(preamp.hi, v);
        AxisRange response;
        ASSERT_TRUE(ResponseDbRange(Extent({v}), response));
        // The lower response end may coincide with v; the upper one must lie above it, which is
        // enough for a span that is not zero.
        EXPECT_LE(response.lo, v);
        EXPECT_GT(response.hi, v);
        const PlotMapping mapping{IRECT(0, 0, 100, 100), 20.0, 20000.0, true, response.lo, response.hi};
        EXPECT_TRUE(std::isfinite(mapping.Y(v)));
    }
}

TEST(PlotRanges, HugeFiniteValuesKeepTheirRangeAndAFewTicks)
{
    // Values at +-v (the span 2v passes the largest double for v = 1e308). The range rules stand: the
    // decibel axes round outward to tens (which changes nothing at this size), the transfer axes add 6 %
    // each way. Over an area 100 px high (4 rows of 22 px, 5 of 18 px) the ticks are those of an output
    // axis: 2v / 4 or 2.24v / 4 and 2.24v / 5 rounded down to 1, 2 or 5 times a power of ten.
    struct Case
    {
        double v;
        double dbStep;
        std::vector<double> dbTicks; // in units of v
        double transferStep;
        std::size_t transferTicks;
        double powerAmpStep;
        std::size_t powerAmpTicks;
    };
    const Case cases[] = {
        {1e308, 5e307, {-1.0, -0.5, 0.0, 0.5, 1.0}, 5e307, 5, 2e307, 11},
        {1e300, 5e299, {-1.0, -0.5, 0.0, 0.5, 1.0}, 5e299, 5, 2e299, 11},
    };
    // The tolerance is relative because an absolute one means nothing at 1e308. An infinite or NaN
    // first argument makes the comparison false, so an overflow fails here.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v);
        // The extent holds two finite ends whose difference is infinite for v = 1e308. Code that
        // forms hi - lo directly would lose the range, the step and the mapping at once.
        const ValueExtent huge = Extent({-c.v, c.v});
        const AxisRange preamp = PreampDbRange(huge);
        EXPECT_TRUE(near(preamp.lo, -c.v)) << preamp.lo;
        EXPECT_TRUE(near(preamp.hi, c.v)) << preamp.hi;
        AxisRange response;
        ASSERT_TRUE(ResponseDbRange(huge, response));
        EXPECT_TRUE(near(response.lo, -c.v)) << response.lo;
        EXPECT_TRUE(near(response.hi, c.v)) << response.hi;
        AxisRange transfer;
        ASSERT_TRUE(TransferRange(huge, false, transfer));
        EXPECT_TRUE(near(transfer.lo, -1.12 * c.v)) << transfer.lo;
        EXPECT_TRUE(near(transfer.hi, 1.12 * c.v)) << transfer.hi;

        for (const AxisRange& db : {preamp, response})
        {
            const AxisTicks ticks = DecibelTicks(db, 100.0, 1.0);
            EXPECT_TRUE(near(ticks.step, c.dbStep)) << ticks.step;
            ASSERT_EQ(ticks.values.size(), c.dbTicks.size());
            for (std::size_t i = 0; i < ticks.values.size(); ++i)
                EXPECT_NEAR(ticks.values[i] / c.v, c.dbTicks[i], 1e-12);
            // The relative check above would accept a residue of up to 1e296 for v = 1e308, which
            // would be labelled as a number of its own. The middle tick therefore has to be
            // exactly zero.
            EXPECT_EQ(ticks.values[2], 0.0);
        }
        // 100 / 22 gives 4 whole rows and 2.24v / 4 = 0.56v, rounded down to 0.5v. Inside
        // -1.12v..1.12v that leaves the five multiples from -v to v.
        const AxisTicks output = TransferYTicks(transfer, 100.0, 22.0, 1e-6, 0.0, 1.0);
        EXPECT_TRUE(near(output.step, c.transferStep)) << output.step;
        EXPECT_EQ(output.values.size(), c.transferTicks);
        // 100 / 18 gives 5 rows and 2.24v / 5 = 0.448v, rounded down to 0.2v. As 1.12 / 0.2 = 5.6,
        // the multiples run from -5 to 5, eleven in all.
        const AxisTicks powerAmp = TransferYTicks(transfer, 100.0, 18.0, 0.01, 0.01, 1.0);
        EXPECT_TRUE(near(powerAmp.step, c.powerAmpStep)) << powerAmp.step;
        EXPECT_EQ(powerAmp.values.size(), c.powerAmpTicks);

        // The values map onto the area: the ends to its edges, zero to its middle.
        const PlotMapping mapping{IRECT(0, 0, 100, 100), -1.0, 1.0, false, preamp.lo, preamp.hi};
        EXPECT_NEAR(mapping.Y(-c.v), 100.0, 1e-9);
        EXPECT_NEAR(mapping.Y(c.v), 0.0, 1e-9);
        EXPECT_NEAR(mapping.Y(0.0), 50.0, 1e-9);
    }
}

TEST(PlotTicks, DecibelAxesKeepTenDecibelStepsUpToTheFloorRange)
{
    // -250..50 dB (the -240 dB floor with the response plots' extra 10 dB) keeps its 31 ticks of 10 dB;
    // -1000..1000 dB would need 201: over 100 px (4 rows) the step becomes 2000 / 4 = 500 dB.
    const AxisTicks floorRange = DecibelTicks({-250.0, 50.0}, 100.0, 1.0);
    EXPECT_EQ(floorRange.step, 10.0);
    EXPECT_EQ(floorRange.values.size(), 31u);
    const AxisTicks wide = DecibelTicks({-1000.0, 1000.0}, 100.0, 1.0);
    EXPECT_EQ(wide.step, 500.0);
    EXPECT_EQ(wide.values, (std::vector<double>{-1000.0, -500.0, 0.0, 500.0, 1000.0}));
}

// Ticks are whole multiples of the step, not steps counted from the lower end. For -24.8..64.8 by
// 20 the first multiple is -20 and the last 60; both ends belong to the range, as -10..10 by 10
// shows.
TEST(PlotTicks, StepFromTheFirstMultipleUpToTheEnd)
{
    struct Case
    {
        double lo, hi, step;
        std::vector<double> ticks;
    };
    // The row 3..4 by 5 has no multiple inside, since 0 lies below and 5 above. The list is then
    // empty, but the step is still reported as it was given.
    const Case cases[] = {
        {-10.0, 10.0, 10.0, {-10.0, 0.0, 10.0}},
        {-24.8, 64.8, 20.0, {-20.0, 0.0, 20.0, 40.0, 60.0}},
        {-1.12, 1.12, 0.5, {-1.0, -0.5, 0.0, 0.5, 1.0}},
        {3.0, 4.0, 5.0, {}},
        {-20.0, 20.0, 5.0, {-20.0, -15.0, -10.0, -5.0, 0.0, 5.0, 10.0, 15.0, 20.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " by " << c.step);
        const AxisTicks ticks = MakeTicks(c.lo, c.hi, c.step);
        EXPECT_EQ(ticks.values, c.ticks);
        EXPECT_EQ(ticks.step, c.step);
    }
}

// MakeTicks may replace the requested step, so callers have to format labels from the returned
// step. Without the cap, the range -20..1e12 by 10 would ask for about 1e11 ticks.
TEST(PlotTicks, AHugeRangeGetsACoarserStepInsteadOfEndlessTicks)
{
    struct Case
    {
        double lo, hi, step;
    };
    // A reference point at 1e12 dB, one at 1e17 dB (where adding 10 no longer changes the value) and a
    // range at the end of the double's scale.
    for (const Case c : {Case{-20.0, 1e12, 10.0}, Case{-20.0, 1e17, 10.0}, Case{-1e300, 1e300, 0.01},
                         Case{1e20 - 1e14, 1e20 + 1e14, 1.0}})
    {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const AxisTicks ticks = MakeTicks(c.lo, c.hi, c.step);
        ASSERT_FALSE(ticks.values.empty());
        EXPECT_LE(ticks.values.size(), static_cast<std::size_t>(kMaxPlotTicks));
        // The step must not become too coarse either. Neighbouring steps of the 1, 2, 5 series
        // differ by a factor of 2.5 at most, so the smallest step that fits the cap still leaves
        // more than a third of the allowed intervals.
        EXPECT_GE((c.hi - c.lo) / ticks.step, kMaxPlotTicks / 3.0);
        for (std::size_t i = 0; i < ticks.values.size(); ++i)
        {
            EXPECT_GE(ticks.values[i], c.lo);
            EXPECT_LE(ticks.values[i], c.hi);
            if (i > 0)
            {
                // Strictly rising values prove that the step is larger than the spacing of doubles
                // at this size; around 1e20 a step of 1 would repeat the same value.
                EXPECT_GT(ticks.values[i], ticks.values[i - 1]);
            }
        }
    }
}

// A step of zero, below zero or NaN, and a range end that is not finite, give an empty list, so a
// drawing loop over it simply does nothing.
TEST(PlotTicks, UnusableInputGivesNoTicks)
{
    EXPECT_TRUE(MakeTicks(0.0, 10.0, 0.0).values.empty());
    EXPECT_TRUE(MakeTicks(0.0, 10.0, -1.0).values.empty());
    EXPECT_TRUE(MakeTicks(0.0, 10.0, kNan).values.empty());
    EXPECT_TRUE(MakeTicks(kNan, 10.0, 1.0).values.empty());
    EXPECT_TRUE(MakeTicks(0.0, std::numeric_limits<double>::infinity(), 1.0).values.empty());
}

// A log axis 20..160 Hz over 100 pixels: 20, 40, 80 and 160 Hz fall on 0, 33.3, 66.7 and 100; 0 dB on a
// -10..10 axis 50 pixels high at y = 25.
const PlotMapping kLogMapping{IRECT(0, 0, 100, 50), 20.0, 160.0, true, -10.0, 10.0};

// Both ends of the axis count as inside, so of six frequencies 10 and 320 Hz drop out and four
// remain. The magnitudes are linear factors: 1 is 0 dB, which puts the points at y = 25.
TEST(FrequencyCurvePath, StartsAtTwentyHertzAndEndsAtTheTopFrequency)
{
    const std::vector<double> f{10, 20, 40, 80, 160, 320};
    const std::vector<double> m{1, 1, 1, 1, 1, 1};
    const std::vector<PlotPoint> path = FrequencyCurvePath(f, m, kLogMapping);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_TRUE(path[0].move);
    EXPECT_FLOAT_EQ(path[0].x, 0.f);
    EXPECT_FLOAT_EQ(path[1].x, 100.f / 3.f);
    EXPECT_FLOAT_EQ(path[2].x, 200.f / 3.f);
    EXPECT_FLOAT_EQ(path[3].x, 100.f);
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_FALSE(path[i].move);
    for (const PlotPoint& p : path)
        EXPECT_FLOAT_EQ(p.y, 25.f);
}

// Thinning matters at high frequencies, where many bins share a column. Below about 127 Hz
// neighbouring bins lie more than a pixel apart on this axis, so some columns stay empty and the
// path has fewer than 301 points.
TEST(FrequencyCurvePath, KeepsOnePointPerPixelColumn)
{
    std::vector<double> f, m;
    for (int i = 0; i <= 8192; ++i)
    {
        // The bin width is 48000 / 16384 Hz, so the last bin lies at 24000 Hz, beyond the end of
        // the axis.
        f.push_back(i * 2.9296875);
        m.push_back(1.0 + 0.5 * std::sin(i * 0.01));
    }
    const PlotMapping mapping{IRECT(10, 0, 310, 100), 20.0, 20000.0, true, -10.0, 10.0};
    const std::vector<PlotPoint> path = FrequencyCurvePath(f, m, mapping);
    ASSERT_GT(path.size(), 100u);
    // An area 300 px wide has 301 columns here, because a point at exactly x = 310 falls into a
    // column of its own.
    EXPECT_LE(path.size(), 301u);
    EXPECT_TRUE(path.front().move);
    for (std::size_t i = 1; i < path.size(); ++i)
    {
        EXPECT_FALSE(path[i].move);
        EXPECT_NE(std::floor(path[i].x), std::floor(path[i - 1].x)) << i;
    }
}

TEST(FrequencyCurvePath, SkipsPointsThatAreNotFinite)
{
    const std::vector<double> f{10, 20, 40, 80, 160};
    const std::vector<double> m{1, 1, kNan, 1, 1};
    const std::vector<PlotPoint> path = FrequencyCurvePath(f, m, kLogMapping);
    // The NaN at 40 Hz splits the curve. 20 Hz would be a piece of a single point, which draws no
    // line, so it is left out and the path starts at 80 Hz.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_TRUE(path[0].move);
    EXPECT_FLOAT_EQ(path[0].x, 200.f / 3.f);
    EXPECT_FLOAT_EQ(path[1].x, 100.f);
    // A magnitude of zero shows at the floor, -240 dB, far below the axis but finite.
    const std::vector<double> zero{1, 0, 0, 0, 1};
    // On this axis -240 dB maps to y = 50 + 230 / 20 x 50 = 625; the logarithm of zero itself
    // would be minus infinity.
    for (const PlotPoint& p : FrequencyCurvePath(f, zero, kLogMapping))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Points outside the input range are not just dropped: the segment from -30 to -10 is cut at -20,
// so the curve reaches the edge of the area instead of starting at x = 25.
TEST(TransferCurvePath, ClipsItsSegmentsToTheInputRange)
{
    const std::vector<double> u{-30, -10, 10, 30};
    const std::vector<double> y{-30, -10, 10, 30};
    const PlotMapping mapping{IRECT(0, 0, 100, 100), -20.0, 20.0, false, -20.0, 20.0};
    const std::vector<PlotPoint> path = TransferCurvePath(u, y, mapping);
    const std::vector<PlotPoint> expected{{0, 100, true}, {25, 75, false}, {75, 25, false}, {100, 0, false}};
    EXPECT_EQ(path, expected);
    // The span takes in the outside points -30 and 30, because the segments that cross the edges
    // need them as end points.
    const GridSpan span = TransferGridSpan(u, -20.0, 20.0);
    EXPECT_EQ(span.first, 0u);
    EXPECT_EQ(span.last, 3u);
}

// The grid step is 80 / 1024 = 0.078125, and -20 is 256 steps from -40. The span reaches one
// further point even when the range ends exactly on the grid.
TEST(TransferCurvePath, GridSpanReachesOnePointBeyondTheRange)
{
    std::vector<double> u;
    for (int k = 0; k <= 1024; ++k)
        u.push_back(-40.0 + 80.0 * k / 1024.0);
    // -20 and 20 fall on grid points 256 and 768.
    const GridSpan span = TransferGridSpan(u, -20.0, 20.0);
    EXPECT_EQ(span.first, 255u);
    EXPECT_EQ(span.last, 769u);
    const GridSpan none = TransferGridSpan(u, 50.0, 60.0);
    // A range beyond the grid is reported by first > last, so a loop from first up to last does
    // not run.
    EXPECT_GT(none.first, none.last);
}

// A segment needs two finite outputs. The NaN spoils the two segments that meet at -10, the
// infinity the one from 10 to 20.
TEST(TransferCurvePath, LeavesOutSegmentsWithoutFiniteOutputs)
{
    const std::vector<double> u{-20, -10, 0, 10, 20};
    const std::vector<double> y{0, kNan, 0, 1e20, std::numeric_limits<double>::infinity()};
    const PlotMapping mapping{IRECT(0, 0, 100, 100), -20.0, 20.0, false, -1.0, 1.0};
    const std::vector<PlotPoint> path = TransferCurvePath(u, y, mapping);
    for (const PlotPoint& p : path)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Only the segment 0..10 has two finite outputs (1e20 maps far off the area but stays finite).
    ASSERT_EQ(path.size(), 2u);
    EXPECT_TRUE(path[0].move);
    EXPECT_FLOAT_EQ(path[0].x, 50.f);
}

// Measured data may hold a single point, unsorted or non-finite values, or x values the axis
// cannot show. What cannot be joined to a neighbour adds no points.
TEST(ReferencePath, DrawsOnlyItsValidSegments)
{
    struct Case
    {
        const char* name;
        ReferenceDataset data;
        bool logX;
        std::size_t points;
    };
    // In the row with a step back in x, three of four points remain; two separate pieces, 20..80
    // and 40..160, would have needed four. In the NaN row, 20 is left alone and drops out, so 80
    // and 160 remain.
    const Case cases[] = {
        {"one point", {{100}, {0}}, true, 0},
        {"increasing", {{20, 40, 80}, {0, 5, 0}}, true, 3},
        {"a step back in x", {{20, 80, 40, 160}, {0, 0, 0, 0}}, true, 3},
        {"zero and negative x on a log axis", {{-5, 0, 40, 80}, {0, 0, 0, 0}}, true, 2},
        {"zero x on a linear axis", {{-5, 0, 40, 80}, {0, 0, 0, 0}}, false, 4},
        {"a NaN value", {{20, 40, 80, 160}, {0, kNan, 0, 0}}, true, 2},
        {"all outside", {{200, 300}, {0, 0}}, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The linear axis starts at -10 so that -5 and 0 lie inside; a log axis has no place for
        // them.
        const PlotMapping mapping{IRECT(0, 0, 100, 50), c.logX ? 20.0 : -10.0, 160.0, c.logX, -10.0, 10.0};
        const std::vector<PlotPoint> path = ReferencePath(c.data, mapping);
        EXPECT_EQ(path.size(), c.points);
        if (!path.empty())
        {
            EXPECT_TRUE(path[0].move);
        }
    }
}

// The interpolation is linear in Hz, not along the log axis. There 20 Hz lies halfway between 10
// and 40 Hz and would give 0 dB at y = 25 instead of -3.33 dB at y = 33.3.
TEST(ReferencePath, IsClippedToTheXRangeByInterpolation)
{
    const ReferenceDataset data{{10, 40}, {-10, 10}};
    const std::vector<PlotPoint> path = ReferencePath(data, kLogMapping);
    ASSERT_EQ(path.size(), 2u);
    // At 20 Hz the segment from (10, -10) to (40, 10) is at -10 + 20 x 10 / 30 dB.
    EXPECT_FLOAT_EQ(path[0].x, 0.f);
    EXPECT_NEAR(path[0].y, 50.0 - (-10.0 + 20.0 / 3.0 + 10.0) / 20.0 * 50.0, 1e-4);
}

TEST(ReferencePath, KeepsEachPixelColumnsHighestAndLowestPoint)
{
    // 100 000 points on a linear axis 0..100 over 100 px: a thousand points a column, with a slow wave and
    // one narrow spike up or down in a few columns. The path keeps at most four points a column, among them
    // the column's highest and lowest pixel of the full path.
    const std::size_t n = 100000;
    ReferenceDataset data;
    data.x.resize(n);
    data.y.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        data.x[i] = 100.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        data.y[i] = 5.0 * std::sin(data.x[i] / 7.0) + 0.3 * std::sin(static_cast<double>(i));
    }
    data.y[12345] = 9.5;
    data.y[56789] = -9.5;
    // Two opposite spikes follow each other in column 77, so that column has to keep both its
    // highest and its lowest point.
    data.y[77777] = 9.0;
    data.y[77778] = -9.0;
    const PlotMapping mapping{IRECT(0, 0, 100, 50), 0.0, 100.0, false, -10.0, 10.0};
    const std::vector<PlotPoint> path = ReferencePath(data, mapping);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path[0].move);
    // The first and last points of the data survive the thinning, so the curve still spans the
    // whole axis.
    EXPECT_FLOAT_EQ(path.front().x, 0.f);
    EXPECT_FLOAT_EQ(path.back().x, 100.f);
    EXPECT_LE(path.size(), 4u * 101u);

    struct Extremes
    {
        // Pixel y grows downwards, so top is the smallest y. The start values lie far outside the
        // area, and a column without points would keep them.
        float top = 1e9f, bottom = -1e9f;
        int count = 0;
    };
    const auto columnOf = [](float x) { return static_cast<int>(std::floor(x)); };
    // The 101st column holds just the last point, at x = 100; with 100 entries it would be written
    // out of bounds.
    std::vector<Extremes> full(101), thinned(101);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(mapping.X(data.x[i]));
        const float y = static_cast<float>(mapping.Y(data.y[i]));
        Extremes& e = full[static_cast<std::size_t>(columnOf(x))];
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
    }
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_FALSE(path[i].move);
            // The extremes have to come in their order along x, or the line would run backwards
            // within a column.
            EXPECT_GE(path[i].x, path[i - 1].x);
        }
        Extremes& e = thinned[static_cast<std::size_t>(columnOf(path[i].x))];
        e.top = std::min(e.top, path[i].y);
        e.bottom = std::max(e.bottom, path[i].y);
        ++e.count;
    }
    for (std::size_t c = 0; c < full.size(); ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_LE(thinned[c].count, 4);
        EXPECT_FLOAT_EQ(thinned[c].top, full[c].top);
        EXPECT_FLOAT_EQ(thinned[c].bottom, full[c].bottom);
    }
    // The spikes are among them: 9.5 at y = 1.25, -9.5 at y = 48.75.
    EXPECT_FLOAT_EQ(thinned[static_cast<std::size_t>(columnOf(static_cast<float>(mapping.X(data.x[12345]))))].top,
                    1.25f);
    EXPECT_FLOAT_EQ(
        thinned[static_cast<std::size_t>(columnOf(static_cast<float>(mapping.X(data.x[56789]))))].bottom, 48.75f);
}

// The difference of the two values, 2e308, exceeds the largest double, so y0 + (y1 - y0) x t would
// be infinite. At x = 5, halfway, the result has to be 0, which is y = 25.
TEST(ReferencePath, ASpanOfOppositeHugeValuesStillDraws)
{
    // A segment from -1e308 to 1e308 crosses the middle of the area: its interpolation must not overflow.
    const ReferenceDataset data{{0.0, 10.0}, {-1e308, 1e308}};
    const PlotMapping mapping{IRECT(0, 0, 100, 50), 5.0, 10.0, false, -1.12e308, 1.12e308};
    const std::vector<PlotPoint> path = ReferencePath(data, mapping);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_NEAR(path[0].y, 25.f, 1e-3);
    EXPECT_NEAR(path[1].y, 25.f - 25.f / 1.12f, 1e-3);
}

} // namespace
