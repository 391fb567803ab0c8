#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/biquad.h"
#include "frequency_response.h"

namespace {

constexpr double kRate = 48000.0;

// b0, b1, b2, a1, a2: the five coefficients the glide moves.
std::array<double, 5> Five(const BiquadCoefficients& c) { return {c.b0, c.b1, c.b2, c.a1, c.a2}; }

// Checks one glide step against the rule: a coefficient within 10% of its target's magnitude lands exactly on
// it, any other closes 10% of its distance; the glide ends on the first step on which all five land.
void ExpectGlideStep(const std::array<double, 5>& before, const Biquad& after, bool secondOrder) {
  const std::array<double, 5> target = Five(after.Target());
  const std::array<double, 5> now = Five(after.Current());
  bool allLanded = true;
  for (int i = 0; i < 5; ++i) {
    const bool glides = secondOrder || (i != 2 && i != 4);
    const double d = glides ? target[i] - before[i] : 0.0;
    if (std::fabs(d) <= std::fabs(0.1 * target[i])) {
      EXPECT_EQ(now[i], target[i]) << "coefficient " << i;
    } else {
      allLanded = false;
      EXPECT_EQ(now[i], before[i] + 0.1 * d) << "coefficient " << i;
    }
  }
  EXPECT_EQ(after.IsGliding(), !allLanded);
}

TEST(BiquadGlide, EachCoefficientClosesTenPercentThenLandsExactly) {
  // From the pass-through start to a resonant second-order low-pass.
  Biquad f(kRate, BiquadParams{1000.0, 0.707, 0.0, 0.0, BiquadType::LowPass});
  f.enabled = true;
  const Biquad reference = Designed(BiquadType::LowPass, 1000.0, 0.707, 0.0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Tolerance()[i], std::fabs(0.1 * Five(f.Target())[i]));

  int steps = 0;
  while (f.IsGliding() && steps < 1000) {
    const std::array<double, 5> before = Five(f.Current());
    f.Process(0.0);
    ++steps;
    ExpectGlideStep(before, f, true);
  }
  EXPECT_FALSE(f.IsGliding());
  // b0 = 0.0039 starts 1 away, so it needs about log(0.00039) / log(0.9) = 74 steps.
  EXPECT_GT(steps, 60);
  EXPECT_LT(steps, 90);
  EXPECT_EQ(Five(f.Current()), Five(reference.Current()));
  // Once landed, nothing moves any more.
  f.Process(1.0);
  EXPECT_EQ(Five(f.Current()), Five(reference.Current()));
}

TEST(BiquadGlide, RedesignMidGlideRestartsFromWhereTheCoefficientsStand) {
  Biquad f = Designed(BiquadType::HighShelf, 1000.0, 0.4, 4.8);
  f.Design(BiquadParams{1000.0, 0.4, -6.0, 0.0, BiquadType::HighShelf}, true);
  for (int i = 0; i < 5; ++i) f.Process(0.1);
  const std::array<double, 5> midway = Five(f.Current());
  f.Design(BiquadParams{2500.0, 0.7, 3.0, 0.0, BiquadType::HighShelf}, true);
  EXPECT_EQ(Five(f.Current()), midway);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Tolerance()[i], std::fabs(0.1 * Five(f.Target())[i]));
  while (f.IsGliding()) {
    const std::array<double, 5> before = Five(f.Current());
    f.Process(0.1);
    ExpectGlideStep(before, f, true);
  }
}

