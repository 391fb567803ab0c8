/*
 * Keeps a new instance silent until its output stops moving, then releases the mute into a short
 * fade. Arm must come first; after that Watch gathers each channel's range and jumps over a block,
 * and Advance spends the block's frames on the current countdown. The state moves at most one step
 * per Advance and never goes back.
 */
#include "plugin/startup_settle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/output_mute_fade.h"

std::int32_t SettleSamples(double seconds, double sampleRate)
{
    const double n = std::round(seconds * sampleRate);
    // The negated test also sends NaN to 1, which the cast below could not convert.
    if (!(n >= 1.0))
        return 1;
    if (n >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(n);
}

void StartupSettle::Arm(double sampleRate, OutputMuteFade& mute)
{
    const double r = sampleRate > 0.0 ? sampleRate : 48000.0;
    initialCount = SettleSamples(0.05, r);
    windowLength = SettleSamples(0.005, r);
    fadeLength = SettleSamples(0.005, r);
    timeoutCount = SettleSamples(1.0, r);
    mute.gain = 0.0;
    mute.state = OutputMuteFade::HoldingUntilCommand;
    mute.fadeLength = 0;
    mute.position = 0;
    mute.holdUntilCommand = true;
}

void StartupSettle::StartWindow()
{
    windowCount = windowLength;
    haveLast = false;
    for (int c = 0; c < 2; ++c)
    {
        minSample[c] = std::numeric_limits<double>::infinity();
        maxSample[c] = -std::numeric_limits<double>::infinity();
        maxJump[c] = 0.0;
    }
}

void StartupSettle::Watch(double* const* outputs, int nChannels, int nFrames)
{
    if (state != WatchOutput)
        return;
    for (int c = 0; c < nChannels && c < 2; ++c)
    {
        const double* x = outputs[c];
        for (int i = 0; i < nFrames; ++i)
        {
            minSample[c] = std::min(minSample[c], x[i]);
            maxSample[c] = std::max(maxSample[c], x[i]);
            if (haveLast)
                maxJump[c] = std::max(maxJump[c], std::abs(x[i] - lastSample[c]));
            lastSample[c] = x[i];
        }
    }
    // One flag serves both channels, so it turns true only after the loop; set earlier, the second
    // channel would be compared with a sample from before the window.
    if (nFrames > 0)
        haveLast = nChannels > 0;
}

bool StartupSettle::WindowSettled(int nChannels) const
{
    for (int c = 0; c < nChannels && c < 2; ++c)
    {
        // The tolerance is 1e-4 of the peak, so a peak of 0.5 allows 5e-5; below a peak of 0.001
        // the floor of 1e-7 takes over.
        const double tol = std::max(1e-4 * std::max(std::abs(maxSample[c]), std::abs(minSample[c])), 1e-7);
        // Written so that a NaN anywhere counts as not settled.
        if (!(tol >= maxSample[c] - minSample[c]) || !(tol >= maxJump[c]))
            return false;
    }
    return true;
}

void StartupSettle::Advance(std::uint32_t stateAtStart, int nFrames, int nChannels, OutputMuteFade& mute)
{
    const std::int32_t n = std::max(0, nFrames);
    switch (stateAtStart)
    {
    case WaitInitial:
        // At 48000 the wait is 2400 samples, so with blocks of 512 it ends in the fifth; the
        // excess of 160 is dropped.
        initialCount = std::max(0, initialCount - n);
        if (initialCount == 0)
        {
            state = WatchOutput;
            StartWindow();
        }
        break;
    case WatchOutput:
        windowCount = std::max(0, windowCount - n);
        timeoutCount = std::max(0, timeoutCount - n);
        if (windowCount == 0)
        {
            const bool settled = WindowSettled(nChannels);
            // A retry restarts the window but not the timeout, so an output that stays unsteady is
            // still released at the first window end once the timeout is spent.
            if (!settled && timeoutCount > 0)
            {
                StartWindow();
            }
            else
            {
                state = FadeIn;
                fadeCount = fadeLength;
                mute.gain = 0.0;
                mute.holdUntilCommand = false;
                mute.fadeLength = static_cast<std::uint64_t>(std::max(0, fadeLength));
                mute.position = 0;
                mute.state = OutputMuteFade::FadingIn;
                if (fadeLength <= 0)
                {
                    mute.gain = 1.0;
                    mute.state = OutputMuteFade::Idle;
                }
            }
        }
        break;
    // The block that released the mute is not counted here, because its stateAtStart was still
    // WatchOutput.
    case FadeIn:
        fadeCount = std::max(0, fadeCount - n);
        if (fadeCount == 0)
            state = Running;
        break;
    default:
        break;
    }
}
