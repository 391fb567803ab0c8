/*
 * Checks AmpEngine from outside: DNA bytes are decoded here a second time and compared with what
 * the stages, tone stack, power amp and EQ report, and signals are run through engine pairs whose
 * outputs must agree. Many of these comparisons are bit-exact, so both engines have to start from
 * the same state and receive the same samples. Other tests look at ramps and crossfades while
 * samples pass, and at the resting state after a reset. sectionEnabled and the bypass gains share
 * one index: 0 to 3 for the stages, 4 for the tone stack, 5 for the power amp.
 */
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/amp_engine.h"
#include "engine/dna_parameter_table.h"
#include "tests/engine_amp/engine_test_support.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace {

using engine_test::MakeEngine;
using engine_test::RunEngine;
using engine_test::TestSignal;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The built-in DNA as the circuit documentation lists it, block by block.
const char* const kBuiltInDnaHex =
    "60 60 a0 aa d0 20 70 f0 20 e0 00 "
    "60 60 a0 aa d0 20 70 f0 20 a0 ff "
    "60 60 a0 aa d0 20 70 f0 20 d0 00 "
    "00 80 80 30 ff 00 80 80 80 ff 00 "
    "60 40 60 7b 90 90 50 70 55 40 70 60 60 7c 60 87 "
    "b0 e0 d8 80 80 d0 10 80 d0 80 90 90 a0";

// A byte takes three characters, two digits and a space, so byte 2 is read from offset 6, and
// strtoul stops at the space. The text has to keep single spaces, also where the literals join, or
// the offsets drift.
std::array<unsigned char, kDnaSize> ParseHex(const char* text) {
  std::array<unsigned char, kDnaSize> out{};
  for (std::size_t i = 0; i < kDnaSize; ++i) out[i] = static_cast<unsigned char>(std::strtoul(text + 3 * i, nullptr, 16));
  return out;
}

// value = minimum + (maximum - minimum) * f(byte / 255), f cubic or linear.
double Decode(std::size_t i, unsigned char byte) {
  const DnaParameterSpec& row = kDnaParameterTable[i];
  // Byte 0 gives the minimum and byte 255 the maximum in both forms. Between them the cubic stays
  // low: byte 128 gives u = 0.502, half way up a linear range but 0.126 of a cubic one.
  const double u = byte / 255.0;
  return row.minimum + (row.maximum - row.minimum) * (row.cubic ? u * u * u : u);
}

// Gives bytes from 40 to 239 without a repeat in the first 200, because 53 and 200 share no
// factor: 40, 93, 146, 199, then 52. A stage that reads a neighbour's byte therefore gets a wrong
// value.
std::array<unsigned char, kDnaSize> VariedDna() {
  std::array<unsigned char, kDnaSize> d{};
  for (std::size_t i = 0; i < kDnaSize; ++i) d[i] = static_cast<unsigned char>(40 + (i * 53) % 200);
  return d;
}

bool SameCoefficients(const BiquadCoefficients& a, const BiquadCoefficients& b) {
  return a.a1 == b.a1 && a.a2 == b.a2 && a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2;
}

TEST(AmpEngine, NullDnaBuildsOnTheBuiltInDna) {
  auto e = std::make_unique<AmpEngine>(nullptr);
  EXPECT_EQ(e->builtInDna, ParseHex(kBuiltInDnaHex));
  EXPECT_EQ(e->Dna(), e->builtInDna);
  EXPECT_EQ(e->oversamplingActive, 0);
  EXPECT_EQ(e->hostRate, 48000.0);
  EXPECT_EQ(e->toneStackPosition, 4);
  for (unsigned char on : e->sectionEnabled) EXPECT_EQ(on, 1);
  EXPECT_EQ(e->OversamplingFactor(), 1);
  EXPECT_FALSE(e->IsOversampling());
  // A tenth of a second at the host rate: 48000 / 10.
  EXPECT_EQ(e->SmoothingLength(), 4800);
  for (double k : e->Knobs()) EXPECT_EQ(k, 50.0);
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(e->BypassRamp(s).current, 1.0);
    EXPECT_EQ(e->BypassRamp(s).remaining, 0);
  }
  // The DC blocker is the one filter the reset leaves gliding toward its 2 Hz design.
  EXPECT_EQ(e->DcBlocker().Params().type, BiquadType::FirstOrderHighPass);
  EXPECT_EQ(e->DcBlocker().Params().freqHz, 2.0);
  EXPECT_TRUE(e->DcBlocker().IsGliding());
  // The banks' sections exist from the start.
  EXPECT_TRUE(e->UpBank().HasSections());
  EXPECT_TRUE(e->DownBank().HasSections());

  const std::array<unsigned char, kDnaSize> varied = VariedDna();
  AmpEngine other(varied.data());
  EXPECT_EQ(other.Dna(), varied);
  EXPECT_EQ(other.builtInDna, e->builtInDna);
}

