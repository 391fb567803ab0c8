#pragma once

#include <atomic>
#include <cstdint>

// A request for the output mute, packed in one word so that the UI thread can post it with a single
// atomic store: fade-out ms in bits 0-20, hold ms in bits 21-41 (0x1FFFFF = until the next command),
// fade-in ms in bits 42-62, bit 63 set in every posted command. 0 means "nothing pending".
using MuteFadeCommand = std::uint64_t;

constexpr std::uint64_t kMuteFadeFieldMask = 0x1FFFFF;
constexpr std::uint64_t kMuteFadePendingBit = 1ull << 63;
constexpr std::uint64_t kMuteFadeHoldUntilCommand = 0x1FFFFF;

constexpr MuteFadeCommand MakeMuteFadeCommand(std::uint64_t fadeOutMs, std::uint64_t holdMs, std::uint64_t fadeInMs)
{
    return kMuteFadePendingBit | ((fadeInMs & kMuteFadeFieldMask) << 42) | ((holdMs & kMuteFadeFieldMask) << 21) |
           (fadeOutMs & kMuteFadeFieldMask);
}

// Silence at once, hold 50 ms, fade in over 50 ms.
constexpr MuteFadeCommand kStructuralMuteFade = MakeMuteFadeCommand(0, 50, 50);
static_assert(kStructuralMuteFade == 0x8000C80006400000ull);

// The gain state machine run over every output sample. `command` is the only field shared between
// threads; everything else belongs to the audio thread.
struct OutputMuteFade
{
    enum State : std::uint32_t
    {
        Idle = 0,
        FadingOut = 1,
        Holding = 2,
        FadingIn = 3,
        HoldingUntilCommand = 4,
    };

    std::atomic<std::uint64_t> command{0};
    std::uint32_t state = Idle;
    double gain = 1.0;
    double fadeStartGain = 1.0;
    std::uint64_t fadeLength = 0;
    std::uint64_t position = 0;
    std::uint64_t holdRemaining = 0;
    std::uint64_t holdLength = 0;
    std::uint64_t fadeInLength = 0;
    bool holdUntilCommand = false;

    // UI thread: posts a command; an untaken one is overwritten.
    void Post(MuteFadeCommand word) { command.store(word, std::memory_order_release); }

    // Audio thread: drops any posted command and rests at unity gain, as a new instance's machine does.
    void Reset();
    // Audio thread: takes a posted command (exactly once) and starts it.
    void TakeCommand(double sampleRate);
    // Audio thread: starts a command word now, replacing whatever sequence was running. A word without
    // the pending bit is ignored.
    void Start(MuteFadeCommand word, double sampleRate);
    // One frame: advances the state machine and returns that frame's gain.
    double Step();
    // Multiplies frame i of every channel by the gain of step i; with no channels the machine still steps.
    void Apply(double** outputs, int nChannels, int nFrames);

    // max(1, round(ms x rate / 1000)) frames for ms > 0, else 0; a rate <= 0 counts as 48000.
    static std::uint64_t MillisecondsToFrames(std::uint64_t ms, double sampleRate);

private:
    // After a fade-out or a command without one: silence, then hold, fade in or go idle.
    void EnterAfterFadeOut();
};
