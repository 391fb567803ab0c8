/*
 * Checks clamping that gives a defined number when an operand is NaN, where std::clamp would pass
 * a NaN input on.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/numeric_clamp.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NanIgnoringClamp, NanInputBecomesTheLowerBound) {
  struct Case {
    double v, lo, hi, expected;
  };
  // The results need the lower bound applied first: a NaN input becomes lo, which then passes hi.
  // The other order would turn it into hi, 100 instead of 0 in the fourth case.
  for (const Case& c : {Case{5.0, 0.0, 10.0, 5.0}, Case{-1.0, 0.0, 10.0, 0.0}, Case{11.0, 0.0, 10.0, 10.0},
                        Case{kNan, 0.0, 100.0, 0.0}, Case{kNan, -120.0, 120.0, -120.0},
                        Case{kInf, 0.0, 10.0, 10.0}, Case{-kInf, 0.0, 10.0, 0.0},
                        // A NaN bound is ignored as well.
                        Case{50.0, kNan, 10.0, 10.0}, Case{-50.0, 0.0, kNan, 0.0}}) {
    EXPECT_EQ(NanIgnoringClamp(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(NanIgnoringClamp, MinAndMaxTakeTheOtherOperandOfANan) {
  EXPECT_EQ(NanIgnoringMin(kNan, 3.0), 3.0);
  EXPECT_EQ(NanIgnoringMin(3.0, kNan), 3.0);
  EXPECT_EQ(NanIgnoringMax(kNan, -3.0), -3.0);
  EXPECT_EQ(NanIgnoringMax(-3.0, kNan), -3.0);
  EXPECT_EQ(NanIgnoringMin(2.0, -1.0), -1.0);
  EXPECT_EQ(NanIgnoringMax(2.0, -1.0), 2.0);
  // Compiles only while the clamp stays usable in constant expressions.
  static_assert(NanIgnoringClamp(150.0, 0.0, 100.0) == 100.0);
}

}  // namespace
