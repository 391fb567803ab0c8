#pragma once

#include <array>

#include "engine/biquad.h"
#include "engine/filter_block.h"

// The bass/mid/treble network: a high-pass, a bass shelf, a mid peak and a treble shelf whose corners, gains
// and Q move between the MIN and MAX values of the DNA's tone-stack block as the knobs turn.
class ToneStack {
 public:
  // MIN/MAX pairs in DNA order: high-pass corner, bass gain, bass corner, mid gain, mid Q, mid centre,
  // treble gain, treble corner.
  using RangeValues = std::array<double, 16>;
  static constexpr RangeValues kBuiltInRange = {45.0,  16.0, -15.0, -2.5, 180.0, 180.0, -20.8,  -9.5,
                                                0.5,   0.35, 700.0, 560.0, -15.0, -1.5, 1100.0, 2800.0};

  explicit ToneStack(double rate);

  // Nothing for a rate that is not positive; otherwise re-rates the filters and clears their history.
  void SetSampleRate(double rate);
  // Stores the ranges and redesigns the four filters from the present knobs, with glide.
  void Set(const RangeValues& range, double outputGainDb);
  double Process(double x) { return treble.Process(mid.Process(bass.Process(hpf.Process(x)))); }
  // Process over a block, sample for sample the same.
  void ProcessBlock(double* buf, int n) {
    FilterBlock2(hpf, bass, buf, n);
    FilterBlock2(mid, treble, buf, n);
  }

  const RangeValues& Range() const { return range_; }
  double OutputGainDb() const { return outputGainDb_; }
  double SampleRate() const { return sampleRate_; }

  // The design a knob setting gives each filter, as Set applies it.
  struct Designs {
    BiquadParams hpf;
    BiquadParams bass;
    BiquadParams mid;
    BiquadParams treble;
  };
  static Designs DesignsFor(const RangeValues& range, double outputGainDb, double bassKnob, double midKnob,
                            double trebleKnob);

  Biquad hpf;
  Biquad bass;
  Biquad mid;
  Biquad treble;

  // Knob values 0..100; the owner writes them (clamped) and then calls Set with the stored ranges.
  double bassKnob = 50.0;
  double midKnob = 50.0;
  double trebleKnob = 50.0;

 private:
  RangeValues range_ = kBuiltInRange;
  double outputGainDb_ = 0.0;
  double sampleRate_ = Biquad::kDefaultSampleRate;
};
