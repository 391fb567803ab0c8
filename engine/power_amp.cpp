/*
 * Clamps and stores the output stage's settings, then hands them to the ramps, the clipper and the
 * two filters. The audio path later draws on the ramps once per sample, so the ramp length in
 * force when Set runs decides how long a change glides. Settle ends those glides and leaves the
 * filters alone.
 */
#include "engine/power_amp.h"

#include "engine/numeric_clamp.h"

PowerAmp::PowerAmp() {
  // The filters start as the placeholder design at 48000 Hz.
  lpf.enabled = true;
  hpf.enabled = true;
  SetSampleRate(Biquad::kDefaultSampleRate);
  // The ramps are still uninitialised here and take these targets at once: drive begins at 10
  // instead of gliding up from its member default of 1.
  Set(15000.0, 50.0, 50.0, 10.0, 50.0, 50.0, 300.0, -270.0, 2.0);
}

void PowerAmp::SetSampleRate(double rate) {
  // Written as a negation so that NaN is turned away too.
  if (!(rate > 0.0)) return;
  sampleRate_ = rate;
  lpf.SetSampleRate(rate);
  hpf.SetSampleRate(rate);
}

void PowerAmp::SetRampLength(int n) {
  n_ = n > 0 ? n : 0;
  clipper.SetCrossfadeLength(n_);
  // The stored values are already the ramps' targets, so a glide under way keeps its old step.
  crossoverRamp_.SetTarget(crossover_, n_);
  widthRamp_.SetTarget(width_, n_);
  driveRamp_.SetTarget(drive_, n_);
}

void PowerAmp::Set(double bandwidthHz, double crossoverPercent, double width, double drive, double upperHardness,
                   double lowerHardness, double upperRail, double lowerRail, double couplingHz) {
  bandwidth_ = NanIgnoringClamp(bandwidthHz, 100.0, 22000.0);
  crossover_ = NanIgnoringClamp(crossoverPercent, 0.0, 100.0) / 100.0;
  width_ = NanIgnoringClamp(width, 0.0, 1000.0);
  drive_ = NanIgnoringClamp(drive, -10000.0, 10000.0);
  upperHardness_ = NanIgnoringClamp(upperHardness, 0.0, 100.0);
  lowerHardness_ = NanIgnoringClamp(lowerHardness, 0.0, 100.0);
  upperRail_ = NanIgnoringClamp(upperRail, -1000.0, 1000.0);
  lowerRail_ = NanIgnoringClamp(lowerRail, -1000.0, 1000.0);
  // The clamp keeps a NaN corner off the filter (it would be designed near Nyquist and mute the signal).
  coupling_ = NanIgnoringClamp(couplingHz, 0.2, 2000.0);

  crossoverRamp_.SetTarget(crossover_, n_);
  widthRamp_.SetTarget(width_, n_);
  driveRamp_.SetTarget(drive_, n_);

  clipper.Set(upperHardness_, upperRail_, lowerHardness_, lowerRail_);

  // Tests the raw argument; NaN compares false and takes the low-pass branch with the clamped
  // value.
  if (bandwidthHz > kLowPassOffAboveHz) {
    lpf.enabled = false;
  } else {
    lpf.Design(BiquadParams{bandwidth_, 1.0, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
    lpf.enabled = true;
  }
  hpf.Design(BiquadParams{coupling_, 1.0, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);
  hpf.enabled = true;
}

void PowerAmp::Settle() {
  clipper.StopCrossfade();
  crossoverRamp_.Snap();
  widthRamp_.Snap();
  driveRamp_.Snap();
}
