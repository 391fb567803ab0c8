#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/tubrix.h"

// Drives a Tubrix as a host would: channel layout, rate, per-block buffers, MIDI.
class TestHost
{
public:
    explicit TestHost(int nIn = 1, int nOut = 2, double rate = 48000.0)
        : plug(std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, rate})), nIn(nIn), nOut(nOut)
    {
        plug->SetChannelConnections(nIn, nOut);
        plug->HostReset(rate, 512);
    }

    using Source = std::function<double(int channel, long frame)>;

    // One block; `source` gives input samples by channel and absolute frame number.
    void Block(int n, const Source& source = {})
    {
        in.assign(static_cast<std::size_t>(nIn), std::vector<double>(static_cast<std::size_t>(std::max(n, 1)), 0.0));
        out.assign(static_cast<std::size_t>(nOut), std::vector<double>(static_cast<std::size_t>(std::max(n, 1)), 0.0));
        for (int c = 0; c < nIn; ++c)
            for (int i = 0; i < n; ++i)
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = source ? source(c, frame + i) : 0.0;
        std::vector<double*> ins, outs;
        for (auto& v : in)
            ins.push_back(v.data());
        for (auto& v : out)
            outs.push_back(v.data());
        plug->ProcessBlock(ins.data(), outs.data(), n);
        frame += n;
    }

    // Blocks of n frames until the start-up settle runs (or `limit` blocks passed).
    void SettleToRunning(int n = 512, int limit = 1000)
    {
        for (int k = 0; k < limit && plug->startupSettle.state != StartupSettle::Running; ++k)
            Block(n);
    }

    // Changes the working design under its mutex and publishes it.
    void Edit(const std::function<void(PluginState&)>& change, bool structural = false)
    {
        {
            std::lock_guard<std::mutex> lock(plug->designMutex);
            change(plug->pluginState);
        }
        plug->PublishDesignSnapshot(-1, -1, structural);
    }

    std::unique_ptr<Tubrix> plug;
    int nIn;
    int nOut;
    long frame = 0;
    std::vector<std::vector<double>> in, out;
};

inline double Noise(int channel, long frame)
{
    // Deterministic, full of high frequencies, well inside +-0.5.
    unsigned x = static_cast<unsigned>(frame * 2654435761u + static_cast<unsigned>(channel) * 40503u);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return (static_cast<double>(x & 0xFFFF) / 65535.0 - 0.5) * 0.8;
}
