// The frequency plots at host rates of 40 kHz and below, where the top of the axis is half the rate: the
// response bin there is the filters' zero and must not set the decibel range.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "design/design_defaults.h"
#include "plot_test_support.h"

namespace {

const IRECT kPlot(700.f, 100.f, 1380.f, 400.f);
// The plot area of kPlot: (L + 35, T + 25, R - 10, B - 17).

IText Body()
{
    return IText(14.f, IColor(255, 0, 0, 0), "MonoFont_Large", EAlign::Near, EVAlign::Middle);
}

// 8193 bins of a 16384-point spectrum at rate: flat at levelDb with one peak of peakDb at bin 100, the
// bin below half the rate at belowTopDb and a zero (magnitude 0) at half the rate itself.
void FillLowRateResponse(std::vector<double>& f, std::vector<double>& m, double rate, double levelDb, double peakDb,
                         double belowTopDb)
{
    f.resize(8193);
    m.assign(8193, std::pow(10.0, levelDb / 20.0));
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = static_cast<double>(k) * rate / 16384.0;
    m[100] = std::pow(10.0, peakDb / 20.0);
    m[8191] = std::pow(10.0, belowTopDb / 20.0);
    m[8192] = 0.0;
}

} // namespace

TEST(FrequencyPlotsAtLowRates, TheZeroAtHalfTheRateLeavesTheDecibelRangeAlone)
{
    struct Case
    {
        double rate;
        double belowTopDb; // the bin just under half the rate still counts
        std::vector<std::string> preampTicks, responseTicks;
    };
    // Flat at -3 dB with a +9 dB peak: PREAMP LIN shows -10..10, TONE STACK and POWER AMP LIN -20..20
    // (the same as at 48 kHz); a real dip to -45 dB below the top widens both as it would anywhere else.
    const Case cases[] = {
        {32000.0, -3.0, {"10", "0", "-10"}, {"20", "10", "0", "-10", "-20"}},
        {40000.0, -3.0, {"10", "0", "-10"}, {"20", "10", "0", "-10", "-20"}},
        {8000.0, -3.0, {"10", "0", "-10"}, {"20", "10", "0", "-10", "-20"}},
        {32000.0, -45.0, {"10", "0", "-10", "-20", "-30", "-40", "-50"},
         {"20", "10", "0", "-10", "-20", "-30", "-40", "-50", "-60"}},
    };
    LightTheme theme;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.belowTopDb << " dB below the top");
        PlotFixture f;
        f.editor->plotSampleRate = c.rate;
        PlotModel& model = f.editor->plotModel;
        model.sampleRate = c.rate;
        for (std::size_t s = 0; s < 4; ++s)
        {
            FillLowRateResponse(model.preampFreqs[s], model.preampMags[s], c.rate, -3.0, 9.0, c.belowTopDb);
            FillLowRateResponse(model.toneFreqs[s], model.toneMags[s], c.rate, -3.0, 9.0, c.belowTopDb);
        }
        FillLowRateResponse(model.powerAmpFreqs, model.powerAmpMags, c.rate, -3.0, 9.0, c.belowTopDb);
        model.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampLinear))] = true;

        f.Paint([&](IGraphics& g) { f.editor->DrawPreampResponsePlot(g, kPlot, Body()); });
        EXPECT_EQ(YLabels(f), c.preampTicks) << "PREAMP LIN";

        const std::array<const std::vector<double>*, 4> freqs{&model.toneFreqs[0], &model.toneFreqs[1],
                                                              &model.toneFreqs[2], &model.toneFreqs[3]};
        const std::array<const std::vector<double>*, 4> mags{&model.toneMags[0], &model.toneMags[1],
                                                             &model.toneMags[2], &model.toneMags[3]};
        const IColor grey = ThemePalette.greyCurve;
        f.Paint([&](IGraphics& g) {
            f.editor->DrawResponsePlot(g, kPlot, Body(), "TONE STACK", freqs, mags,
                                       {grey, grey, grey, ThemePalette.preampStage1}, 3, nullptr);
        });
        EXPECT_EQ(YLabels(f), c.responseTicks) << "TONE STACK";

        f.Paint([&](IGraphics& g) { f.editor->DrawPowerAmpResponsePlot(g, kPlot, Body()); });
        EXPECT_EQ(YLabels(f), c.responseTicks) << "POWER AMP LIN";
    }
}

// The default design's own responses, computed by the plot model at 32 kHz: the preamp plot's axis ends
// where its curves do, not at the -240 dB floor of a zero.
TEST(FrequencyPlotsAtLowRates, ComputedResponsesAt32kHzKeepAReadableAxis)
{
    LightTheme theme;
    PlotFixture f;
    TubrixGUIControl& e = *f.editor;
    e.plotSampleRate = 32000.0;
    e.plotModel.SetDna(MakeDefaultDesign().dna);
    e.plotModel.SetKnobs(e.effectiveKnobs);
    e.plotModel.sampleRate = 32000.0;
    e.plotModel.ComputePreampResponses();
    ASSERT_TRUE(e.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampLinear))]);
    ASSERT_EQ(e.plotModel.preampFreqs[0].size(), 8193u);
    ASSERT_DOUBLE_EQ(e.plotModel.preampFreqs[0].back(), 16000.0);

    f.Paint([&](IGraphics& g) { e.DrawPreampResponsePlot(g, kPlot, Body()); });
    const std::vector<std::string> labels = YLabels(f);
    ASSERT_FALSE(labels.empty());
    // Ticks are 10 dB apart from the floor of the lowest counted level: a bottom tick at -200 dB or below
    // can only come from the zero at 16 kHz.
    EXPECT_GT(std::stod(labels.back()), -200.0) << "lowest tick " << labels.back();
    EXPECT_LE(labels.size(), 20u);
}
