/*
 * Checks the step from filter parameters to coefficients: the response of each design, which
 * parameters are refused or limited, and what construction and rate changes do. Three views of a
 * filter matter here: Params() holds the stored request, Target() the coefficients designed from
 * it, and Current() the coefficients in use, which may still be gliding towards the target.
 * Response tests read Current() of filters that have already landed, while most of the others
 * compare targets bit for bit, so they hold in the middle of a glide too. The last test runs a
 * sine through a filter to confirm that processing agrees with the design.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/biquad.h"
#include "frequency_response.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kNyquist = kRate / 2.0;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct MagnitudeCase {
  const char* name;
  BiquadType type;
  double freqHz;
  double q;
  double gainDb;
  double atDc;      // expected |H| at 0 Hz (negative: not checked)
  double atCorner;  // expected |H| at freqHz
  double atNyquist;
};

// Expected magnitudes from the analogue prototypes the designs map onto with the bilinear transform: each
// design is pre-warped so that its corner lands exactly on freqHz.
std::vector<MagnitudeCase> MagnitudeCases() {
  // First-order low-pass and high-pass filters have this gain, about 0.707 or -3 dB, at the
  // corner; the 0.7 in their Q column plays no part in it.
  const double r2 = 1.0 / std::sqrt(2.0);
  // For the second-order low-pass and high-pass the gain at the corner equals Q, so Q 7 expects
  // 7.0. BandPass also peaks at Q, while BandPassUnity peaks at 1 for the same Q of 4. Half the dB
  // gain is the geometric mean of a shelf's plateaus: for -15 dB, sqrt(1 * 0.178) = 0.422, which
  // is -7.5 dB.
  return {
      {"HighPass", BiquadType::HighPass, 1000.0, 0.707, 0.0, 0.0, 0.707, 1.0},
      {"HighPassResonant", BiquadType::HighPass, 6.0, 3.0, 0.0, 0.0, 3.0, 1.0},
      {"LowPass", BiquadType::LowPass, 16000.0, 0.50128, 0.0, 1.0, 0.50128, 0.0},
      {"LowPassResonant", BiquadType::LowPass, 2000.0, 7.0, 0.0, 1.0, 7.0, 0.0},
      {"FirstOrderHighPass", BiquadType::FirstOrderHighPass, 45.0, 0.7, 0.0, 0.0, r2, 1.0},
      {"FirstOrderLowPass", BiquadType::FirstOrderLowPass, 6500.0, 0.7, 0.0, 1.0, r2, 0.0},
      {"BandPass", BiquadType::BandPass, 1500.0, 4.0, 0.0, 0.0, 4.0, 0.0},
      {"BandPassUnity", BiquadType::BandPassUnity, 1500.0, 4.0, 0.0, 0.0, 1.0, 0.0},
      {"PeakingCut", BiquadType::Peaking, 630.0, 0.425, -15.15, 1.0, DbToGain(-15.15), 1.0},
      {"PeakingBoost", BiquadType::Peaking, 3000.0, 2.0, 9.0, 1.0, DbToGain(9.0), 1.0},
      {"Notch", BiquadType::Notch, 1000.0, 1.0, 0.0, 1.0, 0.0, 1.0},
      {"AllPass", BiquadType::AllPass, 1000.0, 1.0, 0.0, 1.0, 1.0, 1.0},
      {"FirstOrderAllPass", BiquadType::FirstOrderAllPass, 1000.0, 1.0, 0.0, 1.0, 1.0, 1.0},
      // Second-order shelves reach half their dB gain at the corner.
      {"LowShelfBoost", BiquadType::LowShelf, 125.0, 0.71, 5.3, DbToGain(5.3), DbToGain(2.65), 1.0},
      {"LowShelfCut", BiquadType::LowShelf, 125.0, 0.71, -12.0, DbToGain(-12.0), DbToGain(-6.0), 1.0},
      {"HighShelfBoost", BiquadType::HighShelf, 1000.0, 0.4, 4.8, 1.0, DbToGain(2.4), DbToGain(4.8)},
      {"HighShelfCut", BiquadType::HighShelf, 3700.0, 0.7, -8.0, 1.0, DbToGain(-4.0), DbToGain(-8.0)},
      // First-order shelves too: the corner sits at the geometric mean of the two plateaus.
      {"FirstOrderLowShelfBoost", BiquadType::FirstOrderLowShelf, 180.0, 0.7, 6.0, DbToGain(6.0), DbToGain(3.0),
       1.0},
      {"FirstOrderLowShelfCut", BiquadType::FirstOrderLowShelf, 180.0, 0.7, -15.0, DbToGain(-15.0),
       DbToGain(-7.5), 1.0},
      {"FirstOrderLowShelfFlat", BiquadType::FirstOrderLowShelf, 180.0, 0.7, 0.0, 1.0, 1.0, 1.0},
      {"FirstOrderHighShelfBoost", BiquadType::FirstOrderHighShelf, 2800.0, 0.7, 10.0, 1.0, DbToGain(5.0),
       DbToGain(10.0)},
      {"FirstOrderHighShelfCut", BiquadType::FirstOrderHighShelf, 1100.0, 0.7, -15.0, 1.0, DbToGain(-7.5),
       DbToGain(-15.0)},
      {"PassThrough", BiquadType::PassThrough, 1000.0, 1.0, 0.0, 1.0, 1.0, 1.0},
  };
}

// Keeps test names and failure messages readable instead of a byte dump.
void PrintTo(const MagnitudeCase& c, std::ostream* os) { *os << c.name; }

class BiquadMagnitude : public ::testing::TestWithParam<MagnitudeCase> {};

TEST_P(BiquadMagnitude, MatchesAnalogPrototypeAtDcCornerAndNyquist) {
  const MagnitudeCase& c = GetParam();
  const Biquad f = Designed(c.type, c.freqHz, c.q, c.gainDb);
  const BiquadCoefficients& k = f.Current();
  // The coefficients are stored already divided by a0, so a0 has to read exactly 1.
  EXPECT_EQ(k.a0, 1.0);
  // The tolerance is absolute near zero and grows with the expected value: 1e-9 for a blocked
  // frequency, 8e-9 for a resonant peak of 7.
  EXPECT_NEAR(Magnitude(k, 0.0, kRate), c.atDc, 1e-9 * (1.0 + c.atDc));
  EXPECT_NEAR(Magnitude(k, c.freqHz, kRate), c.atCorner, 1e-9 * (1.0 + c.atCorner));
  EXPECT_NEAR(Magnitude(k, kNyquist, kRate), c.atNyquist, 1e-9 * (1.0 + c.atNyquist));
}

// Each row's name becomes part of a GoogleTest test name, so it must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Designs, BiquadMagnitude, ::testing::ValuesIn(MagnitudeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BiquadDesign, AllPassesHaveUnitMagnitudeEverywhereAndTheirPhaseAtTheCorner) {
  for (BiquadType type : {BiquadType::AllPass, BiquadType::FirstOrderAllPass}) {
    const Biquad f = Designed(type, 2500.0, 0.8, 0.0);
    for (double hz : {1.0, 50.0, 700.0, 2500.0, 9000.0, 20000.0, 23999.0}) {
      EXPECT_NEAR(Magnitude(f.Current(), hz, kRate), 1.0, 1e-12) << static_cast<int>(type) << " at " << hz;
    }
  }
  // The second-order all-pass turns the phase half a cycle at the corner, the first-order one a quarter.
  const std::complex<double> second = Response(Designed(BiquadType::AllPass, 2500.0, 0.8, 0.0).Current(), 2500.0,
                                               kRate);
  // Half a cycle is the point -1 + 0i. Comparing the two parts avoids the angle, which can jump
  // between +pi and -pi there.
  EXPECT_NEAR(second.real(), -1.0, 1e-12);
  EXPECT_NEAR(second.imag(), 0.0, 1e-12);
  const std::complex<double> first =
      Response(Designed(BiquadType::FirstOrderAllPass, 2500.0, 0.8, 0.0).Current(), 2500.0, kRate);
  // The absolute value accepts a quarter turn in either direction.
  EXPECT_NEAR(std::abs(std::arg(first)), std::numbers::pi / 2.0, 1e-12);
}

TEST(BiquadDesign, OrderFlagFollowsTheType) {
  // Indexed by the numeric value of the type, so the entries must stay in enum order and a new
  // type needs its own entry here.
  const bool second[] = {true, true, false, false, true, true, true, true, true, false, true, false, true, false, false};
  for (std::uint32_t t = 0; t < kBiquadTypeCount; ++t) {
    const Biquad f = Designed(static_cast<BiquadType>(t), 1000.0, 1.0, 3.0);
    EXPECT_EQ(f.IsSecondOrder(), second[t]) << "type " << t;
    if (!second[t]) {
      // A first-order design must leave both terms exactly zero, not merely small.
      EXPECT_EQ(f.Target().b2, 0.0) << "type " << t;
      EXPECT_EQ(f.Target().a2, 0.0) << "type " << t;
    }
  }
}

TEST(BiquadDesign, PassThroughOnlyAppliesTheOutputGain) {
  Biquad f(kRate, BiquadParams{1000.0, 1.0, 0.0, 6.0, BiquadType::PassThrough});
  // Without a glide the design is in force at once, so Current() can be checked before any sample.
  f.Design(BiquadParams{1000.0, 1.0, 0.0, 6.0, BiquadType::PassThrough}, false);
  // A disabled filter returns its input untouched, output gain included, so the products below
  // need it enabled.
  f.enabled = true;
  const BiquadCoefficients& c = f.Current();
  EXPECT_EQ(c.b0, 1.0);
  EXPECT_EQ(c.b1, 0.0);
  EXPECT_EQ(c.b2, 0.0);
  EXPECT_EQ(c.a1, 0.0);
  EXPECT_EQ(c.a2, 0.0);
  EXPECT_DOUBLE_EQ(f.OutputGain(), DbToGain(6.0));
  for (double x : {0.5, -3.0, 1e-3}) EXPECT_DOUBLE_EQ(f.Process(x), x * DbToGain(6.0));
}

TEST(BiquadDesign, OutputGainScalesTheResponseAndDoesNotGlide) {
  Biquad f(kRate, BiquadParams{500.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass});
  f.Design(BiquadParams{500.0, 0.7, 0.0, -12.0, BiquadType::FirstOrderLowPass}, true);
  // The new gain is in force before a single sample has run, while the coefficients are still on
  // their way.
  EXPECT_DOUBLE_EQ(f.OutputGain(), DbToGain(-12.0));
  EXPECT_TRUE(f.IsGliding());
}

TEST(BiquadDesign, RejectedDesignsChangeNothing) {
  const BiquadParams good{800.0, 0.9, 4.0, 1.0, BiquadType::Peaking};
  // One bad value per row: zero and negative frequency, zero and negative Q, then two type numbers
  // past the last valid one, 14.
  const BiquadParams bad[] = {
      {0.0, 0.9, 4.0, 1.0, BiquadType::LowPass},
      {-5.0, 0.9, 4.0, 1.0, BiquadType::LowPass},
      {800.0, 0.0, 4.0, 1.0, BiquadType::LowPass},
      {800.0, -1.0, 4.0, 1.0, BiquadType::LowPass},
      {800.0, 0.9, 4.0, 1.0, static_cast<BiquadType>(15)},
      {800.0, 0.9, 4.0, 1.0, static_cast<BiquadType>(0xffffffffu)},
  };
  for (const BiquadParams& p : bad) {
    Biquad f(kRate, good);
    for (int i = 0; i < 3; ++i) f.Process(1.0);  // part-way through the first glide
    // A full copy serves as the snapshot: a refused design must leave the stored parameters,
    // targets, tolerances and the running glide as they were.
    const Biquad before = f;
    EXPECT_FALSE(f.Design(p, true));
    EXPECT_EQ(f.Params().freqHz, before.Params().freqHz);
    EXPECT_EQ(f.Params().q, before.Params().q);
    EXPECT_EQ(f.Params().type, before.Params().type);
    EXPECT_EQ(f.Target().b0, before.Target().b0);
    EXPECT_EQ(f.Target().a1, before.Target().a1);
    EXPECT_EQ(f.Current().b0, before.Current().b0);
    EXPECT_EQ(f.Tolerance(), before.Tolerance());
    EXPECT_EQ(f.IsGliding(), before.IsGliding());
  }
}

// Compares exactly, without a tolerance, so both filters must have gone through the same
// arithmetic. It reads targets only and therefore also works on a filter that is still gliding.
void ExpectSameTargets(const Biquad& a, const Biquad& b) {
  EXPECT_EQ(a.Target().b0, b.Target().b0);
  EXPECT_EQ(a.Target().b1, b.Target().b1);
  EXPECT_EQ(a.Target().b2, b.Target().b2);
  EXPECT_EQ(a.Target().a1, b.Target().a1);
  EXPECT_EQ(a.Target().a2, b.Target().a2);
}

TEST(BiquadDesign, FrequencyAboveTheLimitIsDesignedAtTheLimitButKeptAsAsked) {
  const Biquad high = Designed(BiquadType::LowPass, 30000.0, 0.7, 0.0);
  // The limit is 0.99 of half the rate: 0.99 * 24000 = 23760 Hz here, and 21829.5 Hz at a rate of
  // 44100 Hz. It is applied to the design only, and Params() keeps the 30000 Hz asked for.
  EXPECT_EQ(high.Params().freqHz, 30000.0);
  ExpectSameTargets(high, Designed(BiquadType::LowPass, 23760.0, 0.7, 0.0));

  // At 44100 Hz the equaliser's 22 kHz roll-off lies above the limit too.
  ExpectSameTargets(Designed(BiquadType::FirstOrderLowPass, 22000.0, 0.3, 0.0, 44100.0),
                    Designed(BiquadType::FirstOrderLowPass, 0.99 * 44100.0 / 2.0, 0.3, 0.0, 44100.0));

  // The stored frequency is what a later rate change redesigns from.
  Biquad f = Designed(BiquadType::LowPass, 30000.0, 0.7, 0.0);
  // At 96000 Hz the limit rises to 47520 Hz, so the design can now use the full 30000 Hz. Had the
  // limited 23760 Hz been stored, the filter would stay too low after the change.
  f.SetSampleRate(96000.0);
  ExpectSameTargets(f, Designed(BiquadType::LowPass, 30000.0, 0.7, 0.0, 96000.0));
}

TEST(BiquadDesign, QAndGainAreLimited) {
  const Biquad q500 = Designed(BiquadType::Peaking, 1000.0, 500.0, 6.0);
  // Unlike the frequency, Q and gain are stored as limited, so the value asked for is lost: 500
  // reads back as 100.
  EXPECT_EQ(q500.Params().q, 100.0);
  ExpectSameTargets(q500, Designed(BiquadType::Peaking, 1000.0, 100.0, 6.0));

  const Biquad g200 = Designed(BiquadType::Peaking, 1000.0, 1.0, 200.0);
  EXPECT_EQ(g200.Params().gainDb, 120.0);
  ExpectSameTargets(g200, Designed(BiquadType::Peaking, 1000.0, 1.0, 120.0));
  EXPECT_EQ(Designed(BiquadType::LowShelf, 100.0, 1.0, -300.0).Params().gainDb, -120.0);
}

TEST(BiquadDesign, NanParametersLandOnDefinedDesigns) {
  // NaN passes the positivity tests; the frequency limit and the Q and gain clamps then ignore it.
  Biquad f(kRate, BiquadParams{});
  EXPECT_TRUE(f.Design(BiquadParams{kNan, kNan, kNan, 0.0, BiquadType::Peaking}, false));
  EXPECT_TRUE(std::isnan(f.Params().freqHz));
  // Comparisons with NaN are false, so the end a clamp falls to depends on how it is written: Q
  // lands on its upper limit, gain on its lower one. Reordering a clamp's operands could change
  // these results.
  EXPECT_EQ(f.Params().q, 100.0);
  EXPECT_EQ(f.Params().gainDb, -120.0);
  ExpectSameTargets(f, Designed(BiquadType::Peaking, 23760.0, 100.0, -120.0));
}

TEST(BiquadDesign, ConstructionStartsFromPassThroughAndGlidesToTheDesign) {
  Biquad f(44100.0, BiquadParams{200.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass});
  EXPECT_FALSE(f.enabled);
  EXPECT_EQ(f.SampleRate(), 44100.0);
  EXPECT_TRUE(f.IsGliding());
  // The glide starts from b0 = 1 with the other terms at 0, which passes the signal unchanged,
  // while the targets already hold the finished design.
  EXPECT_EQ(f.Current().b0, 1.0);
  EXPECT_EQ(f.Current().b1, 0.0);
  EXPECT_EQ(f.Current().a1, 0.0);
  EXPECT_EQ(f.OutputGain(), 1.0);
  EXPECT_EQ(f.History().x1, 0.0);
  ExpectSameTargets(f, Designed(BiquadType::FirstOrderHighPass, 200.0, 0.7, 0.0, 44100.0));

  // A constructor has no earlier rate to keep, so zero, negative and NaN rates fall back to 48000
  // Hz; SetSampleRate keeps the current rate instead.
  for (double rate : {0.0, -1.0, kNan}) EXPECT_EQ(Biquad(rate, BiquadParams{}).SampleRate(), 48000.0);
  const Biquad placeholder;
  EXPECT_EQ(placeholder.SampleRate(), 48000.0);
  EXPECT_EQ(placeholder.Params().type, BiquadType::AllPass);
  EXPECT_EQ(placeholder.Params().freqHz, 1000.0);
  EXPECT_EQ(placeholder.Params().q, 1.0);
}

TEST(BiquadDesign, SampleRateChangeRedesignsWithGlideAndSameRateDoesNothing) {
  // Starts from a landed filter, so IsGliding() turning true reveals that a redesign took place.
  Biquad f = Designed(BiquadType::FirstOrderLowPass, 3000.0, 0.7, 0.0);
  f.Process(0.25);
  const BiquadHistory history = f.History();
  f.SetSampleRate(48000.0);
  EXPECT_FALSE(f.IsGliding());
  for (double rate : {0.0, -44100.0, kNan}) {
    f.SetSampleRate(rate);
    EXPECT_EQ(f.SampleRate(), 48000.0);
    EXPECT_FALSE(f.IsGliding());
  }
  f.SetSampleRate(96000.0);
  EXPECT_EQ(f.SampleRate(), 96000.0);
  EXPECT_TRUE(f.IsGliding());
  ExpectSameTargets(f, Designed(BiquadType::FirstOrderLowPass, 3000.0, 0.7, 0.0, 96000.0));
  // The old output sample survives the redesign. An owner that wants silence after a rate change
  // has to clear it, as the tone stack does.
  EXPECT_EQ(f.History().y1, history.y1);  // the history is the owner's business

  // Only the four history values are cleared; the glide begun by the rate change carries on.
  f.ClearState();
  EXPECT_EQ(f.History().x1, 0.0);
  EXPECT_EQ(f.History().x2, 0.0);
  EXPECT_EQ(f.History().y1, 0.0);
  EXPECT_EQ(f.History().y2, 0.0);
  EXPECT_TRUE(f.IsGliding());
}

// Running the filter, not just its coefficients: a sine at the corner of a first-order low-pass comes out
// 3 dB down.
TEST(BiquadProcess, SineAtTheCornerOfAFirstOrderLowPassLosesThreeDecibels) {
  Biquad f = Designed(BiquadType::FirstOrderLowPass, 1200.0, 0.7, 0.0);
  double peak = 0.0;
  for (int n = 0; n < 48000; ++n) {
    const double y = f.Process(std::sin(2.0 * std::numbers::pi * 1200.0 * n / kRate));
    // The first half second is skipped so that the start-up transient has died away. A cycle is 40
    // samples and the 45 degree lag at the corner is 5 of them, so samples fall on the crest and
    // the peak is not underestimated.
    if (n > 24000) peak = std::max(peak, std::fabs(y));
  }
  EXPECT_NEAR(peak, 1.0 / std::sqrt(2.0), 2e-3);
}

}  // namespace
