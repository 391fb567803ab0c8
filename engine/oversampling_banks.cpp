/*
 * Prepares the low-pass cascade that the up and down banks run at the raised rate. Configure
 * checks its arguments before touching any member, builds the sections on first use, then designs
 * each one.
 */
#include "engine/oversampling_banks.h"

#include <cmath>
#include <numbers>

double OversamplingBank::ButterworthQ(int k) {
  // Q climbs from about 0.50 at k = 0 to about 7.01 at k = 10.
  return 1.0 / (2.0 * std::cos((2 * k + 1) * std::numbers::pi / 44.0));
}

void OversamplingBank::BuildSections() {
  if (sectionsBuilt_) return;
  for (int k = 0; k < kSectionCount; ++k) sections_[k] = Biquad(Biquad::kDefaultSampleRate, kBiquadPlaceholder);
  sectionsBuilt_ = true;
}

bool OversamplingBank::Configure(double hostRate, double cutoffHz, int factor) {
  if (!(hostRate > 0.0) || !std::isfinite(hostRate)) return false;
  if (factor < 2 || factor > kMaxFactor) return false;
  if (cutoffHz >= factor * hostRate / 2.1) return false;

  BuildSections();
  for (int k = 0; k < kSectionCount; ++k) {
    sectionQ_[k] = ButterworthQ(k);
    sectionOrder_[k] = 2;
  }
  hostRate_ = hostRate;
  cutoff_ = cutoffHz;
  count_ = kSectionCount;
  factor_ = factor;

  const double rate = factor * hostRate;
  for (int k = 0; k < count_; ++k) {
    Biquad& section = sections_[k];
    section.enabled = true;
    section.SetSampleRate(rate);
    const BiquadType type = sectionOrder_[k] == 1 ? BiquadType::FirstOrderLowPass : BiquadType::LowPass;
    section.Design(BiquadParams{cutoffHz, sectionQ_[k], 0.0, 0.0, type}, true);
    // Must follow Design: it ends the glide at once, so the first sample meets the final
    // coefficients.
    section.Settle(0.0);
  }
  return true;
}