// The bytes lie in blocks: 11 for each of the four stages (0 to 43), 16 for the tone stack (44 to
// 59), 9 for the power amp (60 to 68) and 4 for its EQ (69 to 72). An offset that moves in the
// engine shows up here.
TEST(AmpEngine, ApplyDnaSetsEveryStageFromItsBytes) {
  const std::array<unsigned char, kDnaSize> dna = VariedDna();
  auto e = MakeEngine(1, 48000.0, dna.data());
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::size_t b = 11 * s;
    const double upper = Decode(b + 4, dna[b + 4]);
    // The lower rail is a percentage of the upper one, and the bias a percentage of the way from
    // lower to upper. With an upper rail of 200, a share of 10 and a bias share of 50, the lower
    // rail is 20 and the bias 20 + 0.5 * 180 = 110.
    const double lower = upper * Decode(b + 5, dna[b + 5]) / 100.0;
    const double bias = lower + Decode(b + 6, dna[b + 6]) / 100.0 * (upper - lower);
    EXPECT_NEAR(e->StageBias(s), bias, 1e-9);
    EXPECT_NEAR(e->StageBiasRamp(s).current, bias, 1e-9);

    const PreampStage& st = e->Stage(s);
    EXPECT_EQ(st.hpf.Params().type, BiquadType::FirstOrderHighPass);
    EXPECT_NEAR(st.hpf.Params().freqHz, Decode(b, dna[b]), 1e-9);
    EXPECT_EQ(st.hpf.Params().q, 0.7);
    EXPECT_EQ(st.shelf.Params().type, BiquadType::FirstOrderHighShelf);
    EXPECT_NEAR(st.shelf.Params().freqHz, Decode(b + 1, dna[b + 1]), 1e-9);
    EXPECT_NEAR(st.shelf.Params().gainDb, Decode(b + 2, dna[b + 2]), 1e-12);
    EXPECT_EQ(st.lpf.Params().type, BiquadType::FirstOrderLowPass);
    EXPECT_NEAR(st.lpf.Params().freqHz, Decode(b + 9, dna[b + 9]), 1e-9);
    EXPECT_NEAR(st.clipper.UpperRail(), upper, 1e-9);
    EXPECT_NEAR(st.clipper.LowerRail(), lower, 1e-9);
    EXPECT_NEAR(st.clipper.UpperHardness(), Decode(b + 7, dna[b + 7]), 1e-12);
    EXPECT_NEAR(st.clipper.LowerHardness(), Decode(b + 8, dna[b + 8]), 1e-12);
    EXPECT_TRUE(st.hpf.enabled && st.shelf.enabled && st.lpf.enabled);
  }

  const ToneStack& ts = e->GetToneStack();
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(ts.Range()[k], Decode(44 + k, dna[44 + k]), 1e-9) << k;
  EXPECT_EQ(ts.OutputGainDb(), 0.0);

  const PowerAmp& pa = e->GetPowerAmp();
  const double pos = Decode(61, dna[61]);
  const double neg = Decode(62, dna[62]);
  EXPECT_NEAR(pa.Drive(), std::pow(10.0, Decode(60, dna[60]) / 20.0), 1e-9);
  EXPECT_NEAR(pa.UpperRail(), pos, 1e-9);
  EXPECT_NEAR(pa.LowerRail(), neg, 1e-9);
  EXPECT_NEAR(pa.UpperHardness(), Decode(63, dna[63]), 1e-12);
  EXPECT_NEAR(pa.LowerHardness(), Decode(64, dna[64]), 1e-12);
  EXPECT_NEAR(pa.CrossoverAmount(), Decode(65, dna[65]) / 100.0, 1e-12);
  // The crossover width is a share of the smaller rail magnitude.
  EXPECT_NEAR(pa.CrossoverWidth(), Decode(66, dna[66]) / 100.0 * std::fmin(std::fabs(pos), std::fabs(neg)), 1e-9);
  EXPECT_NEAR(pa.CouplingHz(), Decode(67, dna[67]), 1e-9);
  EXPECT_NEAR(pa.BandwidthHz(), Decode(68, dna[68]), 1e-9);

  const PowerAmpEq& eq = e->GetPowerAmpEq();
  EXPECT_NEAR(eq.ResonanceHz(), Decode(69, dna[69]), 1e-9);
  EXPECT_NEAR(eq.ResonanceMaxDb(), Decode(70, dna[70]), 1e-12);
  EXPECT_NEAR(eq.PresenceHz(), Decode(71, dna[71]), 1e-9);
  EXPECT_NEAR(eq.PresenceMaxDb(), Decode(72, dna[72]), 1e-12);
  EXPECT_EQ(eq.Resonance(), 50.0);
  EXPECT_EQ(eq.Presence(), 50.0);
}

struct GainKnobCase {
  double knob;
};

