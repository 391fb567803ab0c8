/*
 * Shapes the output gain sample by sample through a fade-out, a hold and a fade-in. TakeCommand
 * empties the shared command word and Start turns its millisecond fields into frame counts. Apply
 * then calls Step once per frame, and the state carries over from one block to the next. Only the
 * command word crosses threads, so the rest needs no lock.
 */
#include "plugin/output_mute_fade.h"

#include <algorithm>
#include <cmath>

#include "plugin/tubrix.h"

std::uint64_t OutputMuteFade::MillisecondsToFrames(std::uint64_t ms, double sampleRate)
{
    if (ms == 0)
        return 0;
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const double frames = std::round(static_cast<double>(ms) * rate / 1000.0);
    // Written as a negation so that NaN also lands here; 1 ms at 400 Hz is 0.4 frames, rounds to 0
    // and becomes 1.
    if (!(frames >= 1.0))
        return 1;
    // Converting a double beyond the 64-bit range is undefined, so huge counts saturate just below
    // 2^64.
    if (frames >= 1.8e19)
        return ~0ull;
    return static_cast<std::uint64_t>(frames);
}

void OutputMuteFade::Reset()
{
    command.exchange(0, std::memory_order_acq_rel);
    state = Idle;
    gain = 1.0;
    fadeStartGain = 1.0;
    fadeLength = 0;
    position = 0;
    holdRemaining = 0;
    holdLength = 0;
    fadeInLength = 0;
    holdUntilCommand = false;
}

void OutputMuteFade::TakeCommand(double sampleRate)
{
    const std::uint64_t word = command.exchange(0, std::memory_order_acq_rel);
    Start(word, sampleRate);
}

void OutputMuteFade::Start(MuteFadeCommand word, double sampleRate)
{
    if ((word & kMuteFadePendingBit) == 0)
        return;
    const std::uint64_t hold = (word >> 21) & kMuteFadeFieldMask;
    holdUntilCommand = hold == kMuteFadeHoldUntilCommand;
    holdLength = (hold > 0 && hold < kMuteFadeHoldUntilCommand) ? MillisecondsToFrames(hold, sampleRate) : 0;
    fadeInLength = MillisecondsToFrames((word >> 42) & kMuteFadeFieldMask, sampleRate);
    const std::uint64_t fadeOut = MillisecondsToFrames(word & kMuteFadeFieldMask, sampleRate);
    // Starting from the current gain avoids a jump when a command interrupts a running fade: at
    // gain 0.5, a 4-frame fade-out gives 0.375, 0.25, 0.125, 0.
    fadeStartGain = gain;
    position = 0;
    fadeLength = fadeOut;
    // When the gain is already 0 there is nothing to fade, so the hold begins at once.
    if (fadeOut > 0 && gain > 0.0)
    {
        state = FadingOut;
        return;
    }
    EnterAfterFadeOut();
}

void OutputMuteFade::EnterAfterFadeOut()
{
    gain = 0.0;
    position = 0;
    fadeLength = 0;
    if (holdUntilCommand)
    {
        state = HoldingUntilCommand;
        holdRemaining = 0;
    }
    else if (holdLength > 0)
    {
        state = Holding;
        holdRemaining = holdLength;
    }
    else if (fadeInLength > 0)
    {
        state = FadingIn;
        fadeLength = fadeInLength;
    }
    else
    {
        gain = 1.0;
        state = Idle;
    }
}

double OutputMuteFade::Step()
{
    switch (state)
    {
    case Idle:
        return gain;
    case FadingOut:
    {
        ++position;
        const double g =
            fadeStartGain * (1.0 - std::min(static_cast<double>(position) / static_cast<double>(fadeLength), 1.0));
        gain = g;
        if (position >= fadeLength)
        {
            EnterAfterFadeOut();
            // With neither hold nor fade-in the machine is already back at unity, so this frame
            // plays at full level instead of silent.
            return state == Idle ? 1.0 : 0.0;
        }
        return g;
    }
    case Holding:
        // The switch happens on the last silent frame, so a holdLength of 3 yields exactly three
        // zeros before the fade-in's first step.
        if (holdRemaining > 1)
        {
            --holdRemaining;
            return 0.0;
        }
        holdRemaining = 0;
        if (fadeInLength > 0)
        {
            state = FadingIn;
            fadeLength = fadeInLength;
            position = 0;
        }
        else
        {
            gain = 1.0;
            state = Idle;
        }
        return 0.0;
    case FadingIn:
    {
        ++position;
        double g = std::min(static_cast<double>(position) / static_cast<double>(fadeLength), 1.0);
        gain = g;
        if (position >= fadeLength)
        {
            gain = 1.0;
            g = 1.0;
            state = Idle;
        }
        return g;
    }
    case HoldingUntilCommand:
    default:
        return 0.0;
    }
}

void OutputMuteFade::Apply(double** outputs, int nChannels, int nFrames)
{
    if (nFrames < 1)
        return;
    if (state == Idle && gain == 1.0)
        return; // unity: nothing to multiply, nothing to step
    for (int i = 0; i < nFrames; ++i)
    {
        // Stepped outside the channel loop so that all channels of a frame share one gain.
        const double g = Step();
        for (int c = 0; c < nChannels; ++c)
            outputs[c][i] *= g;
    }
}

void Tubrix::ApplyOutputMuteFade(double** outputs, int nChannels, int nFrames)
{
    muteFade.Apply(outputs, nChannels, nFrames);
}
