// Cost of one engine channel at 48 kHz with the built-in DNA.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/amp_engine.h"

namespace {

constexpr double kHostRate = 48000.0;
constexpr int kBlock = 256;

// A plucked-string stand-in: two partials under a decaying envelope, re-plucked every half second.
std::vector<double> GuitarLikeSignal(int n) {
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = (i % 24000) / kHostRate;
    const double env = 0.3 * std::exp(-4.0 * t);
    const double ph = 2.0 * std::numbers::pi * i / kHostRate;
    s[i] = env * (std::sin(110.0 * ph) + 0.4 * std::sin(330.0 * ph + 0.3));
  }
  return s;
}

std::unique_ptr<AmpEngine> MakeEngine(int factor) {
  auto e = std::make_unique<AmpEngine>(nullptr);
  e->oversamplingActive = factor > 1;
  e->hostRate = kHostRate;
  e->SetOversampling(factor);
  e->Prepare();
  e->ApplyDna(e->builtInDna.data());
  e->SetKnobs(50, 50, 50, 50, 50, 50, 50);
  e->Reset();
  return e;
}

// A second DNA a few steps from the built-in one in every block, so that every stage glides and every
// clipper crossfades.
std::array<unsigned char, kDnaSize> OtherDna(const std::array<unsigned char, kDnaSize>& base) {
  std::array<unsigned char, kDnaSize> d = base;
  for (std::size_t i = 0; i < kDnaSize; ++i) d[i] = static_cast<unsigned char>(d[i] ^ 0x10);
  return d;
}

void ReportRates(benchmark::State& state, double samples) {
  state.counters["host_samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(samples / kHostRate, benchmark::Counter::kIsRate);
}

void BM_Steady(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  auto engine = MakeEngine(factor);
  const std::vector<double> input = GuitarLikeSignal(static_cast<int>(kHostRate));
  std::vector<double> buffer(kBlock);
  std::size_t pos = 0;
  double samples = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) buffer[i] = input[(pos + i) % input.size()];
    pos = (pos + kBlock) % input.size();
    engine->Process(buffer.data(), buffer.data(), kBlock);
    benchmark::DoNotOptimize(buffer.data());
    samples += kBlock;
  }
  ReportRates(state, samples);
}

// A new DNA every 0.1 s: glides, ramps and crossfades keep restarting.
void BM_DnaChangeEveryTenthSecond(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  auto engine = MakeEngine(factor);
  const std::array<unsigned char, kDnaSize> dnas[2] = {engine->builtInDna, OtherDna(engine->builtInDna)};
  const std::vector<double> input = GuitarLikeSignal(static_cast<int>(kHostRate));
  std::vector<double> buffer(kBlock);
  const int changeEvery = static_cast<int>(kHostRate / 10.0);
  std::size_t pos = 0;
  int sinceChange = 0;
  int which = 0;
  double samples = 0.0;
  for (auto _ : state) {
    if (sinceChange >= changeEvery) {
      which ^= 1;
      engine->ApplyDna(dnas[which].data());
      sinceChange = 0;
    }
    for (int i = 0; i < kBlock; ++i) buffer[i] = input[(pos + i) % input.size()];
    pos = (pos + kBlock) % input.size();
    engine->Process(buffer.data(), buffer.data(), kBlock);
    benchmark::DoNotOptimize(buffer.data());
    samples += kBlock;
    sinceChange += kBlock;
  }
  ReportRates(state, samples);
}

// One ApplyDna that changes every byte: five clipper tables captured, every filter redesigned.
void BM_ApplyDna(benchmark::State& state) {
  auto engine = MakeEngine(1);
  const std::array<unsigned char, kDnaSize> dnas[2] = {engine->builtInDna, OtherDna(engine->builtInDna)};
  int which = 0;
  for (auto _ : state) {
    which ^= 1;
    engine->ApplyDna(dnas[which].data());
    benchmark::ClobberMemory();
  }
}

// The same, on an engine at rest: five clipper tables filled from the present curves.
void BM_ApplyDnaAtRest(benchmark::State& state) {
  auto engine = MakeEngine(1);
  const std::array<unsigned char, kDnaSize> dnas[2] = {engine->builtInDna, OtherDna(engine->builtInDna)};
  int which = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine->Reset();
    which ^= 1;
    state.ResumeTiming();
    engine->ApplyDna(dnas[which].data());
    benchmark::ClobberMemory();
  }
}

// The DNA already applied: every stage re-aims at what it has, nothing starts.
void BM_ApplyDnaUnchanged(benchmark::State& state) {
  auto engine = MakeEngine(1);
  for (auto _ : state) {
    engine->ApplyDna(engine->builtInDna.data());
    benchmark::ClobberMemory();
  }
}

// 10 s of silence after a note: the filter histories decay towards subnormal numbers.
void BM_SilenceTail10s(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const std::vector<double> note = GuitarLikeSignal(static_cast<int>(kHostRate / 2));
  const int tail = static_cast<int>(10 * kHostRate);
  std::vector<double> buffer(kBlock);
  double samples = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = MakeEngine(factor);
    std::vector<double> warm = note;
    engine->Process(warm.data(), warm.data(), static_cast<int>(warm.size()));
    state.ResumeTiming();
    for (int done = 0; done < tail; done += kBlock) {
      std::fill(buffer.begin(), buffer.end(), 0.0);
      engine->Process(buffer.data(), buffer.data(), kBlock);
      benchmark::DoNotOptimize(buffer.data());
    }
    samples += tail;
  }
  ReportRates(state, samples);
}

}  // namespace

BENCHMARK(BM_Steady)->ArgName("factor")->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_DnaChangeEveryTenthSecond)->ArgName("factor")->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_ApplyDna);
BENCHMARK(BM_ApplyDnaAtRest);
BENCHMARK(BM_ApplyDnaUnchanged);
BENCHMARK(BM_SilenceTail10s)->ArgName("factor")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
