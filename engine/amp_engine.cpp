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
  powerAmp_.Settle();

  // Walk the chain on silence as ProcessSlots runs it, priming each filter with the constant it rests on.
  // A stage or tone stack that is switched off is primed with what it would get, and passes y on scaled.
  // A stage's low-pass passes its constant unchanged, so the clipper's output at rest goes on as it is.
  auto primeStage = [this](int s, double y) {
    PreampStage& stage = stages_[s];
    const double shaped = stage.shelf.SettleAt(stage.hpf.SettleAt(y));
    const double rest = stage.clipper.Process(gainRamps_[s].current * shaped + biasRamps_[s].current);
    stage.lpf.Settle(rest);
    return rest;
  };
  auto primeToneStack = [this](double y) {
    return toneStack_.treble.SettleAt(toneStack_.mid.SettleAt(toneStack_.bass.SettleAt(toneStack_.hpf.SettleAt(y))));
  };
  double y = 0.0;
  bool toneStackPrimed = false;
  for (int s = 0; s < 4; ++s) {
    const double staged = primeStage(s, y);
    y = sectionEnabled[s] ? staged : y * bypassRamps_[s].current;
    if (toneStackPosition == s + 1) {
      const double toned = primeToneStack(y);
      toneStackPrimed = true;
      y = sectionEnabled[4] ? toned : y * bypassRamps_[4].current;
    }
  }
  // Out of the chain altogether: ready for the place after stage 4.
  if (!toneStackPrimed) primeToneStack(y);

  // The coupling high-pass takes out whatever constant reaches the power amp; one sample through the
  // primed section gives its output at rest.
  const double in = y * masterGain_;
  powerAmp_.hpf.Settle(in);
  const double driven = powerAmp_.Process(powerAmp_.hpf.Process(in));
  powerAmp_.lpf.Settle(driven);
  double p = powerAmp_.lpf.Process(driven);
  for (Biquad& f : powerAmpEq_.filters) p = f.SettleAt(p);
  restOutput_ = sectionEnabled[5] ? p : y * bypassRamps_[5].current;
}

void AmpEngine::ResetToRest() {
  Reset();
  const double v = oversampled_ ? downBank_.SettleAt(restOutput_) : restOutput_;
  dcBlocker_.Settle(v);
}

namespace {

// Shared smoothstep factors of one ramp position: for step i, a[i] = 3 - 2t and b[i] = t^2 with
// t = min(1, (elapsed + i) / length). Ramps aimed together (a DNA change aims eight at once) share them.
struct SmoothstepFactors {
  int elapsed = -1;
  int length = -1;
  int steps = 0;
};

// Advances a moving ramp over n slots and writes the value of each into lane: exactly the values and the
// final state that n calls of SmoothstepRamp::Next give, with the t-dependent factors taken from a and b.
void FillRampLane(SmoothstepRamp& r, int n, double* lane, const double* a, const double* b) {
  const int steps = std::min(n, r.remaining);
  const double start = r.start;
  const double span = r.target - start;
  for (int i = 0; i < steps; ++i) lane[i] = start + span * a[i] * b[i];
  // The last step of a ramp lands on the target exactly.
  if (steps == r.remaining) lane[steps - 1] = r.target;
  r.elapsed += steps;
  r.remaining -= steps;
  r.current = lane[steps - 1];
  for (int i = steps; i < n; ++i) lane[i] = r.current;
}

void ComputeSmoothstepFactors(const SmoothstepRamp& r, int n, double* a, double* b) {
  for (int i = 0; i < n; ++i) {
    double t = 1.0;
    if (r.length >= 1) {
      t = static_cast<double>(r.elapsed + i) / static_cast<double>(r.length);
      if (t > 1.0) t = 1.0;
    }
    a[i] = 3.0 - 2.0 * t;
    b[i] = t * t;
  }
}

}  // namespace

