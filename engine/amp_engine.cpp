#include "engine/amp_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/denormal_guard.h"
#include "engine/numeric_clamp.h"

namespace {

constexpr std::array<unsigned char, kDnaSize> kBuiltInDna = {
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xe0, 0x00,                    // stage 1
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xa0, 0xff,                    // stage 2
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xd0, 0x00,                    // stage 3
    0x00, 0x80, 0x80, 0x30, 0xff, 0x00, 0x80, 0x80, 0x80, 0xff, 0x00,                    // stage 4
    0x60, 0x40, 0x60, 0x7b, 0x90, 0x90, 0x50, 0x70, 0x55, 0x40, 0x70, 0x60, 0x60, 0x7c,  // tone stack
    0x60, 0x87,                                                                          //
    0xb0, 0xe0, 0xd8, 0x80, 0x80, 0xd0, 0x10, 0x80, 0xd0, 0x80, 0x90, 0x90, 0xa0,        // power amp, equaliser
};

constexpr double kUpCutoffHz = OversamplingBank::kUpCutoffHz;
constexpr double kDownCutoffHz = OversamplingBank::kDownCutoffHz;

}  // namespace

AmpEngine::AmpEngine(const unsigned char* dna) {
  builtInDna = kBuiltInDna;
  // The bypass gains start at unity; a first target is taken at once.
  for (SmoothstepRamp& r : bypassRamps_) r.SetTarget(1.0, smoothingLength_);

  for (PreampStage& stage : stages_) {
    stage.hpf.enabled = true;
    stage.shelf.enabled = true;
    stage.lpf.enabled = true;
  }
  // The banks' sections live inside the engine from the start, so that switching oversampling on while
  // audio runs only has to configure them.
  upBank_.BuildSections();
  downBank_.BuildSections();
  dcBlocker_.enabled = true;
  dcBlocker_.Design(BiquadParams{2.0, 1.0, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);

  if (hostRate > 0.0) {
    SetOversampling(1);
    Prepare();
  }
  ApplyDna(dna != nullptr ? dna : builtInDna.data());
  SetKnobs(knobs_[0], knobs_[1], knobs_[2], knobs_[3], knobs_[4], knobs_[5], knobs_[6]);
  Reset();
}

AmpEngine::~AmpEngine() = default;

DecodedDna AmpEngine::DecodeDna(const unsigned char* dna) {
  const unsigned char* bytes = dna != nullptr ? dna : kBuiltInDna.data();
  DecodedDna d{};
  for (std::size_t i = 0; i < kDnaSize; ++i) d[i] = DecodeDnaByte(i, bytes[i]);
  return d;
}

void AmpEngine::ApplyDna(const unsigned char* dna) {
  if (dna == nullptr) return;
  std::memcpy(dna_.data(), dna, kDnaSize);
  decoded_ = DecodeDna(dna_.data());
  const DecodedDna& d = decoded_;
  const int n = smoothingLength_;

  // Every bias is aimed before any filter is touched.
  std::array<double, 4> lowerRail{};
  for (int s = 0; s < 4; ++s) {
    const std::size_t b = kDnaStageBytes * s;
    // The lower rail is a share of the upper one (same sign); the bias sits a share of the way up.
    lowerRail[s] = d[b + 4] * d[b + 5] / 100.0;
    stageBias_[s] = lowerRail[s] + d[b + 6] / 100.0 * (d[b + 4] - lowerRail[s]);
    biasRamps_[s].SetTarget(stageBias_[s], n);
  }
  for (int s = 0; s < 4; ++s) {
    const std::size_t b = kDnaStageBytes * s;
    PreampStage& stage = stages_[s];
    stage.hpf.Design(BiquadParams{d[b], 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);
    stage.shelf.Design(BiquadParams{d[b + 1], 0.7, d[b + 2], 0.0, BiquadType::FirstOrderHighShelf}, true);
    stage.clipper.Set(d[b + 7], d[b + 4], d[b + 8], lowerRail[s]);
    stage.lpf.Design(BiquadParams{d[b + 9], 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
  }
  UpdateStageGains();

  ToneStack::RangeValues range;
  std::copy(d.begin() + kDnaToneStackStart, d.begin() + kDnaPowerAmpStart, range.begin());
  toneStack_.Set(range, 0.0);

  const double width = d[66] / 100.0 * std::min(std::fabs(d[61]), std::fabs(d[62]));
  powerAmp_.Set(d[68], d[65], width, std::pow(10.0, d[60] / 20.0), d[63], d[64], d[61], d[62], d[67]);
  powerAmpEq_.Set(knobs_[5], knobs_[6], d[69], d[70], d[71], d[72]);
}

void AmpEngine::UpdateStageGains() {
  const double gainKnob = knobs_[0];
  for (int s = 0; s < 4; ++s) {
    const std::size_t b = kDnaStageBytes * s;
    const double db = decoded_[b + 3] - 120.0 * (1.0 - gainKnob / 100.0) * decoded_[b + 10] / 100.0;
    stageGain_[s] = -std::pow(10.0, db / 20.0);
    gainRamps_[s].SetTarget(stageGain_[s], smoothingLength_);
  }
}

void AmpEngine::SetKnobs(double gain, double bass, double mid, double treble, double master, double resonance,
                         double presence) {
  const double values[7] = {gain, bass, mid, treble, master, resonance, presence};
  for (int k = 0; k < 7; ++k) knobs_[k] = NanIgnoringClamp(values[k], 0.0, 100.0);
  const double m = knobs_[4] / 100.0;
  masterGain_ = m * m * m;
  UpdateStageGains();
  toneStack_.bassKnob = knobs_[1];
  toneStack_.midKnob = knobs_[2];
  toneStack_.trebleKnob = knobs_[3];
  toneStack_.Set(toneStack_.Range(), toneStack_.OutputGainDb());
  const DecodedDna& d = decoded_;
  powerAmpEq_.Set(knobs_[5], knobs_[6], d[69], d[70], d[71], d[72]);
}

void AmpEngine::SetBypassGainDb(int section, double db) {
  if (section < 0 || section > 5 || !std::isfinite(db)) return;
  bypassRamps_[section].SetTarget(std::pow(10.0, NanIgnoringClamp(db, -60.0, 60.0) / 20.0), smoothingLength_);
}

void AmpEngine::SetOversampling(int factor) {
  factor_ = std::clamp(factor, 1, 8);
  // Both fail at factor 1 (and for a host rate too low for the factor) and then keep what they had.
  upBank_.Configure(hostRate, kUpCutoffHz, factor_);
  downBank_.Configure(hostRate, kDownCutoffHz, factor_);
  Prepare();
}

void AmpEngine::Prepare() {
  // Banks that could not be configured for this host rate and factor would produce garbage: the chain then
  // runs once per host sample, at the host rate.
  oversampled_ = oversamplingActive != 0 && factor_ >= 2 && upBank_.IsConfiguredFor(hostRate, factor_) &&
                 downBank_.IsConfiguredFor(hostRate, factor_);
  const double r = oversampled_ ? factor_ * hostRate : hostRate;
  processingRate_ = r;
  // A rate that is not a usable number gives no smoothing rather than an undefined length.
  smoothingLength_ = static_cast<int>(std::trunc(NanIgnoringClamp(0.1 * r + 0.5, 0.0, 1.0e9)));

  for (PreampStage& stage : stages_) stage.clipper.SetCrossfadeLength(smoothingLength_);
  powerAmp_.SetRampLength(smoothingLength_);

  for (PreampStage& stage : stages_) {
    if (r > 0.0) {
      stage.hpf.SetSampleRate(r);
      stage.shelf.SetSampleRate(r);
      stage.lpf.SetSampleRate(r);
    }
    stage.hpf.ClearState();
    stage.shelf.ClearState();
    stage.lpf.ClearState();
  }
  powerAmp_.SetSampleRate(r);
  toneStack_.SetSampleRate(r);
  powerAmpEq_.SetSampleRate(r);

  // The DC blocker always runs at the host rate.
  if (hostRate > 0.0) dcBlocker_.SetSampleRate(hostRate);
  dcBlocker_.ClearState();
}

void AmpEngine::Reset() {
  for (PreampStage& stage : stages_) stage.clipper.StopCrossfade();
  for (SmoothstepRamp& r : gainRamps_) r.Snap();
  for (SmoothstepRamp& r : biasRamps_) r.Snap();
  for (SmoothstepRamp& r : bypassRamps_) r.Snap();

  // Prime every filter with the state the chain rests in under silence, stage by stage, as if the tone
  // stack sat after stage 4 and the bypass and master gains were 1.
  stages_[0].hpf.Settle(0.0);
  stages_[0].shelf.Settle(0.0);
  double rest = 0.0;
  for (int s = 0; s < 4; ++s) {
    rest = stages_[s].clipper.Process(stageBias_[s]);
    stages_[s].lpf.Settle(rest);
    if (s < 3) {
      stages_[s + 1].hpf.Settle(rest);
      stages_[s + 1].shelf.Settle(0.0);
    }
  }
  toneStack_.hpf.Settle(rest);
  toneStack_.bass.Settle(0.0);
  toneStack_.mid.Settle(0.0);
  toneStack_.treble.Settle(0.0);

  powerAmp_.Settle();
  powerAmp_.hpf.Settle(sectionEnabled[4] ? 0.0 : rest);
  powerAmp_.lpf.Settle(powerAmp_.clipper.Curve(0.0));
  const double p = powerAmp_.lpf.Process(powerAmp_.Process(powerAmp_.hpf.Process(0.0)));

  powerAmpEq_.filters[0].Settle(p);
  for (int k = 1; k < PowerAmpEq::kFilterCount; ++k) powerAmpEq_.filters[k].Settle(0.0);
}

inline double AmpEngine::ProcessSlot(double y) {
  // Every ramp advances whatever the section switches, so a section switched back on finds its targets.
  double g[4], b[4], bypass[6];
  for (int s = 0; s < 4; ++s) g[s] = gainRamps_[s].Next();
  for (int s = 0; s < 4; ++s) b[s] = biasRamps_[s].Next();
  for (int k = 0; k < 6; ++k) bypass[k] = bypassRamps_[k].Next();

  for (int s = 0; s < 4; ++s) {
    y = sectionEnabled[s] ? stages_[s].Process(y, g[s], b[s]) : y * bypass[s];
    if (toneStackPosition == s + 1) y = sectionEnabled[4] ? toneStack_.Process(y) : y * bypass[4];
  }
  if (sectionEnabled[5]) {
    // The master gain acts only through the power amp.
    y = powerAmpEq_.Process(powerAmp_.lpf.Process(powerAmp_.Process(powerAmp_.hpf.Process(y * masterGain_))));
  } else {
    y = y * bypass[5];
  }
  return y;
}

bool AmpEngine::Process(const double* in, double* out, int n) {
  if (in == nullptr || out == nullptr) return false;
  if (n < 1) return true;
  DenormalGuard guard;
  for (int i = 0; i < n; ++i) {
    double x = in[i];
    // One non-finite sample would stay in every filter's history for good and silence the channel.
    if (!std::isfinite(x)) x = 0.0;
    double v;
    if (oversampled_) {
      upBank_.Upsample(x, work_.data());
      for (int j = 0; j < factor_; ++j) work_[j] = ProcessSlot(work_[j]);
      v = downBank_.Downsample(work_.data());
    } else {
      v = ProcessSlot(x);
    }
    v = dcBlocker_.Process(v);
    out[i] = static_cast<double>(static_cast<float>(v));
  }
  return true;
}
