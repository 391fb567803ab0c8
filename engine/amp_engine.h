#pragma once

#include <array>

#include "engine/dna_parameter_table.h"

class Clipper;
class PowerAmp;

// One channel of the amplifier: four preamp stages, a movable tone stack, the power amp with its equaliser
// and a DC blocker, with the inner chain optionally running at 2..8 times the host rate. Every DNA, knob and
// bypass-gain change glides over 0.1 s at the processing rate. Used from one thread at a time; after
// construction no operation allocates, locks or throws.
class AmpEngine {
 public:
  // Written by the owner between calls. `oversamplingActive` and `hostRate` take effect through the next
  // SetOversampling and Prepare; `toneStackPosition` (1..4, anything else leaves the tone stack out) and
  // `sectionEnabled` (preamp1..4, tone stack, power amp) at the next sample.
  unsigned char oversamplingActive = 0;
  std::array<unsigned char, kDnaSize> builtInDna{};
  double hostRate = 48000.0;
  int toneStackPosition = 4;
  std::array<unsigned char, 6> sectionEnabled{1, 1, 1, 1, 1, 1};

  // Null means the built-in DNA. The new engine rests on its DNA at 48000 Hz, factor 1.
  explicit AmpEngine(const unsigned char* dna = nullptr);
  ~AmpEngine();
  AmpEngine(const AmpEngine&) = delete;
  AmpEngine& operator=(const AmpEngine&) = delete;

  // Decodes 73 bytes without touching any engine state; null decodes the built-in DNA.
  static DecodedDna DecodeDna(const unsigned char* dna);

  // Re-aims everything that depends on the DNA (glides, ramps, clipper crossfades); null is ignored.
  void ApplyDna(const unsigned char* dna);
  void SetKnobs(double gain, double bass, double mid, double treble, double master, double resonance,
                double presence);
  // Section 0..5 (preamp1..4, tone stack, power amp); the gain applies while the section is switched off.
  void SetBypassGainDb(int section, double db);
  void SetOversampling(int factor);
  // Rate-dependent set-up; clears the filters' history.
  void Prepare();
  // Ends every ramp and crossfade and primes the filters for silence.
  void Reset();
  // In place is allowed (in == out). False only for a null buffer.
  bool Process(const double* in, double* out, int n);

  // Read access for the plots and for checks.
  const std::array<unsigned char, kDnaSize>& Dna() const { return dna_; }
  const DecodedDna& Decoded() const { return decoded_; }
  const std::array<double, 7>& Knobs() const { return knobs_; }
  int OversamplingFactor() const { return factor_; }
  int SmoothingLength() const { return smoothingLength_; }
  double MasterGain() const { return masterGain_; }
  // Stage 0..3: the target linear gain (negative: the stage inverts) and bias in volts.
  double StageGain(int stage) const;
  double StageBias(int stage) const;
  // Stage 0..3.
  Clipper& StageClipper(int stage);
  PowerAmp& GetPowerAmp();

 private:
  void UpdateStageGains();

  std::array<double, 7> knobs_{50, 50, 50, 50, 50, 50, 50};
  DecodedDna decoded_{};
  std::array<unsigned char, kDnaSize> dna_{};
  std::array<double, 4> stageGain_{};
  double masterGain_ = 0.125;
  std::array<double, 4> stageBias_{};
  int smoothingLength_ = 240;
  int factor_ = 1;
};
