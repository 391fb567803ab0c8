/*
 * Checks the data behind the editor's plots: which cached curves a changed DNA byte or knob makes
 * stale, and what the compute methods leave in the model's arrays. Inputs go in through SetDna and
 * SetKnobs, a Compute call fills the curves and raises its flag in cacheValid, and the tests read
 * both straight from the model. Expected numbers come from Decode and ReferenceClip, a second
 * calculation kept apart from the engine. The invalidation tests set their inputs once, raise all
 * the flags by hand and set the inputs again, so only the second call can clear a flag. No
 * PlotModel is shared between tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "editor/plot_model.h"
#include "engine/amp_engine.h"
#include "reference_clipper.h"

namespace {

using Dna = std::array<std::uint8_t, 73>;
using Knobs = std::array<double, 7>;

// Flags in computation order: preamp linear, tone stack, power-amp linear, preamp non-linear, power-amp
// non-linear.
enum Flag
{
    // The enum is unscoped so that its values convert to int by themselves, which the lists of
    // cleared flags and the indexing of cacheValid rely on.
    kPreLin = 0,
    kTone = 1,
    kPwrLin = 2,
    kPreNonLin = 3,
    kPwrNonLin = 4,
};

Dna BuiltInDna()
{
    // The engine lives only for this call. Its bytes are copied into the returned array before it
    // is destroyed, so callers can edit their copy freely.
    const auto engine = std::make_unique<AmpEngine>();
    Dna dna{};
    for (std::size_t i = 0; i < dna.size(); ++i)
        dna[i] = engine->builtInDna[i];
    return dna;
}

double Db(double gain)
{
    // Amplitude ratio to decibels: 1 gives 0 dB and 10 gives 20 dB. A gain of 0 gives minus
    // infinity, which fails a nearness check instead of slipping through.
    return 20.0 * std::log10(gain);
}

TEST(PlotModel, StartsEmptyAtFortyEightKilohertz)
{
    PlotModel model;
    EXPECT_EQ(model.sampleRate, 48000.0);
    for (std::uint8_t b : model.dna)
        EXPECT_EQ(b, 0);
    for (double k : model.knobs)
        EXPECT_EQ(k, 0.0);
    for (bool valid : model.cacheValid)
        EXPECT_FALSE(valid);
    // The input range has a usable default before any computation. ComputePowerAmpTransfer
    // replaces it with one that depends on the rails and the drive.
    EXPECT_EQ(model.powerAmpTransferRange[0], -20.0);
    EXPECT_EQ(model.powerAmpTransferRange[1], 20.0);
    EXPECT_TRUE(model.powerAmpFreqs.empty());
    EXPECT_EQ(model.preampTransferX[1024], 0.0);
    EXPECT_EQ(model.powerAmpTransferY[512], 0.0);
}

TEST(PlotModel, CacheIndexKeepsTheComputationOrder)
{
    // The tests below index cacheValid with the Flag values, so they mean something only as long
    // as this mapping holds.
    EXPECT_EQ(PlotCacheIndex(PlotId::PreampLinear), kPreLin);
    EXPECT_EQ(PlotCacheIndex(PlotId::ToneStack), kTone);
    EXPECT_EQ(PlotCacheIndex(PlotId::PowerAmpLinear), kPwrLin);
    EXPECT_EQ(PlotCacheIndex(PlotId::PreampNonLinear), kPreNonLin);
    EXPECT_EQ(PlotCacheIndex(PlotId::PowerAmpNonLinear), kPwrNonLin);
}

TEST(PlotModel, ChangedDnaBytesClearTheFlagsOfThePlotsTheyFeed)
{
    struct Case
    {
        int index;
        std::initializer_list<int> cleared;
    };
    // Bytes 0 to 43 are four preamp stages of 11 bytes each, so 14 is offset 3 of the second stage
    // and behaves like byte 3. Offset 10 of a stage (bytes 10 and 43) feeds no plot. Bytes 44 to
    // 59 belong to the tone stack and 60 to 72 to the power amp, with cases placed at the edges of
    // each group.
    const Case cases[] = {
        {0, {kPreLin}},           {1, {kPreLin}},          {2, {kPreLin}},           {3, {kPreLin, kPreNonLin}},
        {4, {kPreNonLin}},        {5, {kPreNonLin}},       {6, {kPreNonLin}},        {7, {kPreNonLin}},
        {8, {kPreNonLin}},        {9, {kPreLin}},          {10, {}},                 {14, {kPreLin, kPreNonLin}},
        {31, {kPreLin}},          {43, {}},                {44, {kTone}},            {59, {kTone}},
        {60, {kPwrLin, kPwrNonLin}}, {61, {kPwrNonLin}},   {66, {kPwrNonLin}},       {67, {kPwrLin}},
        {72, {kPwrLin}},
    };
    const Dna base = BuiltInDna();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        PlotModel model;
        model.SetDna(base);
        // SetDna(base) has already changed the empty model, so the flags are raised only after it.
        // From here a cleared flag can come only from the one altered byte.
        model.cacheValid.fill(true);
        Dna changed = base;
        // XOR with a non-zero mask changes the byte whatever its value, with no risk of overflow,
        // so every case is a real change.
        changed[static_cast<std::size_t>(c.index)] ^= 0x11;
        model.SetDna(changed);
        std::array<bool, 5> expected{true, true, true, true, true};
        for (int f : c.cleared)
            expected[static_cast<std::size_t>(f)] = false;
        // Comparing the whole array catches a flag cleared needlessly as well as one that was
        // missed.
        EXPECT_EQ(model.cacheValid, expected);
        EXPECT_EQ(model.dna, changed);
    }
}

TEST(PlotModel, UnchangedDnaClearsNothing)
{
    PlotModel model;
    model.SetDna(BuiltInDna());
    model.cacheValid.fill(true);
    // The same bytes arrive in a fresh array, so the comparison has to be by content.
    model.SetDna(BuiltInDna());
    for (bool valid : model.cacheValid)
        EXPECT_TRUE(valid);
}

TEST(PlotModel, ChangedKnobsClearOnlyThePlotsThatUseThem)
{
    struct Case
    {
        int knob;
        std::initializer_list<int> cleared;
    };
    // gain, bass, mid, treble, master, resonance, presence
    const Case cases[] = {{0, {}},      {1, {kTone}},   {2, {kTone}},  {3, {kTone}},
                          {4, {}},      {5, {kPwrLin}}, {6, {kPwrLin}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.knob);
        PlotModel model;
        Knobs knobs{50, 50, 50, 50, 50, 50, 50};
        model.SetKnobs(knobs);
        model.cacheValid.fill(true);
        // 73 differs from the 50 set before, so exactly one knob changes in each case.
        knobs[static_cast<std::size_t>(c.knob)] = 73.0;
        model.SetKnobs(knobs);
        std::array<bool, 5> expected{true, true, true, true, true};
        for (int f : c.cleared)
            expected[static_cast<std::size_t>(f)] = false;
        EXPECT_EQ(model.cacheValid, expected);
        EXPECT_EQ(model.knobs, knobs);
    }
}

TEST(PlotModel, ANanKnobAlwaysCountsAsAChange)
{
    PlotModel model;
    // The NaN sits at index 1, the bass knob, which feeds the tone stack only.
    Knobs knobs{50, std::numeric_limits<double>::quiet_NaN(), 50, 50, 50, 50, 50};
    model.SetKnobs(knobs);
    model.cacheValid.fill(true);
    model.SetKnobs(knobs);
    // NaN compares unequal even to itself, so passing the same array twice still clears the tone
    // stack flag. Resonance and presence compare equal, so the power-amp flag stays up.
    EXPECT_FALSE(model.cacheValid[kTone]);
    EXPECT_TRUE(model.cacheValid[kPwrLin]);
}

TEST(PlotModel, PreampStageWithAFlatColourShelfPassesTheTubeGain)
{
    Dna dna = BuiltInDna();
    // Stage 2: coupling at 2 Hz, colour shelf at 10 kHz with 0.125 dB, bandwidth at 18 kHz.
    const std::size_t b = 11;
    dna[b + 0] = 0;
    dna[b + 1] = 255;
    dna[b + 2] = 128;
    dna[b + 3] = 170;
    dna[b + 9] = 255;
    PlotModel model;
    model.SetDna(dna);
    model.ComputePreampResponses();
    EXPECT_TRUE(model.cacheValid[kPreLin]);
    // 8193 points are the bins from 0 Hz up to and including half the sample rate. At 48000 Hz the
    // spacing is 24000 / 8192 = 2.9296875 Hz.
    ASSERT_EQ(model.preampFreqs[1].size(), 8193u);
    ASSERT_EQ(model.preampMags[1].size(), 8193u);
    EXPECT_DOUBLE_EQ(model.preampFreqs[1][1], 2.9296875);
    EXPECT_DOUBLE_EQ(model.preampFreqs[1][8192], 24000.0);
    // Byte 170 is two thirds of 255, so the gain is -12 + 64 x 2/3, about 30.67 dB. The tolerance
    // below has to leave room for the 0.125 dB shelf.
    const double tubeGainDb = Decode(-12.0, 52.0, false, 170);
    // Bin 341 lies at 999.0 Hz, well inside the pass band.
    EXPECT_NEAR(Db(model.preampMags[1][341]), tubeGainDb, 0.2);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(model.preampMags[static_cast<std::size_t>(s)].size(), 8193u);
}

TEST(PlotModel, ResponsesAtAnUnusableRateAreEmptyButComputed)
{
    // NaN is tried beside 0 because every ordered comparison with it is false, so a check written
    // as rate <= 0 would let it through.
    for (double rate : {0.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(rate);
        PlotModel model;
        model.SetDna(BuiltInDna());
        model.SetKnobs({50, 50, 50, 50, 50, 50, 50});
        // The rate is a plain field. It is set before the Compute calls, which read it when they
        // run.
        model.sampleRate = rate;
        model.ComputePreampResponses();
        model.ComputeToneStackResponses();
        model.ComputePowerAmpResponse();
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE(model.preampFreqs[static_cast<std::size_t>(k)].empty());
            EXPECT_TRUE(model.preampMags[static_cast<std::size_t>(k)].empty());
            EXPECT_TRUE(model.toneFreqs[static_cast<std::size_t>(k)].empty());
            EXPECT_TRUE(model.toneMags[static_cast<std::size_t>(k)].empty());
        }
        EXPECT_TRUE(model.powerAmpFreqs.empty());
        EXPECT_TRUE(model.powerAmpMags.empty());
        // A raised flag means that the computation has run, not that there are points to draw.
        // Code that reads the curves must cope with empty vectors.
        EXPECT_TRUE(model.cacheValid[kPreLin]);
        EXPECT_TRUE(model.cacheValid[kTone]);
        EXPECT_TRUE(model.cacheValid[kPwrLin]);
    }
}

TEST(PlotModel, ToneStackCurveAtPresentKnobsEqualsTheMatchingFixedSetting)
{
    struct Case
    {
        double knob;
        std::size_t fixedCurve;
    };
    // Curves 0, 1 and 2 are fixed at bass, mid and treble all at 0, 100 and 50, while curve 3
    // follows the present knobs.
    for (const Case c : {Case{0.0, 0}, Case{100.0, 1}, Case{50.0, 2}})
    {
        SCOPED_TRACE(c.knob);
        PlotModel model;
        model.SetDna(BuiltInDna());
        // The other four knobs get values of their own, so a tone curve that wrongly read one of
        // them would differ from its fixed partner.
        model.SetKnobs({10, c.knob, c.knob, c.knob, 90, 20, 80});
        model.ComputeToneStackResponses();
        EXPECT_TRUE(model.cacheValid[kTone]);
        ASSERT_EQ(model.toneMags[3].size(), 8193u);
        // Exact equality is intended: equal knob values have to run through the same arithmetic,
        // so no rounding difference is allowed for.
        EXPECT_EQ(model.toneMags[3], model.toneMags[c.fixedCurve]);
        EXPECT_EQ(model.toneFreqs[3], model.toneFreqs[c.fixedCurve]);
    }
}

TEST(PlotModel, ToneStackCurvesFollowTheKnobs)
{
    PlotModel model;
    model.SetDna(BuiltInDna());
    model.SetKnobs({50, 50, 50, 50, 50, 50, 50});
    model.ComputeToneStackResponses();
    // Guards against the three fixed curves being computed from the same settings, which the
    // comparison with curve 3 would not reveal in full.
    EXPECT_NE(model.toneMags[0], model.toneMags[1]);
    EXPECT_NE(model.toneMags[0], model.toneMags[2]);
    EXPECT_NE(model.toneMags[1], model.toneMags[2]);
}

TEST(PlotModel, PowerAmpResponseWithoutShelvesPassesTheDrive)
{
    Dna dna = BuiltInDna();
    dna[60] = 100; // PA gain 25.1 dB
    dna[67] = 0;   // coupling 0.2 Hz
    dna[68] = 255; // bandwidth 19 kHz
    PlotModel model;
    model.SetDna(dna);
    model.SetKnobs({50, 50, 50, 50, 50, 0, 0}); // resonance and presence at 0: both shelves flat
    model.ComputePowerAmpResponse();
    EXPECT_TRUE(model.cacheValid[kPwrLin]);
    ASSERT_EQ(model.powerAmpMags.size(), 8193u);
    // Bin 341 is about 999 Hz, far from both band edges, so only the drive of 64 x 100 / 255 =
    // 25.1 dB remains.
    EXPECT_NEAR(Db(model.powerAmpMags[341]), Decode(0.0, 64.0, false, 100), 0.1);

    // Full presence lifts the top end by up to the presence maximum.
    model.SetKnobs({50, 50, 50, 50, 50, 0, 100});
    model.ComputePowerAmpResponse();
    // Bin 3413 x 2.9296875 Hz is about 9999 Hz. Only presence was changed, so the rise of more
    // than 1 dB has to come from its shelf.
    EXPECT_GT(Db(model.powerAmpMags[3413]), Decode(0.0, 64.0, false, 100) + 1.0); // 10 kHz
}

TEST(PlotModel, PreampTransferCurvesAreTheStageClippersAtBiasMinusGainTimesInput)
{
    Dna dna = BuiltInDna();
    PlotModel model;
    model.SetDna(dna);
    model.ComputePreampTransferCurves();
    EXPECT_TRUE(model.cacheValid[kPreNonLin]);
    // The step 40 / 1024 = 0.0390625 is a sum of powers of two, so every grid point is exact in a
    // double and can be compared without a tolerance.
    for (std::size_t k = 0; k < kTransferPoints; ++k)
        ASSERT_EQ(model.preampTransferX[k], -20.0 + 0.0390625 * static_cast<double>(k)) << k;
    EXPECT_EQ(model.preampTransferX[0], -20.0);
    EXPECT_EQ(model.preampTransferX[1024], 20.0);

    for (int s = 0; s < 4; ++s)
    {
        SCOPED_TRACE(s);
        const std::size_t b = 11 * static_cast<std::size_t>(s);
        const double gainDb = Decode(-12.0, 52.0, false, dna[b + 3]);
        const double upperRail = Decode(4.5, 600.0, true, dna[b + 4]);
        // The lower rail is a percentage of the upper one, and the bias is a percentage of the way
        // between them. With 100 V, 20 % and 50 % the rails are 100 and 20 V and the bias is 60 V.
        const double lowerRail = upperRail * Decode(0.0, 100.0, false, dna[b + 5]) / 100.0;
        const double bias = lowerRail + Decode(0.0, 100.0, false, dna[b + 6]) / 100.0 * (upperRail - lowerRail);
        const double upperHardness = Decode(0.0, 100.0, false, dna[b + 7]);
        const double lowerHardness = Decode(0.0, 100.0, false, dna[b + 8]);
        // A stride of 31 samples the curve from index 0 to 1023 without checking each point.
        for (std::size_t k = 0; k < kTransferPoints; k += 31)
        {
            const double x = model.preampTransferX[k];
            // The input is subtracted from the bias because the stage inverts. At x = 0 the
            // clipper gets the bias alone.
            const double expected = ReferenceClip(bias - std::pow(10.0, gainDb / 20.0) * x, upperHardness, upperRail,
                                                  lowerHardness, lowerRail);
            EXPECT_NEAR(model.preampTransferY[static_cast<std::size_t>(s)][k], expected, 1e-9 * upperRail) << "x " << x;
        }
    }
}

TEST(PlotModel, AStageSaturatesExactlyOnItsRailsAtTheEndsOfTheInputRange)
{
    Dna dna = BuiltInDna();
    const std::size_t b = 22; // stage 3
    dna[b + 3] = 128;         // TUBE: GAIN 20.1 dB
    dna[b + 4] = 140;         // B+ 103 V
    dna[b + 5] = 51;          // SAT LIMIT 20 %
    dna[b + 6] = 128;         // BIAS 50.2 %
    PlotModel model;
    model.SetDna(dna);
    model.ComputePreampTransferCurves();
    const double upperRail = Decode(4.5, 600.0, true, 140);
    const double lowerRail = upperRail * 0.2;
    // The rails are about 103 and 20.6 V, which puts the bias near 62 V. A gain of about 10.15
    // turns 20 V of input into a swing of 203 V, far past both knees, so the ends can be compared
    // with the rails themselves.
    const double bias = lowerRail + Decode(0.0, 100.0, false, 128) / 100.0 * (upperRail - lowerRail);
    const auto& y = model.preampTransferY[2];
    // Large inputs of either sign end on a rail; the stage inverts, so -20 V in gives the upper rail.
    EXPECT_DOUBLE_EQ(y[0], upperRail);
    EXPECT_DOUBLE_EQ(y[1024], lowerRail);
    EXPECT_NEAR(y[512], ReferenceClip(bias, Decode(0.0, 100.0, false, dna[b + 7]), upperRail,
                                      Decode(0.0, 100.0, false, dna[b + 8]), lowerRail),
                1e-9);
    // The bias is only about 0.16 V from the middle between the rails, where the clipper is almost
    // a straight line and hardly moves it.
    EXPECT_NEAR(y[512], bias, 0.05);
}

TEST(PlotModel, PowerAmpTransferRangeFollowsTheRailsAndTheDrive)
{
    struct Case
    {
        int gainByte, positiveByte, negativeByte;
        double expectedR;
    };
    // The half range is 1.5 times the larger rail magnitude divided by the drive, but at least 1.
    // For the fourth case that is 1.5 x 441.5 / 40.4, about 16.4; the last would be about 0.004
    // and is raised to 1.
    const double drive128 = std::pow(10.0, Decode(0.0, 64.0, false, 128) / 20.0);
    const Case cases[] = {
        {0, 255, 0, 1.5 * 600.0},                                            // gain 0 dB: r = 1.5 x rail
        {0, 0, 255, 1.5 * 600.0},                                            // the larger magnitude counts
        {0, 200, 180, 1.5 * Decode(4.5, 600.0, true, 200)},                  // positive larger
        {128, 128, 230, 1.5 * -Decode(-4.5, -600.0, true, 230) / drive128},  // negative larger, with drive
        {255, 0, 0, 1.0},                                                    // 64 dB and 4.5 V rails: clamped to 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gainByte << " " << c.positiveByte << " " << c.negativeByte);
        Dna dna = BuiltInDna();
        dna[60] = static_cast<std::uint8_t>(c.gainByte);
        dna[61] = static_cast<std::uint8_t>(c.positiveByte);
        dna[62] = static_cast<std::uint8_t>(c.negativeByte);
        PlotModel model;
        model.SetDna(dna);
        model.ComputePowerAmpTransfer();
        EXPECT_TRUE(model.cacheValid[kPwrNonLin]);
        // The tolerance grows with the expected value, since the half range runs from 1 to 900.
        EXPECT_NEAR(model.powerAmpTransferRange[0], -c.expectedR, 1e-9 * c.expectedR);
        EXPECT_NEAR(model.powerAmpTransferRange[1], c.expectedR, 1e-9 * c.expectedR);
        EXPECT_DOUBLE_EQ(model.powerAmpTransferX[0], -c.expectedR);
        EXPECT_DOUBLE_EQ(model.powerAmpTransferX[1024], c.expectedR);
        // The range is symmetric, so the middle point of the 1025 has to be zero input.
        EXPECT_DOUBLE_EQ(model.powerAmpTransferX[512], 0.0);
    }
}

TEST(PlotModel, PowerAmpTransferWithoutCrossoverIsTheClipperOfTheDrivenInput)
{
    Dna dna = BuiltInDna();
    dna[60] = 60;  // PA gain 15 dB
    dna[61] = 180; // positive rail
    dna[62] = 150; // negative rail
    dna[63] = 200;
    dna[64] = 220;
    dna[65] = 0; // no crossover: the curve before the clipper is the identity
    PlotModel model;
    model.SetDna(dna);
    model.ComputePowerAmpTransfer();
    const double drive = std::pow(10.0, Decode(0.0, 64.0, false, 60) / 20.0);
    const double upperRail = Decode(4.5, 600.0, true, 180);
    const double lowerRail = Decode(-4.5, -600.0, true, 150);
    for (std::size_t k = 0; k < kTransferPoints; k += 17)
    {
        const double x = model.powerAmpTransferX[k];
        // Unlike a preamp stage, the power amp does not invert: the input is multiplied by the
        // drive and goes in with its sign kept.
        const double expected = ReferenceClip(x * drive, Decode(0.0, 100.0, false, 200), upperRail,
                                              Decode(0.0, 100.0, false, 220), lowerRail);
        EXPECT_NEAR(model.powerAmpTransferY[k], expected, 1e-9 * upperRail) << "x " << x;
    }
    // The strided loop stops at index 1020, so the last point is checked here. The range reaches
    // 1.5 times the larger rail after the drive, which is past the knee on both sides.
    EXPECT_DOUBLE_EQ(model.powerAmpTransferY[0], lowerRail);
    EXPECT_DOUBLE_EQ(model.powerAmpTransferY[1024], upperRail);
}

TEST(PlotModel, ComputationsSetTheirFlagsWhateverTheyWere)
{
    PlotModel model;
    model.SetDna(BuiltInDna());
    model.ComputePreampResponses();
    model.ComputeToneStackResponses();
    model.ComputePowerAmpResponse();
    model.ComputePreampTransferCurves();
    model.ComputePowerAmpTransfer();
    for (bool valid : model.cacheValid)
        EXPECT_TRUE(valid);
    // A second run with nothing changed still computes (the caller decides when).
    model.preampTransferY[0][0] = 12345.0;
    // All flags are up at this point. If the method returned early on a valid flag, the planted
    // 12345 would survive.
    model.ComputePreampTransferCurves();
    EXPECT_NE(model.preampTransferY[0][0], 12345.0);
}

} // namespace
