/*
 * Checks the clipping curve and the crossfade that hides a change of its settings. A shaper bends
 * one side of zero towards its limit, and a clipper joins two of them around the mid point of its
 * rails. Curve gives the static result for the present settings, while Process blends from a table
 * of the old curve to the new one as samples pass. Since each Process call moves a running
 * crossfade on by one sample, the tests count calls exactly and take a fresh clipper where they
 * need its first sample again.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/clipper.h"
#include "engine/shaper.h"

namespace {

// Smoothstep weight of crossfade sample k (1-based) of a crossfade of length n.
double Weight(int k, int n) {
  // A crossfade of length n takes n + 1 samples: k = 1 gives t = 0 and weight 0, k = n + 1 gives t
  // = 1 and weight 1. For n = 240 the half-way weight 0.5 falls on k = 121.
  const double t = static_cast<double>(k - 1) / n;
  return (3.0 - 2.0 * t) * (t * t);
}

// The sign of the limit only chooses the side; Limit and KneeIn report magnitudes. Hardness
// outside 0..100 behaves like the nearer end.
TEST(Shaper, HardnessPicksTheOrderAndTheKneeSitsAtNOverNMinusOneOfTheLimit) {
  struct Case {
    double hardness;
    int order;
  };
  for (const Case& c : {Case{0.0, 2}, Case{50.0, 4}, Case{100.0, 10}, Case{-20.0, 2}, Case{250.0, 10},
                        Case{25.0, 2}, Case{75.0, 6}}) {
    Shaper s;
    s.Configure(c.hardness, -40.0);
    EXPECT_FALSE(s.IsPassThrough());
    EXPECT_TRUE(s.IsNegative());
    EXPECT_EQ(s.Order(), c.order) << "hardness " << c.hardness;
    EXPECT_EQ(s.Limit(), 40.0);
    // For a limit of 40, order 2 puts the knee at 80, order 4 at 53.33 and order 10 at 44.44, so a
    // higher order stays straight for longer and bends later.
    EXPECT_NEAR(s.KneeIn(), 40.0 * c.order / (c.order - 1), 1e-9) << "hardness " << c.hardness;
  }
}

TEST(Shaper, ActsOnlyOnItsOwnSideWithSlopeOneAtZero) {
  Shaper positive;
  positive.Configure(50.0, 10.0);
  EXPECT_EQ(positive.Process(-3.0), -3.0);
  EXPECT_EQ(positive.Process(1e6), 10.0);
  // Near zero the bend is a term in x^4 for this order, far below the tolerance, so the slope
  // there is one.
  EXPECT_NEAR(positive.Process(1e-4), 1e-4, 1e-12);
  EXPECT_LT(positive.Process(5.0), 5.0);

  Shaper negative;
  negative.Configure(50.0, -10.0);
  EXPECT_EQ(negative.Process(3.0), 3.0);
  EXPECT_EQ(negative.Process(0.0), 0.0);
  EXPECT_EQ(negative.Process(-1e6), -10.0);
  EXPECT_EQ(negative.Process(-5.0), -positive.Process(5.0));
}

TEST(Shaper, ZeroLimitPassesTheInput) {
  Shaper s;
  s.Configure(50.0, 10.0);
  // The hardness differs from the first call on purpose: had it been applied, the order would now
  // read 10 instead of 4.
  s.Configure(100.0, 0.0);
  EXPECT_TRUE(s.IsPassThrough());
  EXPECT_EQ(s.Process(123.0), 123.0);
  EXPECT_EQ(s.Order(), 4);  // nothing else changes
}

TEST(ClipperCurve, SymmetricRailsAtHalfHardness) {
  const Clipper c(50.0, 100.0, 50.0, -100.0);
  EXPECT_EQ(c.Mid(), 0.0);
  EXPECT_NEAR(c.UpperShaper().KneeIn(), 133.333333, 1e-6);
  // These values follow x - x^n / (n K^(n-1)) with order n = 4 and knee K = 133.33: at 50 the bend
  // takes off 0.6592, at 100 it takes off 10.5469. At K itself it takes off K / 4, which lands on
  // the rail with slope zero.
  EXPECT_NEAR(c.Curve(50.0), 49.3408, 5e-5);
  EXPECT_NEAR(c.Curve(100.0), 89.4531, 5e-5);
  EXPECT_NEAR(c.Curve(-50.0), -49.3408, 5e-5);
  EXPECT_NEAR(c.Curve(-100.0), -89.4531, 5e-5);
  for (double x : {133.34, 200.0, 1e9}) {
    EXPECT_EQ(c.Curve(x), 100.0);
    EXPECT_EQ(c.Curve(-x), -100.0);
  }
}

TEST(ClipperCurve, HardnessSetsWhereTheRailIsReached) {
  // Hardness 0 reaches the rail at twice its distance from mid, hardness 100 at 10/9 of it.
  const Clipper soft(0.0, 100.0, 0.0, -100.0);
  // Order 2 with its knee at 200 gives 199 - 199^2 / 400 = 99.9975, just short of the rail.
  EXPECT_LT(soft.Curve(199.0), 100.0);
  EXPECT_EQ(soft.Curve(200.0), 100.0);
  EXPECT_EQ(soft.Curve(-200.0), -100.0);
  const Clipper hard(100.0, 100.0, 100.0, -100.0);
  // The knee is at 1000 / 9 = 111.11, between the two inputs tested.
  EXPECT_LT(hard.Curve(111.1), 100.0);
  EXPECT_EQ(hard.Curve(111.12), 100.0);
  // Each side keeps its own hardness.
  const Clipper mixed(0.0, 100.0, 100.0, -100.0);
  // The soft upper side is still at 93.75 here, while the hard lower side has reached its rail by
  // -111.12.
  EXPECT_LT(mixed.Curve(150.0), 100.0);
  EXPECT_EQ(mixed.Curve(-111.12), -100.0);
}

TEST(ClipperCurve, AsymmetricRailsLimitAroundTheirMidPoint) {
  const Clipper c(50.0, 300.0, 50.0, -270.0);
  EXPECT_EQ(c.Mid(), 15.0);
  // The half span is (lower - upper) / 2 and so is negative for rails in the usual order. Its size
  // limits both sides: 15 + 285 = 300 and 15 - 285 = -270.
  EXPECT_EQ(c.HalfSpan(), -285.0);
  EXPECT_EQ(c.Curve(15.0), 15.0);
  EXPECT_EQ(c.Curve(1e4), 300.0);
  EXPECT_EQ(c.Curve(-1e4), -270.0);
  EXPECT_NEAR(c.Curve(15.0 + 1e-3), 15.0 + 1e-3, 1e-9);
}

TEST(ClipperCurve, SwappedRailsStillRunBetweenThem) {
  // Swapping the rails turns the sign of the half span round. Both hardnesses are equal here, so
  // the test does not settle which of them then governs which side.
  const Clipper c(50.0, -100.0, 50.0, 100.0);
  EXPECT_EQ(c.Curve(1e4), 100.0);
  EXPECT_EQ(c.Curve(-1e4), -100.0);
  EXPECT_NEAR(c.Curve(50.0), 49.3408, 5e-5);
}

// Equal rails leave a half span of zero, and a shaper with a zero limit passes its input. The
// signal therefore goes through unchanged instead of sticking at 30.
TEST(ClipperCurve, EqualRailsGiveTheIdentity) {
  for (double hardness : {0.0, 50.0, 100.0}) {
    const Clipper c(hardness, 30.0, hardness, 30.0);
    for (double x : {-1e5, -30.0, 0.0, 29.9, 30.0, 77.0, 1e5}) EXPECT_EQ(c.Curve(x), x);
  }
}

TEST(ClipperSet, SettingsAreClampedSilently) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Clipper c(150.0, 20000.0, -5.0, nan);
  EXPECT_EQ(c.UpperHardness(), 100.0);
  EXPECT_EQ(c.LowerHardness(), 0.0);
  EXPECT_EQ(c.UpperRail(), 10000.0);
  EXPECT_EQ(c.LowerRail(), -10000.0);  // NaN lands on the lower bound
  EXPECT_EQ(c.Curve(1e6), 10000.0);
}

TEST(ClipperSet, FirstSetAppliesAtOnceAndRepeatsDoNothing) {
  // The constructor's settings count as the first set, so there is no old curve to fade from.
  Clipper c(50.0, 100.0, 50.0, -100.0);
  EXPECT_TRUE(c.IsInitialised());
  EXPECT_FALSE(c.IsCrossfading());
  EXPECT_EQ(c.Blend(), 1.0);
  EXPECT_EQ(c.CrossfadeLength(), 240);
  EXPECT_EQ(c.Process(50.0), c.Curve(50.0));

  c.Set(50.0, 100.0, 50.0, -100.0);
  EXPECT_FALSE(c.IsCrossfading());
  c.Set(50.0, 80.0, 50.0, -100.0);
  ASSERT_TRUE(c.IsCrossfading());
  // Move into the crossfade first, so that a restart by the repeated settings would show as a
  // changed Remaining.
  for (int i = 0; i < 10; ++i) c.Process(50.0);
  const int remaining = c.Remaining();
  c.Set(50.0, 80.0, 50.0, -100.0);
  EXPECT_EQ(c.Remaining(), remaining);
}

TEST(ClipperSet, ZeroCrossfadeLengthAppliesAtOnce) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.SetCrossfadeLength(0);
  c.Set(20.0, 40.0, 20.0, -40.0);
  EXPECT_FALSE(c.IsCrossfading());
  EXPECT_EQ(c.Process(50.0), Clipper(20.0, 40.0, 20.0, -40.0).Curve(50.0));
  // A negative length is stored as zero, not rejected.
  c.SetCrossfadeLength(-7);
  EXPECT_EQ(c.CrossfadeLength(), 0);
}

TEST(ClipperCrossfade, RunsFromTheOldCurveToTheNewOverNPlusOneSamples) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  const double oldValue = c.Curve(50.0);
  c.Set(30.0, 60.0, 70.0, -80.0);
  // Curve follows the new settings as soon as Set returns; only Process still starts from the old
  // ones.
  const double newValue = c.Curve(50.0);
  ASSERT_NE(oldValue, newValue);
  // Rails within 100: the table spans -200..200 and 50 lies on one of its entries.
  EXPECT_EQ(c.TableMinimum(), -200.0);
  EXPECT_EQ(c.TableMaximum(), 200.0);
  for (int k = 1; k <= 241; ++k) {
    EXPECT_DOUBLE_EQ(c.Process(50.0), oldValue + (newValue - oldValue) * Weight(k, 240)) << "sample " << k;
  }
  EXPECT_FALSE(c.IsCrossfading());
  EXPECT_EQ(c.Blend(), 1.0);
  EXPECT_EQ(c.Process(50.0), newValue);
}

TEST(ClipperCrossfade, FirstSampleIsTheOldCurveAndTheLastTheNew) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  const Clipper before = c;
  // The new rails count towards the table range as well as the old: twice the 250 of the upper one
  // gives 500.
  c.Set(80.0, 250.0, 10.0, -40.0);
  EXPECT_EQ(c.TableMaximum(), 500.0);  // M = 250
  // Between the table's entries the old curve is interpolated.
  EXPECT_NEAR(c.Process(61.3), before.Curve(61.3), 1e-3);
  // These calls are samples 2 to 240, which leaves the 241st, with weight 1, for the check below.
  for (int k = 2; k < 241; ++k) c.Process(61.3);
  EXPECT_DOUBLE_EQ(c.Process(61.3), c.Curve(61.3));
}

TEST(ClipperCrossfade, InputsBeyondTheTableTakeItsEndValues) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.Set(50.0, 50.0, 50.0, -50.0);
  // The first sample has weight 0, so the output is the table's value alone. The old knee at
  // 133.33 lies inside the table, hence the full rail at its end.
  EXPECT_EQ(c.Process(1000.0), 100.0);  // the old curve at the table's end, 200
  Clipper d(50.0, 100.0, 50.0, -100.0);
  d.Set(50.0, 50.0, 50.0, -50.0);
  EXPECT_EQ(d.Process(-1e9), -100.0);
}

TEST(ClipperCrossfade, InputJustBelowTheTableMaximumStaysInsideTheTable) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.Set(0.0, 20.0, 0.0, -20.0);
  ASSERT_EQ(c.TableMaximum(), 200.0);
  // Its position rounds up onto the last entry; the lookup must not reach past it.
  EXPECT_EQ(c.Process(std::nextafter(200.0, 0.0)), 100.0);
}

TEST(ClipperCrossfade, NanInputMidCrossfadeLeavesTheCrossfadeIntact) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  const double oldValue = c.Curve(50.0);
  c.Set(30.0, 60.0, 70.0, -80.0);
  const double newValue = c.Curve(50.0);
  EXPECT_DOUBLE_EQ(c.Process(50.0), oldValue);
  EXPECT_TRUE(std::isnan(c.Process(std::numeric_limits<double>::quiet_NaN())));
  // Counting resumes at 3 because the NaN used up sample 2. It spoils its own output only; neither
  // the table nor the weight takes it in.
  for (int k = 3; k <= 241; ++k) {
    EXPECT_DOUBLE_EQ(c.Process(50.0), oldValue + (newValue - oldValue) * Weight(k, 240)) << "sample " << k;
  }
}

TEST(ClipperCrossfade, SecondChangeMidWayContinuesFromTheSoundBeingHeard) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.Set(30.0, 60.0, 70.0, -80.0);
  double heard = 0.0;
  for (int k = 1; k <= 120; ++k) heard = c.Process(50.0);
  // The blend reached so far becomes the curve to fade from, and a full crossfade of 241 samples
  // starts again. Its first sample has weight 0 and so repeats the value last heard, without a
  // jump.
  c.Set(90.0, 40.0, 20.0, -90.0);
  EXPECT_EQ(c.Remaining(), 241);
  EXPECT_DOUBLE_EQ(c.Process(50.0), heard);
  const double target = c.Curve(50.0);
  double last = heard;
  for (int k = 2; k <= 241; ++k) {
    const double y = c.Process(50.0);
    EXPECT_DOUBLE_EQ(y, heard + (target - heard) * Weight(k, 240)) << "sample " << k;
    last = y;
  }
  EXPECT_DOUBLE_EQ(last, target);
}

TEST(ClipperCrossfade, CaptureKeepsTheRangeOfTheTableItBlendsFrom) {
  // From wide rails to narrow ones: the first table spans -800..800. A further narrow change mid-way must
  // keep that span, or the wide old curve would be cut off.
  Clipper c(50.0, 400.0, 50.0, -400.0);
  c.Set(50.0, 10.0, 50.0, -10.0);
  ASSERT_EQ(c.TableMaximum(), 800.0);
  // After 50 samples the weight is about 0.108, so an input of 700 should still give about 400 -
  // 390 x 0.108 = 358. With a table cut to -200..200 it would give less than 200.
  for (int k = 0; k < 50; ++k) c.Process(0.0);
  c.Set(50.0, 20.0, 50.0, -20.0);
  EXPECT_EQ(c.TableMinimum(), -800.0);
  EXPECT_EQ(c.TableMaximum(), 800.0);
  // At 50 samples in, a large input still hears mostly the old 400 V rail.
  EXPECT_GT(c.Process(700.0), 300.0);
}

TEST(ClipperCrossfade, LengthChangeMidCrossfadeKeepsTheRunningOne) {
  // The engine shortens N when oversampling is switched down shortly after a DNA change. The running
  // crossfade must keep its own length: with the new one its weight would run far outside 0..1.
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.SetCrossfadeLength(4800);
  const double oldValue = c.Curve(50.0);
  c.Set(30.0, 60.0, 70.0, -80.0);
  const double newValue = c.Curve(50.0);
  for (int k = 1; k <= 100; ++k) c.Process(50.0);
  c.SetCrossfadeLength(240);
  EXPECT_EQ(c.CrossfadeLength(), 240);
  // The setting and the length in use are separate values: the setting is read when a change
  // starts a crossfade.
  EXPECT_EQ(c.RunningCrossfadeLength(), 4800);
  // With 240 in place of 4800, sample 481 would have t = 2 and a weight of -4. ASSERT stops at the
  // first bad sample instead of reporting thousands.
  for (int k = 101; k <= 4801; ++k) {
    const double y = c.Process(50.0);
    ASSERT_GE(c.Blend(), 0.0) << "sample " << k;
    ASSERT_LE(c.Blend(), 1.0) << "sample " << k;
    ASSERT_DOUBLE_EQ(y, oldValue + (newValue - oldValue) * Weight(k, 4800)) << "sample " << k;
  }
  EXPECT_FALSE(c.IsCrossfading());

  // The next change uses the new length.
  c.Set(50.0, 100.0, 50.0, -100.0);
  EXPECT_EQ(c.Remaining(), 241);
}

TEST(ClipperCrossfade, StopEndsItOnThePresentSettings) {
  Clipper c(50.0, 100.0, 50.0, -100.0);
  c.Set(30.0, 60.0, 70.0, -80.0);
  for (int k = 0; k < 30; ++k) c.Process(50.0);
  c.StopCrossfade();
  EXPECT_FALSE(c.IsCrossfading());
  EXPECT_FALSE(c.IsTableValid());
  EXPECT_EQ(c.Blend(), 1.0);
  EXPECT_EQ(c.Process(50.0), c.Curve(50.0));

  c.Set(50.0, 100.0, 50.0, -100.0);
  for (int k = 0; k < 30; ++k) c.Process(50.0);
  // Zero is the exception to the rule that a new length leaves a running crossfade alone: it ends
  // it at once.
  c.SetCrossfadeLength(0);
  EXPECT_FALSE(c.IsCrossfading());
  EXPECT_EQ(c.Process(50.0), c.Curve(50.0));
}

}  // namespace
