#include <cfloat>

#include <gtest/gtest.h>

#include "engine/denormal_guard.h"

namespace {

#if defined(TUBRIX_DENORMAL_GUARD_MXCSR)

unsigned ModeBits() { return _mm_getcsr() & DenormalGuard::kModeBits; }

// Keeps the compiler from folding the arithmetic at build time, where the guard has no say.
double Halve(double v) {
  volatile double x = v;
  return x * 0.5;
}

TEST(DenormalGuard, FlushesSubnormalsInsideItsScopeOnly) {
  const double tiny = DBL_MIN;  // halving it gives a subnormal
  ASSERT_EQ(ModeBits(), 0u);
  ASSERT_NE(Halve(tiny), 0.0);
  {
    const DenormalGuard guard;
    EXPECT_EQ(ModeBits(), DenormalGuard::kModeBits);
    EXPECT_EQ(Halve(tiny), 0.0);
    // Subnormal operands are read as zero too.
    volatile double subnormal = DBL_MIN / 4.0;
    EXPECT_EQ(subnormal * 1e300, 0.0);
  }
  EXPECT_EQ(ModeBits(), 0u);
  EXPECT_NE(Halve(tiny), 0.0);
}

TEST(DenormalGuard, RestoresWhatWasThereBeforeAndLeavesOtherBitsAlone) {
  const unsigned original = _mm_getcsr();
  // A host that already flushes to zero keeps doing so after a nested guard ends.
  _mm_setcsr(original | DenormalGuard::kFlushToZero);
  {
    const DenormalGuard outer;
    {
      const DenormalGuard inner;
      EXPECT_EQ(ModeBits(), DenormalGuard::kModeBits);
    }
    EXPECT_EQ(ModeBits(), DenormalGuard::kModeBits);
  }
  EXPECT_EQ(ModeBits(), DenormalGuard::kFlushToZero);

  // A rounding mode changed inside the scope is not undone by the guard.
  _mm_setcsr(original);
  {
    const DenormalGuard guard;
    _mm_setcsr(_mm_getcsr() | _MM_ROUND_TOWARD_ZERO);
  }
  EXPECT_EQ(_mm_getcsr() & _MM_ROUND_MASK, static_cast<unsigned>(_MM_ROUND_TOWARD_ZERO));
  EXPECT_EQ(ModeBits(), 0u);
  _mm_setcsr(original);
}

#else

TEST(DenormalGuard, IsANoOpWithoutMxcsr) {
  const DenormalGuard guard;
  SUCCEED();
}

#endif

}  // namespace
