/*
 * Checks the power stage and the equaliser behind it against formulas, limits and defaults written
 * out here. PowerAmp::Process covers drive, crossover and clipper; hpf and lpf are filters the
 * caller runs before and after it, so the tests reach them separately. Changed settings glide over
 * the processed samples, which is why the tests of the static curve set the ramp length to 0
 * before calling Set.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/power_amp.h"
#include "engine/power_amp_eq.h"

namespace {

// Edge of the crossover zone on the normalised scale. The slope of v^3 is 3 * v^2 = 1 there, so
// the cubic inside meets the straight line outside without a step or a kink.
const double kT = 1.0 / std::sqrt(3.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal rails make the clipper the identity, which leaves the crossover curve alone at the output.
void SetWithIdentityClipper(PowerAmp& pa, double crossoverPercent, double width, double drive) {
  // Has to come before Set: with length 0 the new drive, width and amount apply from the next
  // sample, while a longer ramp would mix in the old ones.
  pa.SetRampLength(0);
  pa.Set(15000.0, crossoverPercent, width, drive, 50.0, 50.0, 0.0, 0.0, 2.0);
}

struct CurveCase {
  double crossover;  // percent
  double width;
  double drive;
  double x;
};

TEST(PowerAmp, CrossoverCurveFollowsTheZoneFormula) {
  const CurveCase cases[] = {
      {100.0, 10.0, 1.0, 3.0},   // inside the zone, full amount: v^3
      {100.0, 10.0, 2.0, -2.0},  // inside, negative
      {40.0, 5.0, 1.5, 1.0},     // inside, partial amount
      {40.0, 5.0, 1.5, 8.0},     // outside, positive
      {40.0, 5.0, 1.5, -8.0},    // outside, negative
      {0.0, 5.0, 3.0, 0.7},      // no crossover: the driven signal
      {0.0, 5.0, 3.0, -70.0},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.x);
    PowerAmp pa;
    SetWithIdentityClipper(pa, c.crossover, c.width, c.drive);
    const double a = c.crossover / 100.0;
    // Scaling by kT / width puts the zone edge at kT, so a driven input smaller than the width is
    // inside; the result is scaled back by the inverse. For x = 8, drive 1.5, width 5 and amount
    // 0.4 the output is 12 - 0.4 * 5 * 2 / 3, about 10.67.
    const double v = c.x * c.drive * kT / c.width;
    double y;
    if (std::fabs(v) < kT) {
      y = a * v * v * v + (1.0 - a) * v;
    } else {
      y = v >= 0.0 ? v - a * (kT - kT * kT * kT) : v + a * (kT - kT * kT * kT);
    }
    EXPECT_NEAR(pa.Process(c.x), y * c.width / kT, 1e-12 * (1.0 + std::fabs(c.x * c.drive)));
  }
}

TEST(PowerAmp, FullCrossoverInsideTheZoneIsACube) {
  PowerAmp pa;
  SetWithIdentityClipper(pa, 100.0, 6.0, 1.0);
  const double v = 2.0 * kT / 6.0;
  EXPECT_NEAR(pa.Process(2.0), v * v * v * 6.0 / kT, 1e-14);
}

TEST(PowerAmp, ZeroWidthTakesTheLimitInsteadOfDividing) {
  PowerAmp pa;
  SetWithIdentityClipper(pa, 60.0, 0.0, 2.5);
  EXPECT_EQ(pa.CrossoverWidth(), 0.0);
  // With width 0 the zone scaling would turn an input of 0 into NaN. Away from zero the crossover
  // offset shrinks with the width, leaving just x * drive, such as 4 * 2.5 = 10.
  EXPECT_EQ(pa.Process(0.0), 0.0);
  EXPECT_EQ(pa.Process(4.0), 10.0);
  EXPECT_EQ(pa.Process(-1.0), -2.5);
  // A NaN width is clamped to 0 as well.
  SetWithIdentityClipper(pa, 60.0, kNaN, 2.5);
  EXPECT_EQ(pa.CrossoverWidth(), 0.0);
  EXPECT_EQ(pa.Process(0.0), 0.0);
}

TEST(PowerAmp, ClipperFollowsTheCurve) {
  PowerAmp pa;
  pa.SetRampLength(0);
  pa.Set(15000.0, 0.0, 10.0, 4.0, 30.0, 70.0, 300.0, -270.0, 2.0);
  Clipper reference(30.0, 300.0, 70.0, -270.0);
  // Multiplied by the drive of 4 these reach from -800, far below the lower rail, to 2000; 74
  // becomes 296, just under the upper rail of 300.
  for (double x : {-200.0, -50.0, -1.0, 0.0, 0.5, 20.0, 74.0, 500.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(pa.Process(x), reference.Curve(x * 4.0), 1e-9);
  }
}

// Arguments for Set, then what the getters must report. One hardness and one rail value serve both
// sides, and crossover goes in as a percentage but is read back as a fraction: 37 becomes 0.37.
struct ClampCase {
  double bandwidth, crossover, width, drive, hardness, rail, coupling;
  double expBandwidth, expCrossover, expWidth, expDrive, expHardness, expRail, expCoupling;
};

// The rows lie below the ranges, above them, at NaN and inside. NaN ends at the lower limit, as
// the first row does, so it does not reach the settings.
TEST(PowerAmp, SetClampsEveryValue) {
  const ClampCase cases[] = {
      {50.0, -5.0, -1.0, -20000.0, -3.0, -5000.0, 0.1, 100.0, 0.0, 0.0, -10000.0, 0.0, -1000.0, 0.2},
      {30000.0, 150.0, 2000.0, 20000.0, 130.0, 5000.0, 5000.0, 22000.0, 1.0, 1000.0, 10000.0, 100.0, 1000.0,
       2000.0},
      {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 100.0, 0.0, 0.0, -10000.0, 0.0, -1000.0, 0.2},
      {1234.0, 37.0, 12.0, 3.0, 45.0, 250.0, 80.0, 1234.0, 0.37, 12.0, 3.0, 45.0, 250.0, 80.0},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.bandwidth);
    PowerAmp pa;
    pa.Set(c.bandwidth, c.crossover, c.width, c.drive, c.hardness, c.hardness, c.rail, c.rail, c.coupling);
    EXPECT_EQ(pa.BandwidthHz(), c.expBandwidth);
    EXPECT_EQ(pa.CrossoverAmount(), c.expCrossover);
    EXPECT_EQ(pa.CrossoverWidth(), c.expWidth);
    EXPECT_EQ(pa.Drive(), c.expDrive);
    EXPECT_EQ(pa.UpperHardness(), c.expHardness);
    EXPECT_EQ(pa.LowerHardness(), c.expHardness);
    EXPECT_EQ(pa.UpperRail(), c.expRail);
    EXPECT_EQ(pa.LowerRail(), c.expRail);
    EXPECT_EQ(pa.CouplingHz(), c.expCoupling);
    EXPECT_EQ(pa.hpf.Params().freqHz, c.expCoupling);
    EXPECT_EQ(pa.hpf.Params().type, BiquadType::FirstOrderHighPass);
    EXPECT_TRUE(pa.hpf.enabled);
  }
}

TEST(PowerAmp, NaNCouplingCornerKeepsTheSignal) {
  PowerAmp pa;
  pa.Set(15000.0, 0.0, 10.0, 1.0, 50.0, 50.0, 300.0, -270.0, kNaN);
  EXPECT_EQ(pa.hpf.Params().freqHz, 0.2);
  // A 0.2 Hz coupling passes a 1 kHz tone nearly untouched once its glide has settled.
  double peak = 0.0;
  for (int i = 0; i < 4800; ++i) {
    const double y = pa.hpf.Process(std::sin(2.0 * 3.141592653589793 * 1000.0 * i / 48000.0));
    if (i > 2400) peak = std::fmax(peak, std::fabs(y));
  }
  EXPECT_GT(peak, 0.99);
}

TEST(PowerAmp, BandwidthAbove19kSwitchesTheLowPassOff) {
  PowerAmp pa;
  pa.Set(19000.0, 50.0, 10.0, 1.0, 50.0, 50.0, 300.0, -270.0, 2.0);
  EXPECT_TRUE(pa.lpf.enabled);
  EXPECT_EQ(pa.lpf.Params().type, BiquadType::FirstOrderLowPass);
  EXPECT_EQ(pa.lpf.Params().freqHz, 19000.0);
  EXPECT_EQ(pa.lpf.Params().q, 1.0);
  pa.Set(19000.5, 50.0, 10.0, 1.0, 50.0, 50.0, 300.0, -270.0, 2.0);
  EXPECT_FALSE(pa.lpf.enabled);
  pa.Set(25000.0, 50.0, 10.0, 1.0, 50.0, 50.0, 300.0, -270.0, 2.0);
  EXPECT_FALSE(pa.lpf.enabled);
  pa.Set(8000.0, 50.0, 10.0, 1.0, 50.0, 50.0, 300.0, -270.0, 2.0);
  EXPECT_TRUE(pa.lpf.enabled);
  EXPECT_EQ(pa.lpf.Params().freqHz, 8000.0);
}

TEST(PowerAmp, DriveWidthAndAmountRampLinearlyOverN) {
  PowerAmp pa;
  SetWithIdentityClipper(pa, 0.0, 10.0, 1.0);
  pa.SetRampLength(4);
  EXPECT_EQ(pa.RampLength(), 4);
  pa.Set(15000.0, 0.0, 10.0, 5.0, 50.0, 50.0, 0.0, 0.0, 2.0);
  // Drive 1 -> 5 in four equal steps; with no crossover the output is the driven input.
  const double expected[] = {2.0, 3.0, 4.0, 5.0, 5.0};
  // The step is (5 - 1) / 4 = 1 per sample, and the first sample already carries the first step;
  // the fifth stays on the target.
  for (double e : expected) EXPECT_NEAR(pa.Process(1.0), e, 1e-12);

  // A new length re-aims nothing that is already on target, and Settle ends a running ramp.
  pa.Set(15000.0, 0.0, 10.0, 9.0, 50.0, 50.0, 0.0, 0.0, 2.0);
  pa.SetRampLength(8);
  // No sample has run since drive 9 was set, so the four steps of the old length are still left;
  // the new length does not stretch a running ramp.
  EXPECT_EQ(pa.DriveRamp().remaining, 4);
  pa.Settle();
  EXPECT_EQ(pa.DriveRamp().remaining, 0);
  EXPECT_NEAR(pa.Process(1.0), 9.0, 1e-12);
}

TEST(PowerAmp, RampLengthAlsoSetsTheClipperCrossfade) {
  PowerAmp pa;
  pa.SetRampLength(-7);
  EXPECT_EQ(pa.RampLength(), 0);
  EXPECT_EQ(pa.clipper.CrossfadeLength(), 0);
  pa.SetRampLength(4800);
  EXPECT_EQ(pa.clipper.CrossfadeLength(), 4800);
}

TEST(PowerAmp, ConstructionTakesTheBuiltInSettings) {
  PowerAmp pa;
  EXPECT_EQ(pa.BandwidthHz(), 15000.0);
  EXPECT_EQ(pa.CrossoverAmount(), 0.5);
  EXPECT_EQ(pa.CrossoverWidth(), 50.0);
  EXPECT_EQ(pa.Drive(), 10.0);
  EXPECT_EQ(pa.UpperRail(), 300.0);
  EXPECT_EQ(pa.LowerRail(), -270.0);
  EXPECT_EQ(pa.CouplingHz(), 2.0);
  EXPECT_EQ(pa.RampLength(), 240);
  EXPECT_EQ(pa.SampleRate(), 48000.0);
  EXPECT_EQ(pa.ZoneEdge(), kT);
  EXPECT_EQ(pa.clipper.UpperRail(), 300.0);
  EXPECT_TRUE(pa.lpf.enabled);
  // The first targets are taken at once.
  EXPECT_EQ(pa.DriveRamp().remaining, 0);
  EXPECT_EQ(pa.DriveRamp().current, 10.0);
}

TEST(PowerAmp, SampleRateKeepsFilterHistory) {
  PowerAmp pa;
  // Fills the filters with history first, since with zeros a kept and a cleared state would look
  // alike.
  for (int i = 0; i < 20; ++i) pa.lpf.Process(pa.Process(pa.hpf.Process(1.0)));
  const double x1 = pa.hpf.History().x1;
  pa.SetSampleRate(96000.0);
  EXPECT_EQ(pa.SampleRate(), 96000.0);
  EXPECT_EQ(pa.hpf.SampleRate(), 96000.0);
  EXPECT_EQ(pa.lpf.SampleRate(), 96000.0);
  EXPECT_EQ(pa.hpf.History().x1, x1);
  pa.SetSampleRate(-1.0);
  EXPECT_EQ(pa.SampleRate(), 96000.0);
}

struct EqCase {
  double resonance, presence, resHz, resMax, presHz, presMax;
  double expResonance, expPresence, expResHz, expResMax, expPresHz, expPresMax;
};

TEST(PowerAmpEq, FiveFiltersFromTheKnobsAndCorners) {
  const EqCase cases[] = {
      {50, 50, 125, 5.3, 1000, 4.8, 50, 50, 125, 5.3, 1000, 4.8},
      {100, 25, 300, 12, 2000, 9, 100, 25, 300, 12, 2000, 9},
      {0, 0, 300, 12, 2000, 9, 0, 0, 300, 12, 2000, 9},  // knobs at 0: flat shelves, still running
      {-5, 140, 0.5, -200, 20000, 300, 0, 100, 1, -100, 10000, 100},
      {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0, 0, 1, -100, 1, -100},
  };
  for (const EqCase& c : cases) {
    SCOPED_TRACE(c.resonance);
    PowerAmpEq eq(48000.0);
    eq.Set(c.resonance, c.presence, c.resHz, c.resMax, c.presHz, c.presMax);
    EXPECT_EQ(eq.Resonance(), c.expResonance);
    EXPECT_EQ(eq.Presence(), c.expPresence);
    EXPECT_EQ(eq.ResonanceHz(), c.expResHz);
    EXPECT_EQ(eq.ResonanceMaxDb(), c.expResMax);
    EXPECT_EQ(eq.PresenceHz(), c.expPresHz);
    EXPECT_EQ(eq.PresenceMaxDb(), c.expPresMax);

    struct Row {
      BiquadType type;
      double freq, q, gain;
    };
    // A shelf's gain is its maximum scaled by the knob. In the first case the resonance shelf gets
    // 5.3 * 50 / 100 = 2.65 dB, and the second presence shelf sits at 3.7 * 1000 = 3700 Hz with
    // 4.8 / 2.4 * 0.5 = 1 dB.
    const Row rows[] = {
        {BiquadType::HighPass, 6.0, 0.3, 0.0},
        {BiquadType::LowShelf, c.expResHz, 0.71, c.expResMax * c.expResonance / 100.0},
        {BiquadType::HighShelf, c.expPresHz, 0.4, c.expPresMax * c.expPresence / 100.0},
        {BiquadType::HighShelf, 3.7 * c.expPresHz, 0.7, c.expPresMax / 2.4 * c.expPresence / 100.0},
        {BiquadType::FirstOrderLowPass, 22000.0, 0.3, 0.0},
    };
    for (int k = 0; k < PowerAmpEq::kFilterCount; ++k) {
      SCOPED_TRACE(k);
      const BiquadParams& p = eq.filters[k].Params();
      EXPECT_EQ(p.type, rows[k].type);
      // Params holds the requested corner, even one above half the sample rate: presence at 10000
      // expects 37000 Hz at a rate of 48000.
      EXPECT_NEAR(p.freqHz, rows[k].freq, 1e-9);
      EXPECT_EQ(p.q, rows[k].q);
      EXPECT_NEAR(p.gainDb, rows[k].gain, 1e-12);
      EXPECT_TRUE(eq.filters[k].enabled);
      EXPECT_TRUE(eq.filters[k].IsGliding());
    }
  }
}

TEST(PowerAmpEq, RollOffAt44100IsDesignedAtTheLimit) {
  PowerAmpEq eq(44100.0);
  EXPECT_EQ(eq.filters[4].Params().freqHz, 22000.0);
  // 0.99 of half the rate is 21829.5 Hz, below the requested 22000, so the coefficients must equal
  // those of a filter asked for that corner. Target is compared because the running coefficients
  // may still be gliding.
  Biquad limit(44100.0, BiquadParams{0.99 * 44100.0 / 2.0, 0.3, 0.0, 0.0, BiquadType::FirstOrderLowPass});
  EXPECT_EQ(eq.filters[4].Target().b0, limit.Target().b0);
  EXPECT_EQ(eq.filters[4].Target().a1, limit.Target().a1);
}

TEST(PowerAmpEq, ProcessRunsTheFiveFiltersInOrderAndRateChangeClears) {
  PowerAmpEq eq(48000.0);
  // Copied before any sample runs, so both sides start from the same history and glide position.
  Biquad f[5] = {eq.filters[0], eq.filters[1], eq.filters[2], eq.filters[3], eq.filters[4]};
  for (int i = 0; i < 100; ++i) {
    const double x = std::cos(0.05 * i);
    const double expected = f[4].Process(f[3].Process(f[2].Process(f[1].Process(f[0].Process(x)))));
    ASSERT_EQ(eq.Process(x), expected);
  }
  eq.SetSampleRate(88200.0);
  for (const Biquad& b : eq.filters) {
    EXPECT_EQ(b.SampleRate(), 88200.0);
    // Unlike PowerAmp, whose filters keep their history across a rate change, the equaliser starts
    // again from silence.
    EXPECT_EQ(b.History().y1, 0.0);
  }
}

}  // namespace
