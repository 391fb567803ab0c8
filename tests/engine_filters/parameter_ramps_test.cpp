/*
 * Checks two ramps that carry a parameter to its target one Next call at a time. The first
 * SetTarget sets the value at once, so the tests call it twice to get a moving ramp. The
 * smoothstep ramp first returns its start value and takes N + 1 calls to arrive; the linear ramp
 * returns a first step straight away and takes N.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/parameter_ramps.h"

namespace {

// Reading values moves the ramp on, so successive calls continue where the last one stopped.
template <typename Ramp>
std::vector<double> Take(Ramp& ramp, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(ramp.Next());
  return out;
}

TEST(SmoothstepRamp, FirstTargetIsTakenAtOnceWhateverN) {
  for (int n : {-3, 0, 1, 4800}) {
    SmoothstepRamp r;
    r.SetTarget(0.75, n);
    EXPECT_EQ(Take(r, 3), (std::vector<double>{0.75, 0.75, 0.75})) << "N " << n;
  }
  SmoothstepRamp fresh;
  EXPECT_EQ(fresh.Next(), 0.0);
}

TEST(SmoothstepRamp, RunsThroughTheSmoothstepPointsAndEndsExactlyOnTarget) {
  SmoothstepRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  // With N = 4, t runs 0, 0.25, 0.5, 0.75, 1; at t = 0.25 the value is (3 - 0.5) x 0.0625 =
  // 0.15625.
  EXPECT_EQ(Take(r, 7), (std::vector<double>{0.0, 0.15625, 0.5, 0.84375, 1.0, 1.0, 1.0}));

  // Downwards and scaled: start + (target - start) x (3 - 2t) t^2.
  SmoothstepRamp down;
  down.SetTarget(3.0, 2);
  down.SetTarget(-1.0, 2);
  EXPECT_EQ(Take(down, 4), (std::vector<double>{3.0, 1.0, -1.0, -1.0}));
}

TEST(SmoothstepRamp, ZeroOrNegativeLengthJumps) {
  for (int n : {0, -5}) {
    SmoothstepRamp r;
    r.SetTarget(1.0, 10);
    r.SetTarget(-2.0, n);
    EXPECT_EQ(Take(r, 2), (std::vector<double>{-2.0, -2.0})) << "N " << n;
  }
}

TEST(SmoothstepRamp, SameTargetMidRampChangesNothing) {
  SmoothstepRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  r.Next();
  r.Next();
  // The new length is ignored along with the repeated target, so the ramp goes on with its third
  // value.
  r.SetTarget(1.0, 100);
  EXPECT_EQ(Take(r, 4), (std::vector<double>{0.5, 0.84375, 1.0, 1.0}));
}

TEST(SmoothstepRamp, NewTargetMidRampRestartsFromTheValueReached) {
  SmoothstepRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  EXPECT_EQ(Take(r, 2), (std::vector<double>{0.0, 0.15625}));
  r.SetTarget(0.0, 2);
  // t = 0 gives the value last heard, then the new ramp over N = 2.
  EXPECT_EQ(Take(r, 4), (std::vector<double>{0.15625, 0.078125, 0.0, 0.0}));
}

TEST(SmoothstepRamp, SnapEndsTheRampOnItsTarget) {
  SmoothstepRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  r.Next();
  r.Snap();
  EXPECT_EQ(Take(r, 2), (std::vector<double>{1.0, 1.0}));
}

TEST(SmoothstepRamp, NanTargetRestartsOnEveryCall) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SmoothstepRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(nan, 4);
  r.Next();
  r.Next();
  // NaN never compares equal to itself, so the repeated target counts as new and the ramp is back
  // at its N + 1 = 5 calls.
  r.SetTarget(nan, 4);
  EXPECT_EQ(r.remaining, 5);
  EXPECT_EQ(r.elapsed, 0);
}

TEST(LinearRamp, FirstTargetIsTakenAtOnce) {
  LinearRamp r;
  r.SetTarget(-4.0, 100);
  EXPECT_EQ(Take(r, 2), (std::vector<double>{-4.0, -4.0}));
}

TEST(LinearRamp, TakesNEqualStepsAndEndsExactlyOnTarget) {
  LinearRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  EXPECT_EQ(Take(r, 6), (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0, 1.0}));

  // A step that does not add up exactly still lands on the target.
  LinearRamp third;
  third.SetTarget(0.0, 3);
  third.SetTarget(0.1, 3);
  const std::vector<double> v = Take(third, 4);
  EXPECT_DOUBLE_EQ(v[0], 0.1 / 3.0);
  EXPECT_DOUBLE_EQ(v[1], 0.2 / 3.0);
  // Compared exactly, unlike the steps before it: rounding in the sum must not survive the last
  // step.
  EXPECT_EQ(v[2], 0.1);
  EXPECT_EQ(v[3], 0.1);
}

TEST(LinearRamp, ZeroLengthJumpsAndSameTargetChangesNothing) {
  LinearRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(2.0, 0);
  EXPECT_EQ(r.Next(), 2.0);
  r.SetTarget(4.0, 2);
  r.Next();
  // One of two steps is done, at 3. A restart over 50 would return 3.02 next, not 4.
  r.SetTarget(4.0, 50);
  EXPECT_EQ(Take(r, 2), (std::vector<double>{4.0, 4.0}));
}

TEST(LinearRamp, NewTargetMidRampStepsFromTheValueReached) {
  LinearRamp r;
  r.SetTarget(0.0, 4);
  r.SetTarget(1.0, 4);
  r.Next();
  r.Next();
  r.SetTarget(0.0, 2);
  // Two steps had reached 0.5, and the new step is -0.25. The value reached is not repeated first,
  // as the smoothstep ramp does.
  EXPECT_EQ(Take(r, 3), (std::vector<double>{0.25, 0.0, 0.0}));
}

TEST(LinearRamp, SnapEndsTheRampOnItsTarget) {
  LinearRamp r;
  r.SetTarget(0.0, 8);
  r.SetTarget(8.0, 8);
  r.Next();
  r.Snap();
  // Without the snap the second step would give 2.
  EXPECT_EQ(r.Next(), 8.0);
}

}  // namespace
