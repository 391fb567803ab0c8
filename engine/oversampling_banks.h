#pragma once

#include <array>

#include "engine/biquad.h"

// What the up and down banks share: a cascade of eleven second-order low-pass sections with the pole pairs
// of a 22nd-order Butterworth filter, running at factor x the host rate.
class OversamplingBank {
 public:
  static constexpr int kSectionCapacity = 20;
  static constexpr int kSectionCount = 11;
  static constexpr int kMaxFactor = 8;
  static constexpr double kUpCutoffHz = 16000.0;
  static constexpr double kDownCutoffHz = 18000.0;

  explicit OversamplingBank(double hostRate = Biquad::kDefaultSampleRate, double cutoffHz = kUpCutoffHz)
      : hostRate_(hostRate), cutoff_(cutoffHz) {}

  // Creates the sections (placeholders until configured). The sections live inside the bank, so neither
  // this nor any later configuration allocates; the engine calls it when it is built so that the first
  // switch to oversampling on the audio thread only configures. Configure builds them too if needed.
  void BuildSections();
  // Fails, changing nothing, for a host rate that is not a positive finite number, a factor outside 2..8 or
  // a cutoff at or above factor x host rate / 2.1. Otherwise every section is redesigned for factor x host
  // rate and settled to a zero history.
  bool Configure(double hostRate, double cutoffHz, int factor);

  bool HasSections() const { return sectionsBuilt_; }
  // Whether the last successful configuration was for this host rate and factor.
  bool IsConfiguredFor(double hostRate, int factor) const {
    return sectionsBuilt_ && count_ >= 1 && factor_ == factor && hostRate_ == hostRate;
  }
  int Count() const { return count_; }
  int Factor() const { return factor_; }
  double HostRate() const { return hostRate_; }
  double Cutoff() const { return cutoff_; }
  double SectionQ(int k) const { return sectionQ_[k]; }
  int SectionOrder(int k) const { return sectionOrder_[k]; }
  const Biquad& Section(int k) const { return sections_[k]; }

  // Q of section k of the cascade: 1 / (2 cos((2k + 1) pi / 44)).
  static double ButterworthQ(int k);

  // Primes every section with the steady state for a constant input v; returns the cascade's output for v.
  double SettleAt(double v) {
    for (int k = 0; k < count_; ++k) v = sections_[k].SettleAt(v);
    return v;
  }

 protected:
  double RunCascade(double x) {
    for (int k = 0; k < count_; ++k) x = sections_[k].Process(x);
    return x;
  }
  bool Runnable() const { return sectionsBuilt_ && count_ >= 1 && factor_ >= 1; }

  std::array<Biquad, kSectionCapacity> sections_{};
  bool sectionsBuilt_ = false;
  int count_ = 0;
  int factor_ = 0;
  double hostRate_;
  double cutoff_;
  std::array<double, kSectionCapacity> sectionQ_{};
  std::array<int, kSectionCapacity> sectionOrder_{};
};

// Turns each host-rate sample into factor high-rate samples: the input held for each slot, smoothed by the
// cascade.
class OversamplerBank : public OversamplingBank {
 public:
  using OversamplingBank::OversamplingBank;

  // Fills work[0 .. factor-1] for one host sample; a bank never configured leaves them alone.
  void Upsample(double x, double* work) {
    if (!Runnable()) return;
    for (int j = 0; j < factor_; ++j) work[j] = RunCascade(x);
  }
};

// Low-passes the high-rate results of one host sample and keeps the first of the group.
class DownsamplerBank : public OversamplingBank {
 public:
  explicit DownsamplerBank(double hostRate = Biquad::kDefaultSampleRate, double cutoffHz = kUpCutoffHz)
      : OversamplingBank(hostRate, cutoffHz) {}

  double Downsample(const double* work) {
    for (int j = 0; j < factor_; ++j) output_[j] = RunCascade(work[j]);
    return output_[0];
  }

  const std::array<double, kMaxFactor>& Output() const { return output_; }

 private:
  std::array<double, kMaxFactor> output_{};
};
