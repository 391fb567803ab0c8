// The plot-dataset clipboard text: blocks, names, number format and the reference block.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "decimal_comma_locale.h"
#include "editor/plot_dataset_export.h"

namespace
{
// Fills plot models by hand, exports them as text and compares the result with literal strings, so
// the layout of a block is fixed to the character: a "# " name line, one "x,y" line per point,
// then an empty line. BlockNames gathers the name lines in the order they appear, for checks where
// only the choice of blocks matters. The number test calls the formatting helpers directly
// instead.
std::vector<std::string> BlockNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t p = 0;
    while (p < text.size())
    {
        // On a last line without a line break e is npos; e - p is then still larger than what is
        // left, and substr clips it to the end.
        const std::size_t e = text.find('\n', p);
        const std::string line = text.substr(p, e - p);
        if (line.rfind("# ", 0) == 0)
            names.push_back(line.substr(2));
        // Adding 1 to npos would wrap to 0 and start the loop over for ever, so that case jumps to
        // the end.
        p = e == std::string::npos ? text.size() : e + 1;
    }
    return names;
}
} // namespace

TEST(PlotDatasetExport, NumbersUseTwelveSignificantDigitsInGeneralNotation)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Rounding to twelve digits turns 23999.9999999999 into 24000, with no trailing zeros. The
    // exponent form starts once the number has more than twelve integer digits, or below 0.0001.
    const Case cases[] = {
        {0.0, "0"},
        {1.5, "1.5"},
        {-240.0, "-240"},
        {20.0, "20"},
        {1.0 / 3.0, "0.333333333333"},
        {123456789012345.0, "1.23456789012e+14"},
        {0.00001, "1e-05"},
        {23999.9999999999, "24000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatExportNumber(c.value), c.text) << c.value;
    // Zero has no logarithm and 1e-20 would be -400 dB; both stop at the floor of -240 dB.
    EXPECT_DOUBLE_EQ(ExportMagnitudeDb(0.0), -240.0);
    EXPECT_DOUBLE_EQ(ExportMagnitudeDb(10.0), 20.0);
    EXPECT_DOUBLE_EQ(ExportMagnitudeDb(1e-20), -240.0);

    // A decimal-comma locale changes nothing.
    DecimalCommaLocale locale;
    if (locale.Active())
    {
        EXPECT_EQ(FormatExportNumber(1.5), "1.5");
        EXPECT_EQ(FormatExportNumber(-0.25), "-0.25");
    }
}

TEST(PlotDatasetExport, ToneStackWithAShownReferenceHasFiveBlocks)
{
    PlotModel model;
    for (int c = 0; c < 4; ++c)
    {
        model.toneFreqs[static_cast<std::size_t>(c)] = {10.0, 20.0, 30.0};
        model.toneMags[static_cast<std::size_t>(c)] = {1.0, 0.0}; // shorter: two points
    }
    ReferenceDataset ref;
    ref.x = {1.0, 2.0};
    ref.y = {3.5, -4.0};
    const std::string text = BuildPlotDatasetExport(model, PlotId::ToneStack, {true, true, true, true},
                                                    {true, true, true, true}, ref, true);
    EXPECT_EQ(BlockNames(text), (std::vector<std::string>{"TONE_0", "TONE_100", "TONE_50", "TONE_CURRENT", "REFERENCE"}));
    // A magnitude of 1 is 0 dB and a magnitude of 0 is the floor. The frequency 30 has no
    // magnitude to pair with and is left out.
    const std::string block = "10,0\n20,-240\n\n";
    EXPECT_EQ(text, "# TONE_0\n" + block + "# TONE_100\n" + block + "# TONE_50\n" + block + "# TONE_CURRENT\n" +
                        block + "# REFERENCE\n1,3.5\n2,-4\n\n");
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // Hidden, or shown without points: no reference block.
    EXPECT_EQ(BlockNames(BuildPlotDatasetExport(model, PlotId::ToneStack, {}, {}, ref, false)).size(), 4u);
    // No stage flag is set in this call or the one above, yet the four tone blocks stay: the flags
    // do not filter this plot.
    EXPECT_EQ(BlockNames(BuildPlotDatasetExport(model, PlotId::ToneStack, {}, {}, ReferenceDataset{}, true)).size(),
              4u);
}

TEST(PlotDatasetExport, PreampPlotsExportOnlyTheToggledStagesInOrder)
{
    PlotModel model;
    for (std::size_t s = 0; s < 4; ++s)
    {
        model.preampFreqs[s] = {100.0};
        model.preampMags[s] = {static_cast<double>(s + 1) * 10.0};
    }
    const std::string lin =
        BuildPlotDatasetExport(model, PlotId::PreampLinear, {true, false, true, false}, {}, ReferenceDataset{}, true);
    // 20 log10(10) = 20, 20 log10(30) = 29.5424250944.
    EXPECT_EQ(lin, "# PREAMP_1\n100,20\n\n# PREAMP_3\n100,29.5424250944\n\n");

    // The first flags are all on and the second pick stage 2 alone, so a single block proves that
    // this plot follows the second set.
    const std::string nonLin = BuildPlotDatasetExport(model, PlotId::PreampNonLinear, {true, true, true, true},
                                                      {false, true, false, false}, ReferenceDataset{}, true);
    EXPECT_EQ(BlockNames(nonLin), (std::vector<std::string>{"PREAMP_2"}));
    // A transfer curve never computed still has its 1025 points, all zero.
    std::string expected = "# PREAMP_2\n";
    for (std::size_t i = 0; i < kTransferPoints; ++i)
        expected += "0,0\n";
    EXPECT_EQ(nonLin, expected + "\n");
}

TEST(PlotDatasetExport, PowerAmpBlocksAndAResponseNeverComputed)
{
    PlotModel model;
    // Never computed: the header and the empty line only.
    EXPECT_EQ(BuildPlotDatasetExport(model, PlotId::PowerAmpLinear, {}, {}, ReferenceDataset{}, true),
              "# POWER_AMP_LINEAR\n\n");
    model.powerAmpTransferX[0] = -20.0;
    model.powerAmpTransferY[0] = -0.75;
    const std::string text =
        BuildPlotDatasetExport(model, PlotId::PowerAmpNonLinear, {}, {}, ReferenceDataset{}, true);
    // rfind with position 0 can match only at the very start, which makes this a prefix test; the
    // remaining points need not be spelled out.
    EXPECT_EQ(text.rfind("# POWER_AMP_NONLINEAR\n-20,-0.75\n0,0\n", 0), 0u);
    EXPECT_EQ(BlockNames(text), (std::vector<std::string>{"POWER_AMP_NONLINEAR"}));
}
