/*
 * Checks how three knobs, a table of minimum and maximum values and an output gain become the
 * designs of four filters in series, and how samples run through them. The knobs are plain fields
 * that take effect when Set is called, so the tests write them first. The resulting designs can
 * then be read from each filter's Params() without processing a sample. The last two tests look at
 * running state instead: the filter order and the effect of a sample rate change.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/tone_stack.h"

namespace {

struct KnobCase {
  double bass, mid, treble;
  double hpfHz, bassHz, bassDb, midHz, midQ, midDb, trebleHz, trebleDb;
};

// Built-in ranges: high-pass 45..16 Hz, bass -15..-2.5 dB at 180..180 Hz, mid -20.8..-9.5 dB with Q
// 0.5..0.35 at 700..560 Hz, treble -15..-1.5 dB at 1100..2800 Hz.
TEST(ToneStack, KnobsMoveEachFilterBetweenItsMinAndMax) {
  // Apart from the bass corner, a value is min + (max - min) * knob / 100: at 50 the high-pass
  // lands on 45 - 29 * 0.5 = 30.5 Hz. The bass corner follows a curve, but both its ends are 180
  // Hz here, so it stays put.
  const KnobCase cases[] = {
      // All 50: high-pass 30.5 Hz, mid peak 630 Hz, Q 0.425, -15.15 dB.
      {50, 50, 50, 30.5, 180.0, -8.75, 630.0, 0.425, -15.15, 1950.0, -8.25},
      // All 0: the MIN column.
      {0, 0, 0, 45.0, 180.0, -15.0, 700.0, 0.5, -20.8, 1100.0, -15.0},
      // All 100: the MAX column.
      {100, 100, 100, 16.0, 180.0, -2.5, 560.0, 0.35, -9.5, 2800.0, -1.5},
  };
  for (const KnobCase& c : cases) {
    SCOPED_TRACE(c.bass);
    ToneStack stack(48000.0);
    stack.bassKnob = c.bass;
    stack.midKnob = c.mid;
    stack.trebleKnob = c.treble;
    stack.Set(stack.Range(), 0.0);
    EXPECT_EQ(stack.hpf.Params().type, BiquadType::FirstOrderHighPass);
    EXPECT_NEAR(stack.hpf.Params().freqHz, c.hpfHz, 1e-9);
    EXPECT_EQ(stack.bass.Params().type, BiquadType::FirstOrderLowShelf);
    EXPECT_NEAR(stack.bass.Params().freqHz, c.bassHz, 1e-9);
    EXPECT_NEAR(stack.bass.Params().gainDb, c.bassDb, 1e-9);
    EXPECT_EQ(stack.mid.Params().type, BiquadType::Peaking);
    EXPECT_NEAR(stack.mid.Params().freqHz, c.midHz, 1e-9);
    EXPECT_NEAR(stack.mid.Params().q, c.midQ, 1e-12);
    EXPECT_NEAR(stack.mid.Params().gainDb, c.midDb, 1e-9);
    EXPECT_EQ(stack.treble.Params().type, BiquadType::FirstOrderHighShelf);
    EXPECT_NEAR(stack.treble.Params().freqHz, c.trebleHz, 1e-9);
    EXPECT_NEAR(stack.treble.Params().gainDb, c.trebleDb, 1e-9);
    // Mid is left out because its Q moves with the knob; the other three stay at 0.7.
    for (const Biquad* f : {&stack.hpf, &stack.bass, &stack.treble}) EXPECT_EQ(f->Params().q, 0.7);
  }
}

TEST(ToneStack, BassCornerFollowsTheTenthRootOfTheKnob) {
  ToneStack::RangeValues range = ToneStack::kBuiltInRange;
  // The built-in corner ends are equal, which would hide the curve, so the test spreads them 1000
  // Hz apart.
  range[4] = 100.0;  // bass corner MIN
  range[5] = 1100.0; // bass corner MAX
  ToneStack stack(48000.0);
  stack.bassKnob = 1.0;
  stack.Set(range, 0.0);
  // 0.01^0.1 = 0.631: one percent of knob travel already moves the corner 63 % of the way.
  EXPECT_NEAR(stack.bass.Params().freqHz, 100.0 + 1000.0 * std::pow(0.01, 0.1), 1e-9);
  EXPECT_NEAR((stack.bass.Params().freqHz - 100.0) / 1000.0, 0.631, 0.0005);
  // The high-pass follows the knob linearly.
  EXPECT_NEAR(stack.hpf.Params().freqHz, 45.0 + (16.0 - 45.0) * 0.01, 1e-12);
}

TEST(ToneStack, OutputGainGoesOnTheTrebleShelfOnly) {
  ToneStack stack(48000.0);
  // The filters run in series, so 6 dB on each of the four would add up to 24 dB.
  stack.Set(stack.Range(), 6.0);
  EXPECT_EQ(stack.treble.Params().outputGainDb, 6.0);
  EXPECT_EQ(stack.hpf.Params().outputGainDb, 0.0);
  EXPECT_EQ(stack.bass.Params().outputGainDb, 0.0);
  EXPECT_EQ(stack.mid.Params().outputGainDb, 0.0);
  EXPECT_EQ(stack.OutputGainDb(), 6.0);
}

TEST(ToneStack, SetGlidesAndProcessRunsTheFourFiltersInOrder) {
  ToneStack stack(48000.0);
  // A fresh stack still glides from its placeholders toward its first design.
  EXPECT_TRUE(stack.hpf.IsGliding());
  EXPECT_TRUE(stack.mid.IsGliding());
  EXPECT_TRUE(stack.hpf.enabled && stack.bass.enabled && stack.mid.enabled && stack.treble.enabled);

  // Copied before the first sample, these start with the same coefficients, glide and history as
  // the stack's own filters, so both chains move in step.
  Biquad hpf = stack.hpf, bass = stack.bass, mid = stack.mid, treble = stack.treble;
  for (int i = 0; i < 200; ++i) {
    const double x = std::sin(0.01 * i) + (i == 3 ? 1.0 : 0.0);
    const double expected = treble.Process(mid.Process(bass.Process(hpf.Process(x))));
    ASSERT_EQ(stack.Process(x), expected) << i;
  }
}

TEST(ToneStack, SampleRateChangeRedesignsAndClearsHistory) {
  ToneStack stack(48000.0);
  // Leaves non-zero history behind, so that the zeros expected below prove it was cleared.
  for (int i = 0; i < 50; ++i) stack.Process(1.0);
  stack.SetSampleRate(96000.0);
  EXPECT_EQ(stack.SampleRate(), 96000.0);
  for (const Biquad* f : {&stack.hpf, &stack.bass, &stack.mid, &stack.treble}) {
    EXPECT_EQ(f->SampleRate(), 96000.0);
    EXPECT_EQ(f->History().x1, 0.0);
    EXPECT_EQ(f->History().y1, 0.0);
  }
  // A zero or negative rate is ignored: the stack and its filters stay at 96000 Hz.
  stack.SetSampleRate(0.0);
  stack.SetSampleRate(-5.0);
  EXPECT_EQ(stack.SampleRate(), 96000.0);
  EXPECT_EQ(stack.hpf.SampleRate(), 96000.0);
}

}  // namespace
