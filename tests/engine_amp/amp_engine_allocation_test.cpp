/*
 * Runs one engine through factor switches, a host rate change, Prepare, Reset, DNA, knob and
 * bypass changes and further blocks, and requires an allocation count of zero at the end. The
 * engine and the signal buffer are built before the counter, since creating them takes heap
 * memory.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "engine/amp_engine.h"
#include "tests/engine_amp/engine_test_support.h"
#include "tests/support/counting_allocator.h"


namespace {

using test_support::AllocationCount;

TEST(AmpEngineAllocation, AudioThreadOperationsAllocateNothing) {
  auto e = std::make_unique<AmpEngine>(nullptr);
  std::array<unsigned char, kDnaSize> other = e->builtInDna;
  // The XOR flips two bits, so no byte keeps its built-in value: 0x60 becomes 0x41.
  for (unsigned char& b : other) b = static_cast<unsigned char>(b ^ 0x21);
  std::vector<double> buffer = engine_test::TestSignal(512);

  AllocationCount count;
  // The first switch to oversampling only configures the banks built with the engine.
  for (int factor : {2, 8, 4, 1, 3}) {
    e->oversamplingActive = factor > 1;
    e->SetOversampling(factor);
    e->Process(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
  }
  e->hostRate = 44100.0;
  e->SetOversampling(8);
  e->Prepare();
  e->Reset();
  e->ApplyDna(other.data());
  e->ApplyDna(e->builtInDna.data());
  e->SetKnobs(10, 20, 30, 40, 50, 60, 70);
  for (int s = 0; s < 6; ++s) e->SetBypassGainDb(s, -6.0);
  e->sectionEnabled[2] = 0;
  e->toneStackPosition = 2;
  e->Process(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_EQ(count.Count(), 0);
}

}  // namespace
