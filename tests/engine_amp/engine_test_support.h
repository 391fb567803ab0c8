#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/amp_engine.h"

namespace engine_test {

// An engine configured the way the plug-in builds one: factor, rate, DNA, knobs at 50, then a reset.
inline std::unique_ptr<AmpEngine> MakeEngine(int factor, double hostRate = 48000.0,
                                             const unsigned char* dna = nullptr) {
  auto e = std::make_unique<AmpEngine>(dna);
  e->oversamplingActive = factor > 1;
  e->SetOversampling(factor);
  e->hostRate = hostRate;
  e->SetOversampling(factor);
  e->Prepare();
  e->ApplyDna(dna != nullptr ? dna : e->builtInDna.data());
  e->SetKnobs(50, 50, 50, 50, 50, 50, 50);
  e->Reset();
  return e;
}

// A decaying two-partial tone loud enough to drive every stage into its rails.
inline std::vector<double> TestSignal(int n, double rate = 48000.0, double amplitude = 0.4) {
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = i / rate;
    s[i] = amplitude * std::exp(-3.0 * t) *
           (std::sin(2.0 * 3.141592653589793 * 196.0 * t) + 0.5 * std::sin(2.0 * 3.141592653589793 * 587.0 * t));
  }
  return s;
}

inline std::vector<double> RunEngine(AmpEngine& e, std::vector<double> buffer) {
  e.Process(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
  return buffer;
}

}  // namespace engine_test