TEST(AmpEngine, GainKnobLowersEachStageByItsKnobEffect) {
  auto e = MakeEngine(1);
  const std::array<unsigned char, kDnaSize> dna = e->builtInDna;
  for (double g : {100.0, 50.0, 0.0, 25.0}) {
    SCOPED_TRACE(g);
    e->SetKnobs(g, 50, 50, 50, 50, 50, 50);
    for (int s = 0; s < 4; ++s) {
      const std::size_t b = 11 * s;
      // The knob takes off up to 120 dB, scaled by the stage's own effect percentage. At knob 25
      // and an effect of 100 the loss is 120 * 0.75 = 90 dB; at knob 100 it is zero whatever the
      // effect.
      const double db = Decode(b + 3, dna[b + 3]) - 120.0 * (1.0 - g / 100.0) * Decode(b + 10, dna[b + 10]) / 100.0;
      // StageGain is the target the ramp heads for, so it can be read without processing a sample.
      // It is negative because a stage inverts, and the tolerance scales with its size.
      EXPECT_NEAR(e->StageGain(s), -std::pow(10.0, db / 20.0), 1e-12 * std::pow(10.0, db / 20.0)) << s;
    }
  }
  // Stage 2 of the built-in DNA has the full knob effect: 120 dB down at knob 0.
  e->SetKnobs(0, 50, 50, 50, 50, 50, 50);
  EXPECT_NEAR(e->StageGain(1), -std::pow(10.0, (Decode(14, dna[14]) - 120.0) / 20.0), 1e-15);
}

struct KnobClampCase {
  double in;
  double stored;
  double master;
};

TEST(AmpEngine, SetKnobsClampsAndSetsMasterAtOnce) {
  // Values outside 0 to 100 land on the nearer end. NaN lands on 0; it fails ordinary comparisons,
  // so a clamp built from them could let it through.
  const KnobClampCase cases[] = {
      {50.0, 50.0, 0.125}, {0.0, 0.0, 0.0}, {100.0, 100.0, 1.0}, {150.0, 100.0, 1.0}, {-3.0, 0.0, 0.0},
      {kNaN, 0.0, 0.0},    {20.0, 20.0, 0.008},
  };
  for (const KnobClampCase& c : cases) {
    SCOPED_TRACE(c.in);
    auto e = MakeEngine(1);
    e->SetKnobs(c.in, c.in, c.in, c.in, c.in, c.in, c.in);
    for (double k : e->Knobs()) EXPECT_EQ(k, c.stored);
    EXPECT_NEAR(e->MasterGain(), c.master, 1e-15);
    EXPECT_EQ(e->GetToneStack().bassKnob, c.stored);
    EXPECT_EQ(e->GetToneStack().midKnob, c.stored);
    EXPECT_EQ(e->GetToneStack().trebleKnob, c.stored);
    EXPECT_EQ(e->GetPowerAmpEq().Resonance(), c.stored);
    EXPECT_EQ(e->GetPowerAmpEq().Presence(), c.stored);
  }
}

struct BypassCase {
  int section;
  double db;
  bool changes;
  double linear;
};

TEST(AmpEngine, BypassGainsAreClampedAndBadOnesIgnored) {
  // Gains are held to -60 to 60 dB, so -80 gives 0.001 and 80 gives 1000. Sections outside 0 to 5
  // and non-finite gains are ignored. The last row repeats the 0 dB in force and must not start a
  // ramp.
  const BypassCase cases[] = {
      {6, 0.0, false, 1.0},   {-1, 12.0, false, 1.0}, {0, kNaN, false, 1.0}, {3, kInf, false, 1.0},
      {0, -80.0, true, 1e-3}, {5, 80.0, true, 1000.0}, {2, 6.0, true, std::pow(10.0, 6.0 / 20.0)},
      {4, 0.0, false, 1.0},
  };
  for (const BypassCase& c : cases) {
    SCOPED_TRACE(c.section);
    SCOPED_TRACE(c.db);
    auto e = MakeEngine(1);
    e->SetBypassGainDb(c.section, c.db);
    for (int s = 0; s < 6; ++s) {
      const bool target = c.changes && s == c.section;
      EXPECT_NEAR(e->BypassRamp(s).target, target ? c.linear : 1.0, 1e-12 * (target ? c.linear : 1.0)) << s;
      // A started ramp has one slot more than the smoothing length, 4801 here, and the other five
      // sections have to stay at rest.
      EXPECT_EQ(e->BypassRamp(s).remaining, target ? e->SmoothingLength() + 1 : 0) << s;
    }
  }
}

struct FactorCase {
  int asked;
  unsigned char active;
  int factor;
  bool oversampling;
  double rate;
  int n;
};

