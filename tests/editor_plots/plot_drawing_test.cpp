/*
 * Paints whole plots through a PlotFixture and checks the recorded drawing calls: lines, texts,
 * paths, fills and clips. A test fills the editor's plotModel, marks a cache as valid where the
 * plot needs it, runs a Draw method inside Paint and then reads the calls back with Of, HasText or
 * YLabels. Expected positions follow from kPlot and its inner area kArea, 635 by 258 units, and
 * expected colours from the palette or fixed values. A last group covers the font fitting for
 * titles, the computation of the power amp transfer curve and the way reference points widen an
 * axis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/plot_drawing.h"
#include "plot_test_support.h"

namespace {

// With the margins below, the inner area is 735..1370 by 125..383.
const IRECT kPlot(700.f, 100.f, 1380.f, 400.f);
// The plot area of kPlot: (L + 35, T + 25, R - 10, B - 17).

IText Body()
{
    return IText(14.f, IColor(255, 0, 0, 0), "MonoFont_Large", EAlign::Near, EVAlign::Middle);
}

// A response of 8193 bins at 48000 Hz whose level runs linearly in dB from lowDb to highDb.
void FillResponse(std::vector<double>& f, std::vector<double>& m, double lowDb, double highDb)
{
    f.resize(8193);
    m.resize(8193);
    for (std::size_t k = 0; k < f.size(); ++k)
    {
        f[k] = static_cast<double>(k) * 2.9296875;
        const double db = lowDb + (highDb - lowDb) * static_cast<double>(k) / 8192.0;
        m[k] = std::pow(10.0, db / 20.0);
    }
}

// Vouches for data a test wrote straight into plotModel. Without the flag the preamp response
// draws nothing; the power amp response plot is drawn in these tests without it.
void MarkValid(TubrixGUIControl& editor, PlotId plot)
{
    editor.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(plot))] = true;
}

// Picks the vertical grid lines by colour and by equal x ends, in drawing order. The palette is
// read at this moment, so it must still be the one the plot was painted with.
std::vector<float> GridLineXs(const PlotFixture& f)
{
    std::vector<float> xs;
    for (const Call& c : f.Of(Op::Line))
    {
        if (c.color == IColor(ThemePalette.grid) && c.x1 == c.x2)
            xs.push_back(c.x1);
    }
    return xs;
}

// Keeps the order of the candidates, so one comparison states both which labels are shown and
// which are missing.
std::vector<std::string> Present(const PlotFixture& f, const std::vector<std::string>& candidates)
{
    std::vector<std::string> out;
    for (const std::string& s : candidates)
    {
        if (f.HasText(s))
            out.push_back(s);
    }
    return out;
}

// The ticks are 20, 50, 100, 200, 500, 1k, 2k, 5k and 10k, as far as they lie below fMax. At 32000
// Hz fMax is 16000 and the nine remain; at 16000 Hz it is 8000 and the 10k tick drops out.
TEST(FrequencyPlots, TicksStopBelowTheTopFrequency)
{
    struct Case
    {
        double rate;
        std::size_t ticks;
    };
    // fMax = min(rate / 2, 20000): the 20 kHz tick never shows, 10 kHz is the last one down to a rate
    // of 20001 x 2.
    const Case cases[] = {{96000.0, 9}, {44100.0, 9}, {48000.0, 9}, {32000.0, 9}, {16000.0, 8}};
    LightTheme theme;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        PlotFixture f;
        f.editor->plotSampleRate = c.rate;
        FillResponse(f.editor->plotModel.powerAmpFreqs, f.editor->plotModel.powerAmpMags, -3.0, 9.0);
        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, kPlot, Body()); });
        const std::vector<float> xs = GridLineXs(f);
        ASSERT_EQ(xs.size(), c.ticks);
        // The axis starts at 20 Hz, so the first tick sits on the left edge of the area.
        EXPECT_FLOAT_EQ(xs.front(), kArea.L);
        const double fMax = std::min(c.rate / 2.0, 20000.0);
        // On the log axis the last tick lies at log(f / 20) / log(fMax / 20) of the width. For 10
        // kHz and fMax = 20000 that is log 500 / log 1000 = 0.8997, so x is about 1306.3.
        EXPECT_NEAR(xs.back(), kArea.L + std::log((c.ticks == 9 ? 10000.0 : 5000.0) / 20.0) / std::log(fMax / 20.0) * kArea.W(),
                    0.01);
        EXPECT_FALSE(f.HasText("20k"));
        EXPECT_TRUE(f.HasText("POWER AMP LIN"));
        EXPECT_TRUE(f.HasText("FREQUENCY [Hz]"));
        EXPECT_TRUE(f.HasText("MAGNITUDE [dB]"));
        // Tick labels stay left of the x-axis title.
        const float titleLeft = f.recorder.TextCalls("FREQUENCY [Hz]").front().text.box.L;
        for (const Call& t : f.Of(Op::Text))
        {
            // A text box that begins below the area is either a tick label or the title, so the
            // title is the one text to exclude.
            if (t.text.box.T > kArea.B && t.text.text != "FREQUENCY [Hz]")
            {
                EXPECT_LE(t.text.box.R, titleLeft + 0.01f) << t.text.text;
            }
        }
        EXPECT_TRUE(f.HasText("1k"));
    }
}

// The same data give different axes by plot: -3..9 dB rounds to -10..10 for the preamp, while the
// tone stack gets 10 dB more at each end.
TEST(FrequencyPlots, DecibelAxesFollowTheirRangeRules)
{
    struct Case
    {
        double lowDb, highDb;
        std::vector<std::string> preampTicks, toneTicks;
    };
    const Case cases[] = {
        {-3.0, 9.0, {"10", "0", "-10"}, {"20", "10", "0", "-10", "-20"}},
        {-30.0, 6.0, {"10", "0", "-10", "-20", "-30"}, {"20", "10", "0", "-10", "-20", "-30", "-40"}},
    };
    LightTheme theme;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lowDb << ".." << c.highDb);
        PlotFixture f;
        PlotModel& model = f.editor->plotModel;
        // Every response bin from 0 Hz: the range only counts 20 Hz to 20 kHz, so the curve's ends
        // must sit there.
        for (std::size_t s = 0; s < 4; ++s)
        {
            // The response is flat at lowDb, and bin 100, at about 293 Hz, alone is raised to
            // highDb. Both extremes are then exact and lie inside the plotted range, which a slope
            // over all bins would not give.
            FillResponse(model.preampFreqs[s], model.preampMags[s], c.lowDb, c.lowDb);
            model.preampMags[s][100] = std::pow(10.0, c.highDb / 20.0);
            FillResponse(model.toneFreqs[s], model.toneMags[s], c.lowDb, c.lowDb);
            model.toneMags[s][100] = std::pow(10.0, c.highDb / 20.0);
        }
        // The tone stack needs no such mark below, as its curves are handed to DrawResponsePlot
        // directly.
        MarkValid(*f.editor, PlotId::PreampLinear);
        f.Paint([&](IGraphics& g) { f.editor->DrawPreampResponsePlot(g, kPlot, Body()); });
        EXPECT_EQ(YLabels(f), c.preampTicks);

        const std::array<const std::vector<double>*, 4> freqs{&model.toneFreqs[0], &model.toneFreqs[1],
                                                              &model.toneFreqs[2], &model.toneFreqs[3]};
        const std::array<const std::vector<double>*, 4> mags{&model.toneMags[0], &model.toneMags[1],
                                                             &model.toneMags[2], &model.toneMags[3]};
        const IColor grey = ThemePalette.greyCurve;
        f.Paint([&](IGraphics& g) {
            f.editor->DrawResponsePlot(g, kPlot, Body(), "TONE STACK", freqs, mags,
                                       {grey, grey, grey, ThemePalette.preampStage1}, 3, nullptr);
        });
        // The five or seven labels match exactly, so the calls of the second Paint stand alone and
        // the preamp labels are gone.
        EXPECT_EQ(YLabels(f), c.toneTicks);
    }
}

// The selected stage has to be drawn last so that its wider line lies on top of the others.
// Switching a stage off removes its stroke but not its toggle, which stays in place to switch it
// on again.
TEST(FrequencyPlots, PreampStagesDrawInTheirColoursWithTheSelectedStageLastAndWidest)
{
    LightTheme theme;
    PlotFixture f;
    PlotModel& model = f.editor->plotModel;
    // Shifting the stages by 1 dB each keeps the curves apart.
    for (std::size_t s = 0; s < 4; ++s)
        FillResponse(model.preampFreqs[s], model.preampMags[s], -6.0 + s, 6.0 + s);
    MarkValid(*f.editor, PlotId::PreampLinear);
    // Stages count from 0, so this selects the third one. The drawing order is (2 + 1) % 4 = 3,
    // then 0, 1 and 2; index 1 is switched off and skipped.
    f.editor->selectedStage = 2;
    f.editor->preampLinStageCurves = {true, false, true, true};
    f.Paint([&](IGraphics& g) { f.editor->DrawPreampResponsePlot(g, kPlot, Body()); });

    const std::vector<Call> strokes = f.Of(Op::StrokePath);
    ASSERT_EQ(strokes.size(), 3u);
    // Order selected + 1, + 2, + 3, selected: stages 4, 1 (2 is off), then 3.
    EXPECT_EQ(strokes[0].color, Rgb(0x89688A));
    EXPECT_EQ(strokes[1].color, Rgb(0x68829D));
    EXPECT_EQ(strokes[2].color, Rgb(0x688365));
    EXPECT_FLOAT_EQ(strokes[0].thickness, 1.9f);
    EXPECT_FLOAT_EQ(strokes[2].thickness, 3.8f);
    for (const Call& c : strokes)
    {
        // Curves are clipped to the plot area and thinned to one point per pixel column.
        EXPECT_EQ(c.clip, kArea);
        // The area is 635 units wide, so about 8000 bins may leave at most 637 path commands.
        EXPECT_LE(c.path.size(), static_cast<std::size_t>(kArea.W()) + 2);
    }

    // The toggles: stage 2's swatch is idle and thin.
    EXPECT_TRUE(f.editor->hitRects.stageCurveTogglesShown);
    const auto& toggles = f.editor->hitRects.stageCurveToggleRects[EditorHitRects::kPreampLinToggles];
    for (const IRECT& t : toggles)
    {
        // The toggles lie in the title strip above the area, from y = 103 to 123, and therefore
        // cannot overlap the curves.
        EXPECT_FLOAT_EQ(t.T, kPlot.T + 3.f);
        EXPECT_FLOAT_EQ(t.B, kArea.T - 2.f);
        EXPECT_GT(t.W(), 0.f);
    }
    const std::vector<Call> fills = f.Of(Op::FillRect);
    // The swatch is found by its left and right edges, not by its colour, so that the colour can
    // be checked afterwards. The assertion below must come before the iterator is used.
    const auto swatch = std::find_if(fills.begin(), fills.end(), [&](const Call& c) {
        return c.rect.L == toggles[1].L + 1.f && c.rect.R == toggles[1].L + 8.f;
    });
    ASSERT_NE(swatch, fills.end());
    EXPECT_EQ(swatch->color, Rgb(0xADADAD));
    EXPECT_FLOAT_EQ(swatch->rect.T, kPlot.T + 11.f - 0.75f);
}

// The cases must leave no trace at all, not even a background, so the fill rectangles are counted
// as well as the texts.
TEST(FrequencyPlots, NothingIsDrawnInATinyRectangleOrWithoutCurves)
{
    LightTheme theme;
    PlotFixture f;
    FillResponse(f.editor->plotModel.powerAmpFreqs, f.editor->plotModel.powerAmpMags, 0.0, 1.0);
    // One rectangle is 19 units wide, the other 19 high. The margins take 35 + 10 across and 25 +
    // 17 down, so the inner area would have a negative size.
    for (const IRECT& r : {IRECT(10, 10, 29, 300), IRECT(10, 10, 300, 29)})
    {
        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, r, Body()); });
        EXPECT_TRUE(f.Of(Op::FillRect).empty());
        EXPECT_TRUE(f.Of(Op::Text).empty());
    }
    // An uncomputed preamp response and a rate of 40 Hz leave the plot empty.
    f.Paint([&](IGraphics& g) { f.editor->DrawPreampResponsePlot(g, kPlot, Body()); });
    EXPECT_TRUE(f.Of(Op::FillRect).empty());
    // At 40 Hz fMax = min(20, 20000) equals the lower end of the axis, and log(fMax / 20) = 0
    // would be the divisor of the x positions. The curve data are present, so the rate alone keeps
    // the plot empty.
    f.editor->plotSampleRate = 40.0;
    f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, kPlot, Body()); });
    EXPECT_TRUE(f.Of(Op::FillRect).empty());
}

// Imported reference data may hold any finite number, and a point inside the frequency range
// stretches the dB axis up to it. With steps of 10 dB, 1e12 would mean about 1e11 grid lines and
// the paint would not end in reasonable time.
TEST(FrequencyPlots, AnAbsurdReferencePointFinishesWithFewTicksAndFiniteCoordinates)
{
    LightTheme theme;
    for (double y : {1e12, 1e17, 1e300})
    {
        SCOPED_TRACE(y);
        PlotFixture f;
        FillResponse(f.editor->plotModel.powerAmpFreqs, f.editor->plotModel.powerAmpMags, 0.0, 1.0);
        // The middle point at 1 kHz carries the huge value between two at 0 dB, so the path has to
        // rise to it and come back.
        f.editor->referenceDatasets[PlotIndex(PlotId::PowerAmpLinear)] = {{100.0, 1000.0, 5000.0}, {0.0, y, 0.0}};
        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, kPlot, Body()); });
        std::size_t horizontal = 0;
        for (const Call& c : f.Of(Op::Line))
        {
            EXPECT_TRUE(AllFinite(c));
            if (c.y1 == c.y2)
                ++horizontal;
        }
        // Horizontal lines are the ticks of the dB axis, so their number is bounded by the same
        // cap as the tick list.
        EXPECT_LE(horizontal, static_cast<std::size_t>(kMaxPlotTicks));
        for (const Call& c : f.Of(Op::StrokePath))
            EXPECT_TRUE(AllFinite(c));
    }
}

// The range from -v to v has a span beyond the largest double for v = 1e308. Range, step, labels
// and path must therefore all work without forming that difference.
TEST(FrequencyPlots, AReferenceOfHugeValuesShowsWithTheCurvesAndReadableTicks)
{
    // 258 rows make 7 output-axis rows: 2v / 7 rounds down to 2e307 or 2e299, eleven ticks from -v to v,
    // each labelled in full (not cut off at the label's buffer).
    struct Case
    {
        double v;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {1e308, {"1e+308", "8e+307", "6e+307", "4e+307", "2e+307", "0", "-2e+307", "-4e+307", "-6e+307", "-8e+307",
                 "-1e+308"}},
        {1e300, {"1e+300", "8e+299", "6e+299", "4e+299", "2e+299", "0", "-2e+299", "-4e+299", "-6e+299", "-8e+299",
                 "-1e+300"}},
    };
    LightTheme theme;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v);
        PlotFixture f;
        PlotModel& model = f.editor->plotModel;
        for (std::size_t s = 0; s < 4; ++s)
            FillResponse(model.preampFreqs[s], model.preampMags[s], -3.0, 6.0);
        MarkValid(*f.editor, PlotId::PreampLinear);
        // The three points swing from v to -v and back, so both segments cross the whole height
        // and have to be mapped without overflow.
        f.editor->referenceDatasets[PlotIndex(PlotId::PreampLinear)] = {{100.0, 1000.0, 5000.0}, {c.v, -c.v, c.v}};
        f.Paint([&](IGraphics& g) { f.editor->DrawPreampResponsePlot(g, kPlot, Body()); });
        EXPECT_EQ(YLabels(f), c.labels);
        std::size_t horizontal = 0;
        for (const Call& l : f.Of(Op::Line))
        {
            if (l.y1 == l.y2)
                ++horizontal;
        }
        // A grid line without a label would mean that a label had been dropped or that a tick had
        // been drawn twice.
        EXPECT_EQ(horizontal, c.labels.size());
        // The four stage curves and the reference.
        const std::vector<Call> strokes = f.Of(Op::StrokePath);
        // The reference is drawn after the four curves and so lies on top of them. At this scale
        // the curves with their few dB collapse onto the zero line in the middle of the area.
        ASSERT_EQ(strokes.size(), 5u);
        EXPECT_EQ(strokes.back().color, IColor(255, 188, 103, 18));
        // The reference runs from the top edge through the bottom edge and back.
        float top = 1e9f, bottom = -1e9f;
        for (const PathCommand& p : strokes.back().path)
        {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        // The end values map exactly to the edges, as the 10 dB of extra room disappear in
        // rounding at this size.
        EXPECT_NEAR(top, kArea.T, 0.01f);
        EXPECT_NEAR(bottom, kArea.B, 0.01f);
    }
}

// The cache is valid but no stage is shown, so the plot keeps its axes and titles instead of
// staying empty as it does for data not yet computed.
TEST(TransferPlots, PreampTransferWithoutCurvesShowsTheDefaultRange)
{
    LightTheme theme;
    PlotFixture f;
    MarkValid(*f.editor, PlotId::PreampNonLinear);
    f.editor->preampNonLinStageCurves = {false, false, false, false};
    f.Paint([&](IGraphics& g) { f.editor->DrawPreampTransferPlot(g, kPlot, Body()); });
    EXPECT_TRUE(f.Of(Op::StrokePath).empty());
    EXPECT_TRUE(f.HasText("PREAMP NON-LIN"));
    EXPECT_TRUE(f.HasText("OUTPUT [V]"));
    // -1.12..1.12 over 258 rows: 7 steps wanted, 0.32 each, so a step of 0.2 from -1.0 to 1.0.
    EXPECT_EQ(YLabels(f), (std::vector<std::string>{"1.0", "0.8", "0.6", "0.4", "0.2", "0.0", "-0.2", "-0.4",
                                                    "-0.6", "-0.8", "-1.0"}));
    // The input axis -20..20 over 635 pixels: 14 steps wanted, a step of 2; the last labels would reach
    // under the x-axis title and are left out, the tick at 20 never has one.
    EXPECT_EQ(GridLineXs(f).size(), 21u);
    EXPECT_EQ(Present(f, {"-20", "0", "12", "14", "16", "18", "20"}),
              (std::vector<std::string>{"-20", "0", "12", "14"}));

    // A shown reference dataset alone then sets the range.
    f.editor->referenceDatasets[PlotIndex(PlotId::PreampNonLinear)] = {{-10.0, 10.0}, {0.0, 100.0}};
    // The reference 0..100 pads to -6..106. A span of 112 over 7 steps is 16 each, rounded down to
    // 10, so 100 is a tick and gets its label. The default range plays no part once there is data.
    f.Paint([&](IGraphics& g) { f.editor->DrawPreampTransferPlot(g, kPlot, Body()); });
    EXPECT_TRUE(f.HasText("100"));
    const std::vector<Call> strokes = f.Of(Op::StrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].color, IColor(255, 188, 103, 18));
    EXPECT_FLOAT_EQ(strokes[0].thickness, 4.5f);
}

// A constant output has no span of its own, so the range has to be opened around it. The levels
// cover the plain case at 0, one where adding 1 is lost to rounding, and one near the end of the
// number range on the negative side.
TEST(TransferPlots, AFlatPowerAmpCurveFarFromZeroDrawsWithFiniteCoordinates)
{
    LightTheme theme;
    for (double level : {0.0, 1e20, -1e300})
    {
        SCOPED_TRACE(level);
        PlotFixture f;
        PlotModel& model = f.editor->plotModel;
        // The x axis takes its ends from this range, so it has to match the grid written in the
        // loop below.
        model.powerAmpTransferRange = {-450.0, 450.0};
        for (std::size_t k = 0; k < kTransferPoints; ++k)
        {
            model.powerAmpTransferX[k] = -450.0 + 900.0 * static_cast<double>(k) / 1024.0;
            model.powerAmpTransferY[k] = level;
        }
        MarkValid(*f.editor, PlotId::PowerAmpNonLinear);
        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpTransferPlot(g, kPlot, Body()); });
        const std::vector<Call> strokes = f.Of(Op::StrokePath);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].color, IColor(ThemePalette.greyCurve));
        EXPECT_FLOAT_EQ(strokes[0].thickness, 2.2f);
        EXPECT_TRUE(AllFinite(strokes[0]));
        // The flat curve lies across the middle of the area.
        EXPECT_NEAR(strokes[0].path[0].y, kArea.MH(), 0.01f);
        // The grid is checked too, since its positions come from the same range and would be
        // non-finite with a zero span even if the curve were not.
        for (const Call& c : f.Of(Op::Line))
            EXPECT_TRUE(AllFinite(c));
        // The factor 2 allows a full set of ticks for each of the two axes.
        EXPECT_LE(f.Of(Op::Line).size(), static_cast<std::size_t>(2 * kMaxPlotTicks));
        // The x-axis title comes last.
        EXPECT_EQ(f.Of(Op::Text).back().text.text, "Input [V]");
    }
}

// NaN outputs must neither reach the path nor spoil the range. The finite outputs span just under
// 40 V, so 6 % adds about 2.4 V each way and leaves the ticks at -20 and 20 inside the axis.
TEST(TransferPlots, PowerAmpCurveWithNanOutputsSkipsThem)
{
    LightTheme theme;
    PlotFixture f;
    PlotModel& model = f.editor->plotModel;
    model.powerAmpTransferRange = {-20.0, 20.0};
    for (std::size_t k = 0; k < kTransferPoints; ++k)
    {
        model.powerAmpTransferX[k] = -20.0 + 40.0 * static_cast<double>(k) / 1024.0;
        // A NaN at each multiple of 7 leaves runs of six points between the gaps. The runs are
        // pieces of one path, so there is still a single stroke.
        model.powerAmpTransferY[k] = k % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : model.powerAmpTransferX[k];
    }
    MarkValid(*f.editor, PlotId::PowerAmpNonLinear);
    f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpTransferPlot(g, kPlot, Body()); });
    const std::vector<Call> strokes = f.Of(Op::StrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(AllFinite(strokes[0]));
    // The range is the finite outputs' -20..20 padded by 6 %.
    EXPECT_TRUE(f.HasText("20"));
    EXPECT_TRUE(f.HasText("-20"));
}

// Text can be measured only with a graphics context, so the checks run inside Paint. The size
// starts at the smaller of the wanted size and the height of the rectangle and is multiplied by
// 0.88 until the width fits.
TEST(FitTitleFontSize, ShrinksByTwelvePercentStepsUntilTheTextFits)
{
    PlotFixture f;
    const IText body = Body();
    f.Paint([&](IGraphics& g) {
        const IRECT roomy(0, 0, 1000, 30);
        EXPECT_FLOAT_EQ(FitTitleFontSize(body, g, "PREAMP LIN", roomy, COLOR_BLACK, 14.f).mSize, 14.f);
        // The rectangle's height caps the size.
        EXPECT_FLOAT_EQ(FitTitleFontSize(body, g, "PREAMP LIN", IRECT(0, 0, 1000, 9), COLOR_BLACK, 14.f).mSize, 9.f);
        IRECT box;
        const IRECT narrow(0, 0, 40, 30);
        const IText fitted = FitTitleFontSize(body, g, "PREAMP LIN", narrow, Rgb(0x123456), 14.f);
        EXPECT_EQ(fitted.mFGColor, Rgb(0x123456));
        EXPECT_LE(g.MeasureText(fitted, "PREAMP LIN", box), 40.f);
        // Dividing by 0.88 undoes the last step. That size must still be too wide, which shows
        // that the shrinking stopped at the first size that fits.
        EXPECT_GT(g.MeasureText(fitted.WithSize(fitted.mSize / 0.88f), "PREAMP LIN", box), 40.f);
        // Nothing fits a rectangle one unit wide: the size stops just below 5.
        const float tiny = FitTitleFontSize(body, g, "PREAMP LIN", IRECT(0, 0, 1, 30), COLOR_BLACK, 14.f).mSize;
        // The loop gives up once the size is no longer above 5. From 14 the eighth step gives 5.03
        // and the ninth 4.43, so the result lies between 5 x 0.88 = 4.4 and 5, and the text may
        // still be too wide.
        EXPECT_LE(tiny, 5.f);
        EXPECT_GT(tiny, 5.f * 0.88f);
    });
}

} // namespace

namespace {

// The real computation, in contrast to the tests above that write the curve and its valid flag by
// hand. It copies the effective DNA into the plot model, derives the input range from it and marks
// the cache as valid.
TEST(PowerAmpTransferCurve, TakesTheEditorsEffectiveDnaAndClearsItsDirtyFlag)
{
    PlotFixture f;
    TubrixGUIControl& editor = *f.editor;
    editor.effectiveDna[60] = 0;   // PA gain 0 dB
    editor.effectiveDna[61] = 255; // rails 600 V and -4.5 V
    editor.effectiveDna[62] = 0;
    // Both power amp plots start out dirty, so that the check can tell clearing one flag from
    // clearing both.
    editor.PlotDirty(PlotId::PowerAmpNonLinear) = true;
    editor.PlotDirty(PlotId::PowerAmpLinear) = true;
    ComputePowerAmpTransferCurve(editor);
    EXPECT_FALSE(editor.PlotDirty(PlotId::PowerAmpNonLinear));
    // The linear response was not recomputed here; clearing its flag as well would leave an
    // outdated curve on screen.
    EXPECT_TRUE(editor.PlotDirty(PlotId::PowerAmpLinear));
    // The model keeps the DNA its curve was computed from, taken from the effective values.
    EXPECT_EQ(editor.plotModel.dna, editor.effectiveDna);
    EXPECT_TRUE(editor.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpNonLinear))]);
    EXPECT_DOUBLE_EQ(editor.plotModel.powerAmpTransferRange[1], 900.0);
}

} // namespace

namespace {

// The curve's 0..1 dB rounds to 0..10 and gains 10 dB each way, giving -10..20. In the last row
// the line from 10 Hz to 30 kHz crosses the whole plot at 500 dB, yet the axis stays put, because
// the range looks at the points and not at the segment between them.
TEST(FrequencyPlots, OnlyReferencePointsInsideTheFrequencyRangeWidenTheAxis)
{
    struct Case
    {
        ReferenceDataset reference;
        const char* top;
    };
    // The curve alone, 0..1 dB, gives -10..20 dB; a point at 1 kHz and 60 dB stretches the axis to 70; one
    // at 30 kHz, beyond fMax, or at 10 Hz counts for nothing.
    const Case cases[] = {
        {{{}, {}}, "20"},
        {{{500.0, 1000.0}, {0.0, 60.0}}, "70"},
        {{{10.0, 30000.0}, {500.0, 500.0}}, "20"},
    };
    LightTheme theme;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.top);
        PlotFixture f;
        FillResponse(f.editor->plotModel.powerAmpFreqs, f.editor->plotModel.powerAmpMags, 0.0, 1.0);
        f.editor->referenceDatasets[PlotIndex(PlotId::PowerAmpLinear)] = c.reference;
        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, kPlot, Body()); });
        const std::vector<std::string> labels = YLabels(f);
        ASSERT_FALSE(labels.empty());
        // The labels come from top to bottom, so front is the upper end of the axis and back the
        // lower one, which no reference here moves.
        EXPECT_EQ(labels.front(), c.top);
        EXPECT_EQ(labels.back(), "-10");
    }
}

} // namespace
