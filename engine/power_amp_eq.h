#pragma once

#include "engine/biquad.h"
#include "engine/filter_block.h"

// The fixed equaliser after the power amp: a subsonic high-pass, the resonance low shelf, two presence high
// shelves and a 22 kHz roll-off; the resonance and presence knobs scale the shelves' gains.
class PowerAmpEq {
 public:
  static constexpr int kFilterCount = 5;

  explicit PowerAmpEq(double rate);

  // Nothing for a rate that is not positive; otherwise re-rates the filters and clears their history.
  void SetSampleRate(double rate);
  // Knobs 0..100, corners 1..10000 Hz, maximum gains -100..100 dB; clamped silently. Redesigns with glide.
  void Set(double resonance, double presence, double resonanceHz, double resonanceMaxDb, double presenceHz,
           double presenceMaxDb);
  double Process(double x) {
    return filters[4].Process(filters[3].Process(filters[2].Process(filters[1].Process(filters[0].Process(x)))));
  }

  // Process over a block, sample for sample the same.
  void ProcessBlock(double* buf, int n) { FilterCascadeBlock(filters, kFilterCount, buf, n); }

  double SampleRate() const { return sampleRate_; }
  double Resonance() const { return resonance_; }
  double Presence() const { return presence_; }
  double ResonanceHz() const { return resonanceHz_; }
  double ResonanceMaxDb() const { return resonanceMaxDb_; }
  double PresenceHz() const { return presenceHz_; }
  double PresenceMaxDb() const { return presenceMaxDb_; }

  // In signal order: 6 Hz high-pass, resonance shelf, presence shelf, upper presence shelf, roll-off.
  Biquad filters[kFilterCount];

 private:
  double sampleRate_ = Biquad::kDefaultSampleRate;
  double resonance_ = 50.0;
  double presence_ = 50.0;
  double resonanceHz_ = 125.0;
  double resonanceMaxDb_ = 5.3;
  double presenceHz_ = 1000.0;
  double presenceMaxDb_ = 4.8;
};
