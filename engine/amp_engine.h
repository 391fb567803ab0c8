#pragma once

#include <array>

#include "engine/amp_engine_banks.h"
#include "engine/biquad.h"
#include "engine/clipper.h"
#include "engine/dna_parameter_table.h"
#include "engine/oversampling_banks.h"
#include "engine/parameter_ramps.h"
#include "engine/power_amp.h"
#include "engine/power_amp_eq.h"
#include "engine/preamp_stage.h"
#include "engine/tone_stack.h"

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

  // The largest magnitude of an input sample; larger ones are held to it. The highest supply any stage or
  // the power amp can have (the B+ SUPPLY and RAIL maxima of the DNA table): far above any instrument
  // signal, a full-scale one raised by 40 dB included, and low enough that a single sample at it is out of
  // the filters' histories within milliseconds.
  static constexpr double kInputLimitVolts = 600.0;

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
  // Ends every ramp and crossfade and primes the filters for silence, following the chain as it is
  // arranged (section switches, tone-stack position, bypass and master gains). Switched-off sections are
  // primed with what they would get, so that they too rest when switched on. The banks and the DC
  // blocker are not touched.
  void Reset();
  // Reset, and the down bank and the DC blocker primed with the chain's output at rest as well: silence in
  // gives silence out from the first sample, whatever the chain was doing before.
  void ResetToRest();
  // In place is allowed (in == out). False only for a null buffer.
  bool Process(const double* in, double* out, int n);

  // Read access for the plots and for checks.
  const std::array<unsigned char, kDnaSize>& Dna() const { return dna_; }
  const DecodedDna& Decoded() const { return decoded_; }
  const std::array<double, 7>& Knobs() const { return knobs_; }
  int OversamplingFactor() const { return factor_; }
  // Whether the inner chain runs at factor x host rate (oversampling asked for and both banks configured
  // for the present host rate and factor), as of the last Prepare.
  bool IsOversampling() const { return oversampled_; }
  // The rate the inner chain runs at, as of the last Prepare.
  double ProcessingRate() const { return processingRate_; }
  int SmoothingLength() const { return smoothingLength_; }
  double MasterGain() const { return masterGain_; }
  // Stage 0..3 (out-of-range indices are held to it): the target linear gain (negative: the stage inverts)
  // and bias in volts.
  double StageGain(int stage) const { return stageGain_[StageIndex(stage)]; }
  double StageBias(int stage) const { return stageBias_[StageIndex(stage)]; }
  const SmoothstepRamp& StageGainRamp(int stage) const { return gainRamps_[StageIndex(stage)]; }
  const SmoothstepRamp& StageBiasRamp(int stage) const { return biasRamps_[StageIndex(stage)]; }
  // Section 0..5.
  const SmoothstepRamp& BypassRamp(int section) const { return bypassRamps_[section < 0 ? 0 : section > 5 ? 5 : section]; }
  Clipper& StageClipper(int stage) { return stages_[StageIndex(stage)].clipper; }
  const PreampStage& Stage(int stage) const { return stages_[StageIndex(stage)]; }
  PowerAmp& GetPowerAmp() { return powerAmp_; }
  const PowerAmp& GetPowerAmp() const { return powerAmp_; }
  const ToneStack& GetToneStack() const { return toneStack_; }
  const PowerAmpEq& GetPowerAmpEq() const { return powerAmpEq_; }
  const Biquad& DcBlocker() const { return dcBlocker_; }
  const OversamplerBank& UpBank() const { return upBank_; }
  const DownsamplerBank& DownBank() const { return downBank_; }

 private:
  static int StageIndex(int stage) { return stage < 0 ? 0 : stage > 3 ? 3 : stage; }
  void UpdateStageGains();
  // Runs the inner chain over n high-rate slots (n <= kChunkSlots).
  void ProcessSlots(double* slots, int n);

  // The inner chain runs over chunks of this many slots; the ramp lanes hold one value per slot.
  static constexpr int kChunkSlots = 256;

  std::array<double, 7> knobs_{50, 50, 50, 50, 50, 50, 50};
  DecodedDna decoded_{};
  std::array<unsigned char, kDnaSize> dna_{};
  std::array<double, 4> stageGain_{};
  double masterGain_ = 0.125;
  std::array<double, 4> stageBias_{};
  int smoothingLength_ = 240;
  std::array<SmoothstepRamp, 4> gainRamps_{};
  std::array<SmoothstepRamp, 4> biasRamps_{};
  std::array<SmoothstepRamp, 6> bypassRamps_{};
  Biquad dcBlocker_;
  std::array<PreampStage, 4> stages_{};
  PowerAmp powerAmp_;
  ToneStack toneStack_{Biquad::kDefaultSampleRate};
  PowerAmpEq powerAmpEq_{Biquad::kDefaultSampleRate};
  EngineUpBank upBank_{Biquad::kDefaultSampleRate, OversamplingBank::kUpCutoffHz};
  EngineDownBank downBank_{Biquad::kDefaultSampleRate, OversamplingBank::kUpCutoffHz};
  int factor_ = 1;
  // Scratch of Process: the slots of one chunk, its host samples, and the per-slot values of the ramps
  // that are moving (gains 0..3, biases 4..7, bypass gains 8..13).
  std::array<double, kChunkSlots> slots_{};
  std::array<double, kChunkSlots> hostChunk_{};
  std::array<std::array<double, kChunkSlots>, 14> lanes_{};
  std::array<double, kChunkSlots> factorA_{};
  std::array<double, kChunkSlots> factorB_{};
  bool oversampled_ = false;
  double processingRate_ = Biquad::kDefaultSampleRate;
  // The inner chain's output under silence, as of the last Reset.
  double restOutput_ = 0.0;
};
