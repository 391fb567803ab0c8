/*
 * Paces the host from a worker thread by adding one block period at a time to a steady-clock
 * deadline, so the time spent inside RunBlock does not stretch the period.
 */
#include "platform/app/silent_clock.h"

#include <chrono>
#include <vector>

#include "platform/app/standalone_host.h"

SilentClock::~SilentClock()
{
    Stop();
}

void SilentClock::Start(StandaloneHost& host, double sampleRate, int blockFrames)
{
    // A running thread is joined first: assigning to a joinable std::thread would terminate the
    // program, and Prepare must not overlap RunBlock.
    Stop();
    host.Prepare(sampleRate, blockFrames, 2);
    mStop = false;
    mThread = std::thread(&SilentClock::Run, this, &host, sampleRate, blockFrames);
}

void SilentClock::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void SilentClock::Run(StandaloneHost* host, double sampleRate, int blockFrames)
{
    std::vector<double> left(static_cast<std::size_t>(blockFrames)), right(static_cast<std::size_t>(blockFrames));
    double* outputs[2] = {left.data(), right.data()};
    // In seconds: 480 frames at 48000 Hz give 0.01.
    const auto period = std::chrono::duration<double>(blockFrames / sampleRate);
    auto next = std::chrono::steady_clock::now();
    while (!mStop.load())
    {
        host->RunBlock(nullptr, outputs, blockFrames);
        mBlocks.fetch_add(1);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        const auto now = std::chrono::steady_clock::now();
        if (next < now - std::chrono::milliseconds(200))
            next = now; // after a stall, do not race to catch up
        std::this_thread::sleep_until(next);
    }
}