TEST(BiquadGlide, FirstOrderDesignDropsTheSecondOrderTermsOnTheFirstStep) {
  Biquad f = Designed(BiquadType::Peaking, 700.0, 0.5, -10.0);
  ASSERT_NE(f.Current().b2, 0.0);
  ASSERT_NE(f.Current().a2, 0.0);
  f.Design(BiquadParams{700.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
  const std::array<double, 5> before = Five(f.Current());
  f.Process(0.3);
  EXPECT_EQ(f.Current().b2, 0.0);
  EXPECT_EQ(f.Current().a2, 0.0);
  ExpectGlideStep(before, f, false);
}

TEST(BiquadGlide, ZeroTargetHasZeroToleranceAndOnlySnapsWhenReached) {
  Biquad f = Designed(BiquadType::FirstOrderLowPass, 2000.0, 0.7, 0.0);
  f.Design(BiquadParams{2000.0, 0.7, 0.0, 0.0, BiquadType::PassThrough}, true);
  EXPECT_EQ(f.Tolerance()[1], 0.0);  // b1 -> 0
  EXPECT_EQ(f.Tolerance()[3], 0.0);  // a1 -> 0
  for (int n = 0; n < 200; ++n) {
    const std::array<double, 5> before = Five(f.Current());
    f.Process(0.0);
    ExpectGlideStep(before, f, false);
  }
  // b0 landed on 1 long ago, b1 and a1 keep shrinking towards 0 without reaching it.
  EXPECT_EQ(f.Current().b0, 1.0);
  EXPECT_NE(f.Current().b1, 0.0);
  EXPECT_LT(std::fabs(f.Current().b1), 1e-9);
  EXPECT_TRUE(f.IsGliding());
}

TEST(BiquadGlide, GlideOffJumpsAndStopsARunningGlide) {
  Biquad f(kRate, BiquadParams{400.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass});
  ASSERT_TRUE(f.IsGliding());
  EXPECT_TRUE(f.Design(BiquadParams{90.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass}, false));
  EXPECT_FALSE(f.IsGliding());
  EXPECT_EQ(Five(f.Current()), Five(f.Target()));
  EXPECT_EQ(f.Current().a0, 1.0);
}

TEST(BiquadSettle, PrimesTheHistoryWithTheSteadyState) {
  // The high-pass blocks DC, the low-pass passes it.
  Biquad hp(kRate, BiquadParams{30.5, 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass});
  hp.enabled = true;
  hp.Settle(0.7);
  EXPECT_EQ(hp.History().x1, 0.7);
  EXPECT_EQ(hp.History().x2, 0.7);
  EXPECT_EQ(hp.History().y1, 0.0);
  EXPECT_EQ(hp.History().y2, 0.0);
  EXPECT_EQ(Five(hp.Current()), Five(hp.Target()));
  EXPECT_EQ(hp.Process(0.7), 0.0);

  Biquad lp(kRate, BiquadParams{6500.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass});
  lp.enabled = true;
  lp.Settle(-2.5);
  EXPECT_NEAR(lp.History().y1, -2.5, 1e-12);
  EXPECT_EQ(lp.History().y1, lp.History().y2);

  // A second-order design with gain at DC: a constant input then comes out unchanged from the first sample.
  Biquad shelf(kRate, BiquadParams{125.0, 0.71, 5.3, 0.0, BiquadType::LowShelf});
  shelf.enabled = true;
  shelf.Settle(0.4);
  for (int n = 0; n < 10; ++n) EXPECT_NEAR(shelf.Process(0.4), 0.4 * DbToGain(5.3), 1e-12);
}

TEST(BiquadSettle, RunningGlideEndsOnTheNextStepWithoutAChange) {
  Biquad f(kRate, BiquadParams{3000.0, 1.0, 0.0, 0.0, BiquadType::BandPassUnity});
  f.Settle(0.0);
  EXPECT_TRUE(f.IsGliding());
  const std::array<double, 5> settled = Five(f.Current());
  f.Process(0.0);
  EXPECT_FALSE(f.IsGliding());
  EXPECT_EQ(Five(f.Current()), settled);
}

TEST(BiquadSettle, PoleAtOneChangesNothing) {
  // A Q-100 low-pass this far below the rate has a0 = 1, a1 = -2, a2 = 1 to the last bit: 1 + a1 + a2 = 0.
  Biquad f(kRate, BiquadParams{1e-12, 100.0, 0.0, 0.0, BiquadType::LowPass});
  ASSERT_EQ(1.0 + f.Target().a1 + f.Target().a2, 0.0);
  f.Process(0.5);
  const BiquadHistory history = f.History();
  const std::array<double, 5> current = Five(f.Current());
  f.Settle(1.0);
  EXPECT_EQ(f.History().x1, history.x1);
  EXPECT_EQ(f.History().y1, history.y1);
  EXPECT_EQ(Five(f.Current()), current);
}

TEST(BiquadEnabled, DisabledFilterPassesItsInputButKeepsItsHistoryRunning) {
  Biquad off(kRate, BiquadParams{800.0, 2.0, 6.0, -3.0, BiquadType::Peaking});
  Biquad on = off;
  on.enabled = true;
  ASSERT_FALSE(off.enabled);
  for (int n = 0; n < 300; ++n) {
    const double x = std::sin(0.05 * n) + 0.25;
    EXPECT_EQ(off.Process(x), x);
    on.Process(x);
  }
  off.enabled = true;
  for (int n = 300; n < 400; ++n) {
    const double x = std::sin(0.05 * n) + 0.25;
    EXPECT_EQ(off.Process(x), on.Process(x));
  }
}

}  // namespace
