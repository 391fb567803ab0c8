/*
 * Runs the engine on a fixed input at several oversampling factors and compares the output, as
 * single-precision bit patterns, with hexadecimal words read from one text file per factor.
 */
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine_amp/golden_run.h"

namespace {

// A file that cannot be opened yields an empty vector, which the size check in the test turns into
// a failure.
std::vector<std::uint32_t> ReadFixture(int factor) {
  const std::string path = std::string(TUBRIX_ENGINE_AMP_FIXTURES) + "/golden_x" + std::to_string(factor) + ".txt";
  std::ifstream in(path);
  std::vector<std::uint32_t> words;
  std::string word;
  while (in >> word) words.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
  return words;
}

// Guards the engine's numbers: any change to the arithmetic of the chain shows up here bit for bit.
TEST(AmpEngineGoldenOutput, MatchesTheRecordedOutputAtEveryFactor) {
  for (int factor : engine_test::kGoldenFactors) {
    SCOPED_TRACE(factor);
    const std::vector<std::uint32_t> expected = ReadFixture(factor);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(engine_test::kGoldenSamples));
    const std::vector<double> out = engine_test::GoldenOutput(factor);
    int mismatches = 0;
    for (int i = 0; i < engine_test::kGoldenSamples; ++i) {
      // The count goes up on every mismatch, but only the first five are printed.
      if (engine_test::FloatBits(out[i]) != expected[i] && ++mismatches <= 5) {
        ADD_FAILURE() << "sample " << i << ": " << std::hex << engine_test::FloatBits(out[i]) << " != "
                      << expected[i];
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
