#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/amp_engine.h"
#include "engine/biquad.h"
#include "engine/clipper.h"
#include "engine/dna_parameter_table.h"
#include "engine/oversampling_banks.h"
#include "engine/parameter_ramps.h"
#include "engine/power_amp.h"
#include "engine/power_amp_eq.h"
#include "engine/tone_stack.h"
#include "tests/engine_amp/engine_test_support.h"

// A second, deliberately plain channel assembled from the same sections as the engine: every step of
// construction, DNA decoding, knob handling, rate set-up, reset and the per-slot chain is written out here
// sample by sample, one filter call at a time. The engine's block-wise hot path has to give exactly the same
// numbers; a section run in the wrong order, a ramp advanced at the wrong time or a gain applied in the
// wrong place shows up as a mismatch.
namespace {

struct PlainStage {
  Biquad hpf;
  Biquad shelf;
  Clipper clipper{50.0, 100.0, 50.0, -100.0};
  Biquad lpf;
};

class PlainChannel {
 public:
  std::array<unsigned char, kDnaSize> builtIn{};
  unsigned char oversamplingActive = 0;
  double hostRate = 48000.0;
  int toneStackPosition = 4;
  std::array<unsigned char, 6> sectionEnabled{1, 1, 1, 1, 1, 1};

  explicit PlainChannel(const std::array<unsigned char, kDnaSize>& builtInDna) : builtIn(builtInDna) {
    for (SmoothstepRamp& r : bypass_) r.SetTarget(1.0, n_);
    for (PlainStage& s : stages_) s.hpf.enabled = s.shelf.enabled = s.lpf.enabled = true;
    dc_.enabled = true;
    dc_.Design(BiquadParams{2.0, 1.0, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);
    SetOversampling(1);
    Prepare();
    ApplyDna(builtIn.data());
    SetKnobs(50, 50, 50, 50, 50, 50, 50);
    Reset();
  }

  static double DecodeByte(std::size_t i, unsigned char byte) {
    const DnaParameterSpec& row = kDnaParameterTable[i];
    const double u = byte / 255.0;
    return row.minimum + (row.maximum - row.minimum) * (row.cubic ? u * u * u : u);
  }

  void ApplyDna(const unsigned char* dna) {
    for (std::size_t i = 0; i < kDnaSize; ++i) d_[i] = DecodeByte(i, dna[i]);
    double lower[4];
    for (int s = 0; s < 4; ++s) {
      const int b = 11 * s;
      lower[s] = d_[b + 4] * d_[b + 5] / 100.0;
      bias_[s] = lower[s] + d_[b + 6] / 100.0 * (d_[b + 4] - lower[s]);
      biasRamp_[s].SetTarget(bias_[s], n_);
    }
    for (int s = 0; s < 4; ++s) {
      const int b = 11 * s;
      PlainStage& st = stages_[s];
      st.hpf.Design(BiquadParams{d_[b], 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);
      st.shelf.Design(BiquadParams{d_[b + 1], 0.7, d_[b + 2], 0.0, BiquadType::FirstOrderHighShelf}, true);
      st.clipper.Set(d_[b + 7], d_[b + 4], d_[b + 8], lower[s]);
      st.lpf.Design(BiquadParams{d_[b + 9], 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
    }
    UpdateStageGains();
    ToneStack::RangeValues range;
    for (int k = 0; k < 16; ++k) range[k] = d_[44 + k];
    tone_.Set(range, 0.0);
    const double smallerRail = std::min(std::fabs(d_[61]), std::fabs(d_[62]));
    power_.Set(d_[68], d_[65], d_[66] / 100.0 * smallerRail, std::pow(10.0, d_[60] / 20.0), d_[63], d_[64],
               d_[61], d_[62], d_[67]);
    eq_.Set(knobs_[5], knobs_[6], d_[69], d_[70], d_[71], d_[72]);
  }

  void SetKnobs(double gain, double bass, double mid, double treble, double master, double resonance,
                double presence) {
    const double v[7] = {gain, bass, mid, treble, master, resonance, presence};
    for (int k = 0; k < 7; ++k) knobs_[k] = std::min(std::max(v[k], 0.0), 100.0);
    const double m = knobs_[4] / 100.0;
    master_ = m * m * m;
    UpdateStageGains();
    tone_.bassKnob = knobs_[1];
    tone_.midKnob = knobs_[2];
    tone_.trebleKnob = knobs_[3];
    tone_.Set(tone_.Range(), tone_.OutputGainDb());
    eq_.Set(knobs_[5], knobs_[6], d_[69], d_[70], d_[71], d_[72]);
  }

  void SetBypassGainDb(int section, double db) {
    bypass_[section].SetTarget(std::pow(10.0, std::min(std::max(db, -60.0), 60.0) / 20.0), n_);
  }

  void SetOversampling(int factor) {
    factor_ = std::min(std::max(factor, 1), 8);
    up_.Configure(hostRate, 16000.0, factor_);
    down_.Configure(hostRate, 18000.0, factor_);
    Prepare();
  }

  void Prepare() {
    const double r = Oversampled() ? factor_ * hostRate : hostRate;
    n_ = static_cast<int>(std::trunc(0.1 * r + 0.5));
    for (PlainStage& s : stages_) s.clipper.SetCrossfadeLength(n_);
    power_.SetRampLength(n_);
    for (PlainStage& s : stages_) {
      for (Biquad* f : {&s.hpf, &s.shelf, &s.lpf}) {
        f->SetSampleRate(r);
        f->ClearState();
      }
    }
    power_.SetSampleRate(r);
    tone_.SetSampleRate(r);
    eq_.SetSampleRate(r);
    dc_.SetSampleRate(hostRate);
    dc_.ClearState();
  }

  // The chain walked on silence as Slot runs it, each filter primed with the constant it rests on; a
  // switched-off stage or tone stack is primed with what it would get.
  void Reset() {
    for (PlainStage& s : stages_) s.clipper.StopCrossfade();
    for (SmoothstepRamp& r : gainRamp_) r.Snap();
    for (SmoothstepRamp& r : biasRamp_) r.Snap();
    for (SmoothstepRamp& r : bypass_) r.Snap();
    power_.Settle();
    double y = 0.0;
    bool tonePrimed = false;
    for (int s = 0; s < 4; ++s) {
      PlainStage& st = stages_[s];
      const double shaped = Rest(st.shelf, Rest(st.hpf, y));
      const double c = st.clipper.Process(gainRamp_[s].current * shaped + biasRamp_[s].current);
      st.lpf.Settle(c);
      y = sectionEnabled[s] ? c : y * bypass_[s].current;
      if (toneStackPosition == s + 1) {
        const double t = Rest(tone_.treble, Rest(tone_.mid, Rest(tone_.bass, Rest(tone_.hpf, y))));
        tonePrimed = true;
        y = sectionEnabled[4] ? t : y * bypass_[4].current;
      }
    }
    if (!tonePrimed) Rest(tone_.treble, Rest(tone_.mid, Rest(tone_.bass, Rest(tone_.hpf, y))));
    power_.hpf.Settle(y * master_);
    const double driven = power_.Process(power_.hpf.Process(y * master_));
    power_.lpf.Settle(driven);
    double p = power_.lpf.Process(driven);
    for (Biquad& f : eq_.filters) p = Rest(f, p);
  }

  // Primes f for a constant input v and gives its output for it.
  static double Rest(Biquad& f, double v) {
    f.Settle(v);
    return f.enabled ? f.History().y1 * f.OutputGain() : v;
  }

  double ProcessSample(double x) {
    if (!std::isfinite(x)) x = 0.0;
    x = std::min(std::max(x, -600.0), 600.0);
    double work[8];
    const bool os = Oversampled();
    if (os) {
      up_.Upsample(x, work);
    } else {
      work[0] = x;
    }
    const int slots = os ? factor_ : 1;
    for (int j = 0; j < slots; ++j) work[j] = Slot(work[j]);
    double v = os ? down_.Downsample(work) : work[0];
    v = dc_.Process(v);
    return static_cast<double>(static_cast<float>(v));
  }

 private:
  bool Oversampled() const { return oversamplingActive != 0 && factor_ >= 2; }

  void UpdateStageGains() {
    const double g = knobs_[0];
    for (int s = 0; s < 4; ++s) {
      const int b = 11 * s;
      gain_[s] = -std::pow(10.0, (d_[b + 3] - 120.0 * (1.0 - g / 100.0) * d_[b + 10] / 100.0) / 20.0);
      gainRamp_[s].SetTarget(gain_[s], n_);
    }
  }

  double Slot(double y) {
    double g[4], b[4], bp[6];
    for (int s = 0; s < 4; ++s) g[s] = gainRamp_[s].Next();
    for (int s = 0; s < 4; ++s) b[s] = biasRamp_[s].Next();
    for (int k = 0; k < 6; ++k) bp[k] = bypass_[k].Next();
    for (int s = 0; s < 4; ++s) {
      PlainStage& st = stages_[s];
      if (sectionEnabled[s]) {
        const double shaped = st.shelf.Process(st.hpf.Process(y));
        y = st.lpf.Process(st.clipper.Process(g[s] * shaped + b[s]));
      } else {
        y = y * bp[s];
      }
      if (toneStackPosition == s + 1) {
        if (sectionEnabled[4]) {
          y = tone_.treble.Process(tone_.mid.Process(tone_.bass.Process(tone_.hpf.Process(y))));
        } else {
          y = y * bp[4];
        }
      }
    }
    if (sectionEnabled[5]) {
      y = power_.lpf.Process(power_.Process(power_.hpf.Process(y * master_)));
      for (Biquad& f : eq_.filters) y = f.Process(y);
    } else {
      y = y * bp[5];
    }
    return y;
  }

  std::array<double, 7> knobs_{50, 50, 50, 50, 50, 50, 50};
  DecodedDna d_{};
  double gain_[4] = {};
  double bias_[4] = {};
  double master_ = 0.125;
  int n_ = 240;
  SmoothstepRamp gainRamp_[4];
  SmoothstepRamp biasRamp_[4];
  SmoothstepRamp bypass_[6];
  Biquad dc_;
  PlainStage stages_[4];
  PowerAmp power_;
  ToneStack tone_{48000.0};
  PowerAmpEq eq_{48000.0};
  OversamplerBank up_{48000.0, 16000.0};
  DownsamplerBank down_{48000.0, 16000.0};
  int factor_ = 1;
};

// The plug-in's set-up sequence for a new engine, on the plain channel.
std::unique_ptr<PlainChannel> MakePlain(int factor, const std::array<unsigned char, kDnaSize>& builtIn) {
  auto p = std::make_unique<PlainChannel>(builtIn);
  p->oversamplingActive = factor > 1;
  p->SetOversampling(factor);
  p->hostRate = 48000.0;
  p->SetOversampling(factor);
  p->Prepare();
  p->ApplyDna(builtIn.data());
  p->SetKnobs(50, 50, 50, 50, 50, 50, 50);
  p->Reset();
  return p;
}

// The engine in blocks of uneven sizes, the plain channel one sample at a time.
void ExpectSameRun(AmpEngine& engine, PlainChannel& plain, const std::vector<double>& in, int phase) {
  static const int kBlockSizes[] = {1, 37, 256, 5, 300, 64};
  std::vector<double> out = in;
  std::size_t pos = 0;
  for (int k = 0; pos < out.size(); ++k) {
    const int n = std::min<int>(kBlockSizes[k % 6], static_cast<int>(out.size() - pos));
    ASSERT_TRUE(engine.Process(out.data() + pos, out.data() + pos, n));
    pos += n;
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double expected = plain.ProcessSample(in[i]);
    ASSERT_EQ(out[i], expected) << "phase " << phase << ", sample " << i;
  }
}

std::array<unsigned char, kDnaSize> OtherDna(const std::array<unsigned char, kDnaSize>& base) {
  std::array<unsigned char, kDnaSize> d = base;
  for (std::size_t i = 0; i < kDnaSize; ++i) d[i] = static_cast<unsigned char>(d[i] + 29 * (i % 7) + 11);
  return d;
}

TEST(PerSampleChain, EngineMatchesThePlainChainThroughChangesAndSwitches) {
  for (int factor : {1, 2, 3, 8}) {
    SCOPED_TRACE(factor);
    auto engine = engine_test::MakeEngine(factor);
    auto plain = MakePlain(factor, engine->builtInDna);
    const std::vector<double> tone = engine_test::TestSignal(1200, 48000.0, 0.6);

    // At rest on the built-in DNA, then with a new DNA, new knobs and bypass gains gliding.
    ExpectSameRun(*engine, *plain, tone, 0);
    const std::array<unsigned char, kDnaSize> other = OtherDna(engine->builtInDna);
    engine->ApplyDna(other.data());
    plain->ApplyDna(other.data());
    engine->SetKnobs(80, 20, 70, 35, 65, 10, 90);
    plain->SetKnobs(80, 20, 70, 35, 65, 10, 90);
    for (int s = 0; s < 6; ++s) {
      engine->SetBypassGainDb(s, -6.0 + 3.0 * s);
      plain->SetBypassGainDb(s, -6.0 + 3.0 * s);
    }
    ExpectSameRun(*engine, *plain, tone, 1);

    // Stage 2 off and the tone stack after stage 1, while everything still moves.
    engine->sectionEnabled[1] = plain->sectionEnabled[1] = 0;
    engine->toneStackPosition = plain->toneStackPosition = 1;
    ExpectSameRun(*engine, *plain, tone, 2);

    // A second DNA change during the first one's crossfade, the tone stack switched off (its bypass gain
    // applies where it sits), then taken out of the chain.
    engine->ApplyDna(engine->builtInDna.data());
    plain->ApplyDna(engine->builtInDna.data());
    engine->sectionEnabled[4] = plain->sectionEnabled[4] = 0;
    engine->toneStackPosition = plain->toneStackPosition = 3;
    ExpectSameRun(*engine, *plain, tone, 3);
    engine->sectionEnabled[1] = plain->sectionEnabled[1] = 1;
    engine->sectionEnabled[4] = plain->sectionEnabled[4] = 1;
    engine->toneStackPosition = plain->toneStackPosition = 0;
    ExpectSameRun(*engine, *plain, tone, 4);

    // The power amp off: its bypass gain instead of power amp and equaliser; master has no effect.
    engine->sectionEnabled[5] = plain->sectionEnabled[5] = 0;
    engine->SetKnobs(30, 50, 50, 50, 5, 50, 50);
    plain->SetKnobs(30, 50, 50, 50, 5, 50, 50);
    ExpectSameRun(*engine, *plain, tone, 5);

    // A reset with the tone stack off, and the power amp back on.
    engine->sectionEnabled[5] = plain->sectionEnabled[5] = 1;
    engine->sectionEnabled[4] = plain->sectionEnabled[4] = 0;
    engine->toneStackPosition = plain->toneStackPosition = 4;
    engine->Reset();
    plain->Reset();
    ExpectSameRun(*engine, *plain, tone, 6);
  }
}

TEST(PerSampleChain, SwitchingTheFactorWhileGlidingMatches) {
  auto engine = engine_test::MakeEngine(4);
  auto plain = MakePlain(4, engine->builtInDna);
  const std::vector<double> tone = engine_test::TestSignal(900, 48000.0, 0.5);
  const std::array<unsigned char, kDnaSize> other = OtherDna(engine->builtInDna);
  engine->ApplyDna(other.data());
  plain->ApplyDna(other.data());
  ExpectSameRun(*engine, *plain, tone, 0);
  // Down to 1x part-way through the crossfades, then up to 8x.
  for (int factor : {1, 8}) {
    engine->oversamplingActive = plain->oversamplingActive = factor > 1;
    engine->SetOversampling(factor);
    plain->SetOversampling(factor);
    ExpectSameRun(*engine, *plain, tone, factor);
  }
}

}  // namespace
