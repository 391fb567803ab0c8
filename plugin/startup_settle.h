#pragma once

#include <cstdint>

struct OutputMuteFade;

// The one-time start-up settle: after the first block the freshly built engines run on silence with
// the output on hold until their output is steady (or a second has passed), then the output fades in.
// Audio thread only.
struct StartupSettle
{
    enum State : std::uint32_t
    {
        WaitInitial = 0,
        WatchOutput = 1,
        FadeIn = 2,
        Running = 3,
    };

    std::uint32_t state = WaitInitial;
    std::int32_t initialCount = -1; // -1: not armed yet
    std::int32_t windowCount = 0;
    std::int32_t windowLength = 0;
    std::int32_t fadeCount = 0;
    std::int32_t fadeLength = 0;
    std::int32_t timeoutCount = 0;
    double lastSample[2] = {0.0, 0.0};
    double minSample[2] = {0.0, 0.0};
    double maxSample[2] = {0.0, 0.0};
    double maxJump[2] = {0.0, 0.0};
    bool haveLast = false;

    bool Armed() const { return initialCount >= 0; }
    // The input passes only once the watch is over.
    bool Gated() const { return state == WaitInitial || state == WatchOutput; }

    // First block with the amplifier on: sets the counts for the rate (<= 0 counts as 48000) and puts
    // the output mute on hold until the settle releases it.
    void Arm(double sampleRate, OutputMuteFade& mute);
    // Records the watched output of one block (only while watching).
    void Watch(double* const* outputs, int nChannels, int nFrames);
    // End of a block: advances the state that stood at the block's start.
    void Advance(std::uint32_t stateAtStart, int nFrames, int nChannels, OutputMuteFade& mute);

private:
    void StartWindow();
    bool WindowSettled(int nChannels) const;
};

// max(1, round(seconds x rate)), halves away from zero, for a rate > 0.
std::int32_t SettleSamples(double seconds, double sampleRate);
