/*
 * Interpolates each filter's corner, gain and Q between the ends of its range pair, using the knob
 * that governs it. Set stores the ranges and applies the designs, while DesignsFor is static and
 * changes no filter, so a caller can ask for a setting's designs without touching the sound.
 */
#include "engine/tone_stack.h"

#include <cmath>

namespace {

// The ends may fall as well as rise, as with a corner going from 45 to 16 Hz.
double Lerp(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace

ToneStack::ToneStack(double rate) {
  // The filters start as the placeholder design at 48000 Hz.
  for (Biquad* f : {&hpf, &bass, &mid, &treble}) f->enabled = true;
  SetSampleRate(rate);
  Set(kBuiltInRange, 0.0);
}

void ToneStack::SetSampleRate(double rate) {
  if (!(rate > 0.0)) return;
  sampleRate_ = rate;
  for (Biquad* f : {&hpf, &bass, &mid, &treble}) {
    f->SetSampleRate(rate);
    f->ClearState();
  }
}

ToneStack::Designs ToneStack::DesignsFor(const RangeValues& r, double outputGainDb, double bassKnob,
                                         double midKnob, double trebleKnob) {
  const double b = bassKnob / 100.0;
  const double m = midKnob / 100.0;
  const double t = trebleKnob / 100.0;
  Designs d;
  d.hpf = {Lerp(r[0], r[1], b), 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass};
  // The bass corner follows the tenth root of the knob, so it sits near MAX over most of the travel.
  d.bass = {Lerp(r[4], r[5], std::pow(b, 0.1)), 0.7, Lerp(r[2], r[3], b), 0.0, BiquadType::FirstOrderLowShelf};
  // With the built-in range and the knob at 50 this is 630 Hz, Q 0.425 and -15.15 dB.
  d.mid = {Lerp(r[10], r[11], m), Lerp(r[8], r[9], m), Lerp(r[6], r[7], m), 0.0, BiquadType::Peaking};
  // Only this design carries the output gain, so the series applies it once.
  d.treble = {Lerp(r[14], r[15], t), 0.7, Lerp(r[12], r[13], t), outputGainDb, BiquadType::FirstOrderHighShelf};
  return d;
}

void ToneStack::Set(const RangeValues& range, double outputGainDb) {
  range_ = range;
  outputGainDb_ = outputGainDb;
  const Designs d = DesignsFor(range_, outputGainDb_, bassKnob, midKnob, trebleKnob);
  hpf.Design(d.hpf, true);
  bass.Design(d.bass, true);
  mid.Design(d.mid, true);
  treble.Design(d.treble, true);
}
