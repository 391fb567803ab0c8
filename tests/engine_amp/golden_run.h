#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/amp_engine.h"
#include "tests/engine_amp/engine_test_support.h"

namespace engine_test {

inline constexpr int kGoldenSamples = 480;
inline constexpr int kGoldenChangeAt = 240;
inline constexpr int kGoldenFactors[] = {1, 2, 4, 8};

// Fixed input built from integer arithmetic only: a sawtooth under a linear decay plus a little noise.
inline std::vector<double> GoldenInput() {
  std::vector<double> in(kGoldenSamples);
  std::uint32_t noise = 12345u;
  for (int i = 0; i < kGoldenSamples; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double saw = static_cast<double>(i % 40) / 20.0 - 1.0;
    const double decay = 1.0 - static_cast<double>(i) / (2.0 * kGoldenSamples);
    in[i] = 0.3 * decay * saw + static_cast<double>(noise >> 8) / 16777216.0 * 0.02 - 0.01;
  }
  return in;
}

// The built-in engine on the fixed input; half-way, a new DNA and new knobs start gliding and crossfading.
inline std::vector<double> GoldenOutput(int factor) {
  auto e = MakeEngine(factor);
  std::array<unsigned char, kDnaSize> other = e->builtInDna;
  for (std::size_t i = 0; i < kDnaSize; ++i) other[i] = static_cast<unsigned char>(other[i] + 17 * (i % 5) + 3);
  std::vector<double> buffer = GoldenInput();
  e->Process(buffer.data(), buffer.data(), kGoldenChangeAt);
  e->ApplyDna(other.data());
  e->SetKnobs(70, 30, 60, 80, 40, 20, 90);
  e->Process(buffer.data() + kGoldenChangeAt, buffer.data() + kGoldenChangeAt, kGoldenSamples - kGoldenChangeAt);
  return buffer;
}

// Output samples are single-precision values; their bit patterns are what the fixtures keep.
inline std::uint32_t FloatBits(double v) {
  const float f = static_cast<float>(v);
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace engine_test