void AmpEngine::ProcessSlots(double* y, int n) {
  // Every ramp advances whatever the section switches, so a section switched back on finds its targets.
  // A ramp at rest gives the same value for the whole chunk; a moving one fills its lane slot by slot.
  SmoothstepRamp* ramps[14];
  for (int s = 0; s < 4; ++s) {
    ramps[s] = &gainRamps_[s];
    ramps[4 + s] = &biasRamps_[s];
  }
  for (int k = 0; k < 6; ++k) ramps[8 + k] = &bypassRamps_[k];
  double rest[14];
  bool moving[14];
  SmoothstepFactors factors;
  for (int r = 0; r < 14; ++r) {
    SmoothstepRamp& ramp = *ramps[r];
    moving[r] = ramp.remaining > 0;
    if (moving[r]) {
      if (ramp.elapsed != factors.elapsed || ramp.length != factors.length) {
        ComputeSmoothstepFactors(ramp, n, factorA_.data(), factorB_.data());
        factors.elapsed = ramp.elapsed;
        factors.length = ramp.length;
      }
      FillRampLane(ramp, n, lanes_[r].data(), factorA_.data(), factorB_.data());
    }
    rest[r] = ramp.current;
  }
  auto scale = [&](int r) {
    if (moving[r]) {
      const double* lane = lanes_[r].data();
      for (int i = 0; i < n; ++i) y[i] = y[i] * lane[i];
    } else {
      const double g = rest[r];
      for (int i = 0; i < n; ++i) y[i] = y[i] * g;
    }
  };

  for (int s = 0; s < 4; ++s) {
    if (sectionEnabled[s]) {
      PreampStage& stage = stages_[s];
      if (moving[s] || moving[4 + s]) {
        if (!moving[s]) std::fill_n(lanes_[s].data(), n, rest[s]);
        if (!moving[4 + s]) std::fill_n(lanes_[4 + s].data(), n, rest[4 + s]);
        stage.ProcessBlock<1, 1>(y, n, lanes_[s].data(), lanes_[4 + s].data());
      } else {
        stage.ProcessBlock<0, 0>(y, n, &rest[s], &rest[4 + s]);
      }
    } else {
      scale(8 + s);
    }
    if (toneStackPosition == s + 1) {
      if (sectionEnabled[4]) {
        toneStack_.ProcessBlock(y, n);
      } else {
        scale(12);
      }
    }
  }
  if (sectionEnabled[5]) {
    // The master gain acts only through the power amp.
    powerAmp_.ProcessBlock(y, n, masterGain_);
    powerAmpEq_.ProcessBlock(y, n);
  } else {
    scale(13);
  }
}

bool AmpEngine::Process(const double* in, double* out, int n) {
  if (in == nullptr || out == nullptr) return false;
  if (n < 1) return true;
  DenormalGuard guard;
  const int factor = oversampled_ ? factor_ : 1;
  const int hostPerChunk = kChunkSlots / factor;
  double* host = hostChunk_.data();
  double* slots = slots_.data();
  for (int pos = 0; pos < n; pos += hostPerChunk) {
    const int m = std::min(hostPerChunk, n - pos);
    for (int j = 0; j < m; ++j) {
      const double x = in[pos + j];
      // One non-finite sample would stay in every filter's history for good and silence the channel; one
      // far beyond any supply voltage would take seconds to decay out of them. Nothing a stage can carry
      // lies beyond the largest supply, so a sample is held to it.
      host[j] = std::isfinite(x) ? std::clamp(x, -kInputLimitVolts, kInputLimitVolts) : 0.0;
    }
    if (factor > 1) {
      upBank_.UpsampleBlock(host, m, slots);
      ProcessSlots(slots, m * factor);
      downBank_.DownsampleBlock(slots, m, host);
    } else {
      ProcessSlots(host, m);
    }
    // The DC blocker runs at the host rate, after the down bank.
    FilterBlock(dcBlocker_, host, m);
    for (int j = 0; j < m; ++j) out[pos + j] = static_cast<double>(static_cast<float>(host[j]));
  }
  return true;
}