TEST(AmpEngine, OversamplingFactorIsClampedAndSetsTheProcessingRate) {
  // Factors are held to 1 to 8. The rate is multiplied only with the flag set, and the ramp length
  // is a tenth of it: 3x gives 144000 and 14400. The row asking for 4 with the flag clear keeps
  // factor 4 but stays at 48000.
  const FactorCase cases[] = {
      {3, 1, 3, true, 144000.0, 14400},  {0, 1, 1, false, 48000.0, 4800},  {12, 1, 8, true, 384000.0, 38400},
      {-4, 1, 1, false, 48000.0, 4800},  {4, 0, 4, false, 48000.0, 4800},  {2, 1, 2, true, 96000.0, 9600},
      {8, 1, 8, true, 384000.0, 38400},
  };
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.asked);
    auto e = std::make_unique<AmpEngine>(nullptr);
    e->oversamplingActive = c.active;
    e->SetOversampling(c.asked);
    EXPECT_EQ(e->OversamplingFactor(), c.factor);
    EXPECT_EQ(e->IsOversampling(), c.oversampling);
    EXPECT_EQ(e->ProcessingRate(), c.rate);
    EXPECT_EQ(e->SmoothingLength(), c.n);
    EXPECT_EQ(e->Stage(0).hpf.SampleRate(), c.rate);
    EXPECT_EQ(e->GetToneStack().SampleRate(), c.rate);
    EXPECT_EQ(e->GetPowerAmp().SampleRate(), c.rate);
    EXPECT_EQ(e->GetPowerAmpEq().SampleRate(), c.rate);
    EXPECT_EQ(e->GetPowerAmp().RampLength(), c.n);
    EXPECT_EQ(e->Stage(2).clipper.CrossfadeLength(), c.n);
    // The DC blocker stays at the host rate.
    EXPECT_EQ(e->DcBlocker().SampleRate(), 48000.0);
  }
}

TEST(AmpEngine, FactorWithoutOversamplingRunsOncePerHostSample) {
  // Asking for 4x with oversampling inactive sounds exactly like 1x.
  auto four = MakeEngine(1);
  four->SetOversampling(4);
  four->Reset();
  auto one = MakeEngine(1);
  const std::vector<double> in = TestSignal(2000);
  EXPECT_EQ(RunEngine(*four, in), RunEngine(*one, in));
}

TEST(AmpEngine, BanksThatCannotBeConfiguredFallBackToTheHostRate) {
  // At 16 kHz the banks cannot be designed for 2x: the chain runs once per sample at 16 kHz, as at 1x.
  auto low = MakeEngine(2, 16000.0);
  EXPECT_FALSE(low->IsOversampling());
  EXPECT_EQ(low->ProcessingRate(), 16000.0);
  EXPECT_EQ(low->SmoothingLength(), 1600);
  auto plain = MakeEngine(1, 16000.0);
  const std::vector<double> in = TestSignal(3000, 16000.0);
  const std::vector<double> out = RunEngine(*low, in);
  EXPECT_EQ(out, RunEngine(*plain, in));
  for (double v : out) ASSERT_TRUE(std::isfinite(v));

  // Back at a rate the banks accept, oversampling resumes.
  low->hostRate = 48000.0;
  // The fallback did not clear oversamplingActive, so a usable host rate and this call are enough
  // to resume.
  low->SetOversampling(2);
  EXPECT_TRUE(low->IsOversampling());
  EXPECT_EQ(low->ProcessingRate(), 96000.0);
  // A bank left configured for another rate is not used either.
  low->hostRate = 18000.0;
  low->Prepare();
  EXPECT_FALSE(low->IsOversampling());
  EXPECT_EQ(low->ProcessingRate(), 18000.0);
}

