#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "plugin/tubrix.h"

namespace
{
enum Extra
{
    kPlain = 0,
    kSnapshot = 1, // a fresh snapshot to take in every block
    kController = 2, // a moved MIDI controller bound to two player controls in every block
};

std::unique_ptr<Tubrix> RunningPlug(int factor)
{
    auto plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    plug->SetChannelConnections(2, 2);
    plug->HostReset(48000.0, 512);
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.design.script += "\n\nslider: \"Bass\"\n[cc7]\nbass = x\ndna50 = x\n";
        plug->pluginState.instance.playerControlValues.push_back(50.0);
        plug->pluginState.instance.oversampling = factor;
    }
    plug->PublishDesignSnapshot(-1, -1);
    std::vector<double> l(512), r(512);
    double* io[] = {l.data(), r.data()};
    for (int k = 0; k < 400 && plug->startupSettle.state != StartupSettle::Running; ++k)
        plug->ProcessBlock(io, io, 512);
    return plug;
}

void BM_ProcessBlock(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const int factor = static_cast<int>(state.range(1));
    const auto extra = static_cast<Extra>(state.range(2));
    auto plug = RunningPlug(factor);
    std::vector<double> inL(static_cast<std::size_t>(frames)), inR(inL.size()), outL(inL.size()), outR(inL.size());
    for (std::size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = 0.3 * ((i * 7919) % 200 / 100.0 - 1.0);
        inR[i] = -inL[i];
    }
    double* ins[] = {inL.data(), inR.data()};
    double* outs[] = {outL.data(), outR.data()};
    int k = 0;
    for (auto _ : state)
    {
        if (extra == kSnapshot)
        {
            state.PauseTiming();
            {
                std::lock_guard<std::mutex> lock(plug->designMutex);
                plug->pluginState.design.knobs[1] = k % 100;
            }
            plug->PublishDesignSnapshot(-1, -1);
            state.ResumeTiming();
        }
        else if (extra == kController)
        {
            plug->ProcessMidiMsg(IMidiMsg::ControlChange(7, k % 128));
        }
        plug->ProcessBlock(ins, outs, frames);
        benchmark::DoNotOptimize(outL.data());
        ++k;
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ProcessBlock)
    ->ArgNames({"frames", "factor", "extra"})
    ->ArgsProduct({{64, 512}, {1, 8}, {kPlain, kSnapshot, kController}});

void BM_PublishDesignSnapshot(benchmark::State& state)
{
    // The constructor's start design is the embedded factory design with its script.
    auto plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    for (auto _ : state)
        plug->PublishDesignSnapshot(-1, -1);
}
BENCHMARK(BM_PublishDesignSnapshot);

// What the editor window spends after an input event while the host has not been told of a change yet:
// the state as SerializeState writes it, compared with what the host last knew (nothing changed here, so
// the comparison runs every time). Once the host is told, the check costs one flag until it saves.
void BM_StateChangeCheck(benchmark::State& state)
{
    auto plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    int told = 0;
    plug->SetStateChangedFunction([&told] { ++told; });
    for (auto _ : state)
    {
        plug->NoteStateMayHaveChanged();
        plug->CheckStateChanged();
    }
    benchmark::DoNotOptimize(told);
}
BENCHMARK(BM_StateChangeCheck);
} // namespace

BENCHMARK_MAIN();
