/*
 * Turns two knobs, two corners and two maximum gains into five filter designs that run in series.
 * Set clamps first and designs from the stored values, so the getters report what the filters
 * really use.
 */
#include "engine/power_amp_eq.h"

#include "engine/numeric_clamp.h"

PowerAmpEq::PowerAmpEq(double rate) {
  for (Biquad& f : filters) {
    f = Biquad(rate, kBiquadPlaceholder);
    f.enabled = true;
  }
  SetSampleRate(rate);
  // Feeds the member defaults through Set, so they are clamped and designed like later values.
  Set(resonance_, presence_, resonanceHz_, resonanceMaxDb_, presenceHz_, presenceMaxDb_);
}

void PowerAmpEq::SetSampleRate(double rate) {
  if (!(rate > 0.0)) return;
  sampleRate_ = rate;
  for (Biquad& f : filters) {
    f.SetSampleRate(rate);
    f.ClearState();
  }
}

void PowerAmpEq::Set(double resonance, double presence, double resonanceHz, double resonanceMaxDb,
                     double presenceHz, double presenceMaxDb) {
  resonance_ = NanIgnoringClamp(resonance, 0.0, 100.0);
  presence_ = NanIgnoringClamp(presence, 0.0, 100.0);
  resonanceHz_ = NanIgnoringClamp(resonanceHz, 1.0, 10000.0);
  resonanceMaxDb_ = NanIgnoringClamp(resonanceMaxDb, -100.0, 100.0);
  presenceHz_ = NanIgnoringClamp(presenceHz, 1.0, 10000.0);
  presenceMaxDb_ = NanIgnoringClamp(presenceMaxDb, -100.0, 100.0);

  filters[0].Design({6.0, 0.3, 0.0, 0.0, BiquadType::HighPass}, true);
  // The knob scales the decibels: 50 % of a 5.3 dB maximum gives 2.65 dB.
  filters[1].Design({resonanceHz_, 0.71, resonanceMaxDb_ * resonance_ / 100.0, 0.0, BiquadType::LowShelf}, true);
  filters[2].Design({presenceHz_, 0.4, presenceMaxDb_ * presence_ / 100.0, 0.0, BiquadType::HighShelf}, true);
  // Follows the presence corner: 1000 Hz puts it at 3700 Hz, and 4.8 dB at half knob gives 1 dB.
  filters[3].Design({3.7 * presenceHz_, 0.7, presenceMaxDb_ / 2.4 * presence_ / 100.0, 0.0, BiquadType::HighShelf},
                    true);
  filters[4].Design({22000.0, 0.3, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
}