// A tenth of these rates is no usable ramp length: -48000 would give -4800 samples, and NaN has no
// integer value. The engine has to settle on 0 or more, also when 4x is asked for.
TEST(AmpEngine, UnusableHostRatesStillGiveFiniteOutput) {
  for (double rate : {0.0, -48000.0, kNaN}) {
    SCOPED_TRACE(rate);
    for (int factor : {1, 4}) {
      auto e = MakeEngine(factor, rate);
      EXPECT_FALSE(e->IsOversampling());
      EXPECT_GE(e->SmoothingLength(), 0);
      for (double v : RunEngine(*e, TestSignal(500))) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

// A NaN that reaches a recursive filter stays in its history and spoils the samples that follow,
// so bad values have to be replaced before the chain. Samples 700 and 701 cover two bad ones in a
// row.
TEST(AmpEngine, NonFiniteInputSamplesCountAsSilence) {
  std::vector<double> in = TestSignal(4000);
  std::vector<double> zeroed = in;
  const int bad[] = {10, 700, 701, 2500};
  const double values[] = {kNaN, kInf, -kInf, kNaN};
  for (int k = 0; k < 4; ++k) {
    in[bad[k]] = values[k];
    zeroed[bad[k]] = 0.0;
  }
  for (int factor : {1, 4}) {
    SCOPED_TRACE(factor);
    auto a = MakeEngine(factor);
    auto b = MakeEngine(factor);
    const std::vector<double> out = RunEngine(*a, in);
    EXPECT_EQ(out, RunEngine(*b, zeroed));
    // And the channel still plays afterwards.
    double peak = 0.0;
    for (int i = 3000; i < 4000; ++i) peak = std::fmax(peak, std::fabs(out[i]));
    EXPECT_GT(peak, 0.01);
  }
}

TEST(AmpEngine, HugeInputSamplesAreHeldToTheLargestSupply) {
  // The limit is the highest supply the DNA allows for any preamp stage or the power amp.
  double largest = 0.0;
  // These are the upper rail bytes of the four stages (11 * s + 4) and the two power amp rails,
  // taken by magnitude because a rail may be negative.
  for (std::size_t i : {4u, 15u, 26u, 37u, 61u, 62u})
    largest = std::max({largest, std::fabs(kDnaParameterTable[i].minimum), std::fabs(kDnaParameterTable[i].maximum)});
  EXPECT_EQ(AmpEngine::kInputLimitVolts, largest);

  std::vector<double> in = TestSignal(4000);
  struct Case {
    double bad;
    double heldTo;
  };
  // The first four lie beyond the limit and are held to 600 with their sign kept, while an
  // infinite sample counts as zero. The last two, 600 and -599.5, must pass unchanged.
  const Case cases[] = {{1e30, 600.0}, {-1e100, -600.0}, {1e308, 600.0}, {-std::numeric_limits<double>::max(), -600.0},
                        {600.0, 600.0}, {-599.5, -599.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    std::vector<double> hit = in, held = in;
    hit[700] = c.bad;
    held[700] = c.heldTo;
    auto a = MakeEngine(2);
    auto b = MakeEngine(2);
    EXPECT_EQ(RunEngine(*a, hit), RunEngine(*b, held));
  }
}

TEST(AmpEngine, ProcessRejectsNullBuffersAndAcceptsEmptyBlocks) {
  auto e = MakeEngine(1);
  double buf[4] = {1, 2, 3, 4};
  EXPECT_FALSE(e->Process(nullptr, buf, 4));
  EXPECT_FALSE(e->Process(buf, nullptr, 4));
  EXPECT_TRUE(e->Process(buf, buf, 0));
  EXPECT_TRUE(e->Process(buf, buf, -3));
  EXPECT_EQ(buf[0], 1.0);
  EXPECT_EQ(buf[3], 4.0);
}

TEST(AmpEngine, InPlaceMatchesSeparateBuffersAndOutputsAreSinglePrecision) {
  for (int factor : {1, 2, 8}) {
    SCOPED_TRACE(factor);
    auto a = MakeEngine(factor);
    auto b = MakeEngine(factor);
    const std::vector<double> in = TestSignal(3000);
    std::vector<double> out(in.size());
    ASSERT_TRUE(a->Process(in.data(), out.data(), static_cast<int>(in.size())));
    EXPECT_EQ(out, RunEngine(*b, in));
    double peak = 0.0;
    for (double v : out) {
      // A double that survives the trip through float unchanged holds a single-precision value.
      // NaN would fail here too, as it differs from itself.
      ASSERT_EQ(static_cast<double>(static_cast<float>(v)), v);
      peak = std::fmax(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.1);
  }
}

TEST(AmpEngine, ResetEngineRestsInSilence) {
  for (int factor : {1, 2, 4, 8}) {
    SCOPED_TRACE(factor);
    auto e = MakeEngine(factor);
    const std::vector<double> out = RunEngine(*e, std::vector<double>(2000, 0.0));
    for (double v : out) ASSERT_LT(std::fabs(v), 1e-6);
  }
}

TEST(AmpEngine, ResetPrimesEachStageAtItsRestingOutput) {
  auto e = MakeEngine(1);
  double rest = 0.0;
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // With no signal the clipper sees just the bias, so the resting output is the curve at that
    // point. Reset writes it into this stage's low-pass and the next stage's high-pass, as if it
    // had stood there for long; zeros instead would send a thump through the chain.
    rest = e->StageClipper(s).Curve(e->StageBias(s));
    // A low-pass settles at its DC gain of 1 times the input (to rounding).
    EXPECT_NEAR(e->Stage(s).lpf.History().y1, rest, 1e-12 * std::fabs(rest));
    EXPECT_EQ(e->Stage(s).lpf.History().x1, rest);
    if (s < 3) {
      EXPECT_EQ(e->Stage(s + 1).hpf.History().x1, rest);
    }
    EXPECT_FALSE(e->Stage(s).clipper.IsCrossfading());
    EXPECT_EQ(e->StageGainRamp(s).remaining, 0);
    EXPECT_EQ(e->StageBiasRamp(s).remaining, 0);
  }
  EXPECT_EQ(e->GetToneStack().hpf.History().x1, rest);
  // With the tone stack on, its high-pass blocks the stages' DC before the power amp.
  EXPECT_EQ(e->GetPowerAmp().hpf.History().y1, 0.0);
  // Switched off, the tone stack hands on stage 4's rest times its bypass gain (1 at 0 dB), and the
  // power amp's coupling high-pass rests on that times the master gain.
  e->sectionEnabled[4] = 0;
  e->Reset();
  // At the default knob of 50 the master gain is 0.125, so the history holds an eighth of stage
  // 4's rest. x2 is the older of the two stored inputs.
  EXPECT_EQ(e->GetPowerAmp().hpf.History().x2, rest * e->MasterGain());
}

TEST(AmpEngine, ResetToRestGivesSilenceFromTheFirstSampleInEveryArrangement) {
  // sections and bypassDb follow the section index. The rows give nonzero bypass gains to
  // switched-off sections, which hand on the rest they receive scaled by that gain, so the filters
  // behind them need other histories.
  struct Case {
    const char* what;
    int factor;
    int toneStackPosition;
    std::array<unsigned char, 6> sections;
    std::array<double, 6> bypassDb;
    double master;
  };
  const Case cases[] = {
      {"as built", 1, 4, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 50},
      {"tone stack after stage 1", 1, 1, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 50},
      {"tone stack after stage 2, 4x", 4, 2, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 80},
      {"tone stack off with a bypass gain", 1, 3, {1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, -20, 0}, 50},
      {"stages 1 and 3 off", 2, 4, {0, 1, 0, 1, 1, 1}, {27, 0, 17, 0, 0, 0}, 50},
      {"power amp off", 1, 4, {1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 6}, 50},
      {"power amp off, 8x", 8, 1, {1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, -6}, 50},
      {"tone stack out of the chain", 1, 0, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 100},
      {"everything off", 1, 4, {0, 0, 0, 0, 0, 0}, {3, 3, 3, 3, 3, 3}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = MakeEngine(1);
    // A signal first, so that every history holds something else than the rest.
    RunEngine(*e, TestSignal(2000));
    e->oversamplingActive = c.factor > 1;
    e->SetOversampling(c.factor);
    e->toneStackPosition = c.toneStackPosition;
    e->sectionEnabled = c.sections;
    for (int k = 0; k < 6; ++k) e->SetBypassGainDb(k, c.bypassDb[static_cast<std::size_t>(k)]);
    e->SetKnobs(50, 50, 50, 50, c.master, 50, 50);
    // Comes after the settings because position, switched-off sections, bypass gains and knobs
    // decide which DC level the filters see. Priming earlier would fit another arrangement, and
    // the difference would come out as a decaying offset.
    e->ResetToRest();
    const std::vector<double> out = RunEngine(*e, std::vector<double>(9600, 0.0));
    double peak = 0.0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    // -160 dBFS: far below anything audible, above the rounding of the chain's constants.
    EXPECT_LT(peak, 1e-8);
  }
}

TEST(AmpEngine, ToneStackOutOfTheChainAtPositionsZeroAndFive) {
  const std::vector<double> in = TestSignal(3000);
  // Reference: the tone stack at position 4, switched off with a 0 dB bypass (a gain of exactly 1).
  auto ref = MakeEngine(1);
  // Neither this engine nor those below are reset after the change, so they share the start state
  // from MakeEngine, which the exact comparison needs.
  ref->sectionEnabled[4] = 0;
  const std::vector<double> expected = RunEngine(*ref, in);
  for (int position : {0, 5, -1}) {
    SCOPED_TRACE(position);
    auto e = MakeEngine(1);
    e->toneStackPosition = position;
    e->SetBypassGainDb(4, -30.0);  // not applied either: the stack is neither run nor bypassed
    EXPECT_EQ(RunEngine(*e, in), expected);
  }
  // At position 4 the tone stack does change the sound.
  auto on = MakeEngine(1);
  EXPECT_NE(RunEngine(*on, in), expected);
}

// Linear filters could trade places without changing the result; the stages clip, so the place of
// the tone stack matters. The six pairs of outputs are compared, and two equal ones would mean
// that a position is ignored.
TEST(AmpEngine, ToneStackPositionMovesTheStack) {
  const std::vector<double> in = TestSignal(2000);
  std::vector<std::vector<double>> outs;
  for (int position = 1; position <= 4; ++position) {
    auto e = MakeEngine(1);
    e->toneStackPosition = position;
    outs.push_back(RunEngine(*e, in));
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(outs[a], outs[b]) << a << " " << b;
}

TEST(AmpEngine, PowerAmpOffIgnoresMasterAndAppliesItsBypassGain) {
  const std::vector<double> in = TestSignal(3000);
  std::vector<double> outs[3];
  const double masters[3] = {0.0, 50.0, 100.0};
  for (int k = 0; k < 3; ++k) {
    auto e = MakeEngine(1);
    e->sectionEnabled[5] = 0;
    e->SetKnobs(50, 50, 50, 50, masters[k], 50, 50);
    outs[k] = RunEngine(*e, in);
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(outs[0], outs[2]);

  auto loud = MakeEngine(1);
  loud->sectionEnabled[5] = 0;
  loud->SetBypassGainDb(5, 20.0);
  // Reset ends the bypass ramp at its target. Without it the gain would climb from 1 to 10 over
  // the first 4801 samples and the comparison below would fail at the start.
  loud->Reset();
  const std::vector<double> ten = RunEngine(*loud, in);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(ten[i], 10.0 * outs[0][i], 1e-5 + 1e-6 * std::fabs(ten[i]));

  // Master 0 with the power amp on silences its input.
  auto muted = MakeEngine(1);
  muted->SetKnobs(50, 50, 50, 50, 0, 50, 50);
  for (double v : RunEngine(*muted, in)) ASSERT_LT(std::fabs(v), 1e-6);
}

TEST(AmpEngine, SwitchedOffStageKeepsItsStateAndBypassScales) {
  auto e = MakeEngine(1);
  RunEngine(*e, TestSignal(500));
  e->sectionEnabled[1] = 0;
  const BiquadHistory before = e->Stage(1).hpf.History();
  const BiquadHistory lpfBefore = e->Stage(1).lpf.History();
  e->ApplyDna(std::array<unsigned char, kDnaSize>(VariedDna()).data());
  // ApplyDna has just started this ramp with 4801 slots; 100 samples at 1x must leave 4701.
  const int rampBefore = e->StageBiasRamp(1).remaining;
  RunEngine(*e, TestSignal(100));
  EXPECT_EQ(e->Stage(1).hpf.History().x1, before.x1);
  EXPECT_EQ(e->Stage(1).hpf.History().y1, before.y1);
  EXPECT_EQ(e->Stage(1).lpf.History().y1, lpfBefore.y1);
  // Its ramps still advance.
  EXPECT_EQ(e->StageBiasRamp(1).remaining, rampBefore - 100);
}

TEST(AmpEngine, SameDnaTwiceMovesNothing) {
  for (int factor : {1, 4}) {
    SCOPED_TRACE(factor);
    auto a = MakeEngine(factor);
    auto b = MakeEngine(factor);
    const std::vector<double> warm = TestSignal(1000);
    RunEngine(*a, warm);
    RunEngine(*b, warm);

    const BiquadCoefficients hpf = a->Stage(2).hpf.Current();
    const BiquadCoefficients mid = a->GetToneStack().mid.Current();
    const BiquadCoefficients eq = a->GetPowerAmpEq().filters[1].Current();
    // Applies the bytes already in force. No target moves, so no ramp, crossfade or filter glide
    // may begin.
    a->ApplyDna(a->Dna().data());
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(a->StageGainRamp(s).remaining, 0);
      EXPECT_EQ(a->StageBiasRamp(s).remaining, 0);
      EXPECT_FALSE(a->Stage(s).clipper.IsCrossfading());
    }
    EXPECT_FALSE(a->GetPowerAmp().clipper.IsCrossfading());
    EXPECT_EQ(a->GetPowerAmp().DriveRamp().remaining, 0);
    EXPECT_EQ(a->GetPowerAmp().WidthRamp().remaining, 0);

    // One sample is run because a glide moves its coefficients as samples pass; had one begun, the
    // first sample would already have shifted them.
    std::vector<double> one = {0.1};
    a->Process(one.data(), one.data(), 1);
    EXPECT_FALSE(a->Stage(2).hpf.IsGliding());
    EXPECT_TRUE(SameCoefficients(a->Stage(2).hpf.Current(), hpf));
    EXPECT_TRUE(SameCoefficients(a->GetToneStack().mid.Current(), mid));
    EXPECT_TRUE(SameCoefficients(a->GetPowerAmpEq().filters[1].Current(), eq));

    std::vector<double> twin = {0.1};
    b->Process(twin.data(), twin.data(), 1);
    const std::vector<double> more = TestSignal(1500);
    EXPECT_EQ(RunEngine(*a, more), RunEngine(*b, more));
  }
}

TEST(AmpEngine, DnaChangeGlidesOverATenthOfASecond) {
  auto e = MakeEngine(1);
  const std::array<unsigned char, kDnaSize> dna = VariedDna();
  e->ApplyDna(dna.data());
  for (int s = 0; s < 4; ++s) {
    // 48000 / 10 = 4800, plus one slot for the stage ramps and the clipper crossfade. The drive
    // ramp further down has 4800 without the extra one.
    EXPECT_EQ(e->StageBiasRamp(s).remaining, 4801);
    EXPECT_EQ(e->StageGainRamp(s).remaining, 4801);
    EXPECT_TRUE(e->Stage(s).clipper.IsCrossfading());
    EXPECT_EQ(e->Stage(s).clipper.Remaining(), 4801);
    EXPECT_TRUE(e->Stage(s).hpf.IsGliding());
  }
  EXPECT_EQ(e->GetPowerAmp().DriveRamp().remaining, 4800);
  RunEngine(*e, TestSignal(4801));
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(e->StageBiasRamp(s).current, e->StageBias(s));
    EXPECT_EQ(e->StageGainRamp(s).current, e->StageGain(s));
    EXPECT_FALSE(e->Stage(s).clipper.IsCrossfading());
  }
  // A reset ends every ramp and crossfade at once.
  e->ApplyDna(e->builtInDna.data());
  e->Reset();
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(e->StageBiasRamp(s).remaining, 0);
    EXPECT_FALSE(e->Stage(s).clipper.IsCrossfading());
  }
  EXPECT_FALSE(e->GetPowerAmp().clipper.IsCrossfading());
  EXPECT_EQ(e->GetPowerAmp().DriveRamp().remaining, 0);
}

TEST(AmpEngine, RampsAdvanceOneSmoothstepStepPerSlot) {
  // Across block boundaries and at every factor, each ramp is where per-slot stepping puts it.
  for (int factor : {1, 3, 8}) {
    // At 3x, 85 samples make 255 slots, and at 1x 255 to 257 sit around a 256-slot boundary. A
    // ramp at 1x has 4801 slots, so 4799 samples stop two short of its end and 4802 run past it.
    // At 3x and 8x the ramps are still moving.
    for (int samples : {1, 85, 255, 256, 257, 600, 4799 / factor, 4801 / factor + 1}) {
      SCOPED_TRACE(factor);
      SCOPED_TRACE(samples);
      auto e = MakeEngine(factor);
      e->ApplyDna(std::array<unsigned char, kDnaSize>(VariedDna()).data());
      e->SetKnobs(80, 50, 50, 50, 50, 50, 50);
      e->SetBypassGainDb(3, -12.0);
      // Copies taken before processing and stepped by hand below, samples * factor times, such as
      // 600 * 8 = 4800. Steps past the end have to leave a ramp where the engine's own has
      // stopped.
      SmoothstepRamp gain = e->StageGainRamp(2);
      SmoothstepRamp bias = e->StageBiasRamp(0);
      SmoothstepRamp bypass = e->BypassRamp(3);
      RunEngine(*e, TestSignal(samples));
      for (int i = 0; i < samples * factor; ++i) {
        gain.Next();
        bias.Next();
        bypass.Next();
      }
      EXPECT_EQ(e->StageGainRamp(2).current, gain.current);
      EXPECT_EQ(e->StageGainRamp(2).remaining, gain.remaining);
      EXPECT_EQ(e->StageGainRamp(2).elapsed, gain.elapsed);
      EXPECT_EQ(e->StageBiasRamp(0).current, bias.current);
      EXPECT_EQ(e->StageBiasRamp(0).remaining, bias.remaining);
      EXPECT_EQ(e->BypassRamp(3).current, bypass.current);
      EXPECT_EQ(e->BypassRamp(3).remaining, bypass.remaining);
    }
  }
}

TEST(AmpEngine, SwitchingDownDuringADnaCrossfadeStaysBounded) {
  auto e = MakeEngine(8);
  std::vector<double> in = TestSignal(6000);
  RunEngine(*e, std::vector<double>(in.begin(), in.begin() + 1000));
  e->ApplyDna(std::array<unsigned char, kDnaSize>(VariedDna()).data());
  RunEngine(*e, std::vector<double>(in.begin() + 1000, in.begin() + 1200));
  // 200 samples at 8x have used 1600 of the 38401 crossfade slots, so the switch comes with 36801
  // left, far more than the 4800-slot length of the new rate.
  e->oversamplingActive = 0;
  e->SetOversampling(1);
  const std::vector<double> out = RunEngine(*e, std::vector<double>(in.begin() + 1200, in.end()));
  const double rail = 1000.0;
  for (double v : out) ASSERT_LT(std::fabs(v), rail);
}

// Prepare leaves zeros in the histories, unlike Reset, which primes them with the resting levels.
// A few filters from different sections stand for the rest.
TEST(AmpEngine, PrepareClearsFilterHistory) {
  auto e = MakeEngine(1);
  RunEngine(*e, TestSignal(300));
  e->Prepare();
  EXPECT_EQ(e->Stage(0).hpf.History().x1, 0.0);
  EXPECT_EQ(e->Stage(3).lpf.History().y1, 0.0);
  EXPECT_EQ(e->GetToneStack().mid.History().y1, 0.0);
  EXPECT_EQ(e->GetPowerAmpEq().filters[2].History().y1, 0.0);
  EXPECT_EQ(e->DcBlocker().History().y1, 0.0);
}

#if defined(__x86_64__) || defined(_M_X64)
TEST(AmpEngine, ProcessLeavesTheCallersFloatingPointModeAlone) {
  auto e = MakeEngine(1);
  std::vector<double> buf = TestSignal(64);
  const unsigned saved = _mm_getcsr();
  // Both starting states are tried, because an engine that left the bits cleared, or left them
  // set, would pass one of them. The mask is needed as arithmetic may raise status flags elsewhere
  // in the register.
  for (unsigned mode : {saved & ~0x8040u, saved | 0x8040u}) {
    _mm_setcsr(mode);
    e->Process(buf.data(), buf.data(), 64);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, mode & 0x8040u);
  }
  _mm_setcsr(saved);
}
#endif

TEST(AmpEngine, SilenceTailAfterANoteGoesQuiet) {
  auto e = MakeEngine(1);
  RunEngine(*e, TestSignal(4800));
  // Two seconds of silence, of which the last 6000 samples are checked. The start of the tail
  // still holds the decay of the note and of the slow 2 Hz DC blocker.
  const std::vector<double> tail = RunEngine(*e, std::vector<double>(96000, 0.0));
  for (std::size_t i = 90000; i < tail.size(); ++i) ASSERT_LT(std::fabs(tail[i]), 1e-3);
}

}  // namespace
