// The audio thread must never allocate: these tests count every heap allocation while the engine's filter
// primitives are reconfigured and run.
#include <array>

#include <gtest/gtest.h>

#include "engine/biquad.h"
#include "engine/clipper.h"
#include "engine/oversampling_banks.h"
#include "engine/parameter_ramps.h"
#include "tests/support/counting_allocator.h"

namespace {

using test_support::AllocationCount;

TEST(NoAllocation, BanksBuiltUpFrontOnlyConfigureLater) {
  auto* up = new OversamplerBank();
  auto* down = new DownsamplerBank(48000.0, 18000.0);
  up->BuildSections();
  down->BuildSections();
  std::array<double, 8> work{};
  // Counting starts after the banks and their sections are built, and the count is read before the
  // deletes, so only Configure and the sample calls are measured.
  const AllocationCount count;
  for (int factor : {2, 4, 8, 3}) {
    ASSERT_TRUE(up->Configure(48000.0, 16000.0, factor));
    ASSERT_TRUE(down->Configure(48000.0, 18000.0, factor));
    for (int n = 0; n < 64; ++n) {
      up->Upsample(0.5, work.data());
      down->Downsample(work.data());
    }
  }
  // A refused configuration must not allocate either, so this call sits inside the counted span.
  EXPECT_FALSE(up->Configure(16000.0, 16000.0, 2));
  EXPECT_EQ(count.Count(), 0);
  delete up;
  delete down;
}

// BuildSections is skipped on purpose: Configure still has to succeed, and without building the
// sections on the heap itself.
TEST(NoAllocation, ConfiguringABankThatWasNeverBuiltDoesNotAllocateEither) {
  auto* up = new OversamplerBank();
  const AllocationCount count;
  ASSERT_TRUE(up->Configure(48000.0, 16000.0, 2));
  EXPECT_EQ(count.Count(), 0);
  delete up;
}

TEST(NoAllocation, FilterDesignsGlidesRampsAndClipperCrossfades) {
  auto* clipper = new Clipper();
  Biquad filter(48000.0, BiquadParams{1000.0, 0.7, 3.0, 0.0, BiquadType::Peaking});
  SmoothstepRamp smooth;
  LinearRamp linear;
  const AllocationCount count;
  for (int i = 0; i < 3; ++i) {
    filter.Design(BiquadParams{500.0 + 300.0 * i, 0.7, 3.0, 0.0, BiquadType::HighShelf}, true);
    // The rate differs on each pass (44100, 44101, 44102) because setting the current rate again
    // would skip the redesign this test wants to measure.
    filter.SetSampleRate(44100.0 + i);
    filter.Settle(0.1);
    smooth.SetTarget(i, 48);
    linear.SetTarget(i, 48);
    clipper->Set(50.0, 100.0 - 10.0 * i, 40.0, -90.0);  // the second and third capture mid-crossfade
    for (int n = 0; n < 100; ++n) {
      filter.Process(smooth.Next() + linear.Next() + clipper->Process(0.01 * n));
    }
  }
  // Changing the crossfade length and stopping the crossfade belong to the counted span too.
  clipper->SetCrossfadeLength(4800);
  clipper->StopCrossfade();
  EXPECT_EQ(count.Count(), 0);
  delete clipper;
}

}  // namespace
