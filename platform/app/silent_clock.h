#pragma once

#include <atomic>
#include <thread>

class StandaloneHost;

// Stands in for an audio device (--no-io): a thread of its own runs one block of silence every block
// period, so the program runs on a machine without sound hardware.
class SilentClock
{
public:
    SilentClock() = default;
    ~SilentClock();
    SilentClock(const SilentClock&) = delete;
    SilentClock& operator=(const SilentClock&) = delete;

    void Start(StandaloneHost& host, double sampleRate, int blockFrames);
    void Stop();
    long long BlocksRun() const { return mBlocks.load(); }

private:
    void Run(StandaloneHost* host, double sampleRate, int blockFrames);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<long long> mBlocks{0};
};
