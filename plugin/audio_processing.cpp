#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/denormal_guard.h"
#include "plugin/level_meter.h"
#include "plugin/tubrix.h"

namespace
{
// Largest absolute value of the finite samples, taken in single precision as the meters show it.
float PeakOf(const double* x, int n, float peak)
{
    for (int i = 0; i < n; ++i)
    {
        const float v = std::fabs(static_cast<float>(x[i]));
        if (std::isfinite(v) && v > peak)
            peak = v;
    }
    return peak;
}

void Meter(std::atomic<float>& meter, float peak, int n, double rate)
{
    float level = meter.load(std::memory_order_relaxed);
    UpdateLevelMeter(level, peak, n, rate);
    meter.store(level, std::memory_order_relaxed);
}
} // namespace

void Tubrix::StartStructuralMute(bool amplifierOn, double sampleRate)
{
    // While the settle holds the output the mute waits, as a posted command would.
    if (amplifierOn && startupSettle.Gated())
        muteFade.Post(kStructuralMuteFade);
    else
        muteFade.Start(kStructuralMuteFade, sampleRate);
}

void Tubrix::TakePendingSnapshot(bool amplifierOn, double sampleRate)
{
    if (!engines || !retiredSnapshots.HasRoom())
        return;
    DesignSnapshot* snapshot = pendingSnapshot.exchange(nullptr);
    if (!snapshot)
        return;
    ApplyEngineSettings(EngineSettingsFromDesign(snapshot->effectiveDesign, snapshot->oversampling));
    // Only a change of the design's trims is passed on, so that a trim set directly (the editor's knob
    // stores it at once) is not taken back by a snapshot that carries the same design value.
    if (snapshot->inputTrimGain != appliedInputTrimGain || snapshot->outputTrimGain != appliedOutputTrimGain)
    {
        appliedInputTrimGain = snapshot->inputTrimGain;
        appliedOutputTrimGain = snapshot->outputTrimGain;
        inputTrimGain.store(appliedInputTrimGain, std::memory_order_relaxed);
        outputTrimGain.store(appliedOutputTrimGain, std::memory_order_relaxed);
    }
    if (appliedSnapshot)
    {
        const std::uint64_t w = retiredSnapshots.writeCount.load(std::memory_order_relaxed);
        retiredSnapshots.entries[w % RetiredSnapshotRing::kCapacity] = appliedSnapshot;
        retiredSnapshots.writeCount.store(w + 1, std::memory_order_release);
    }
    appliedSnapshot = snapshot;
    if (snapshot->structuralChange)
    {
        // The output is silent from this block on, so the engines may jump to the new settings at rest:
        // a cleared or re-routed chain left to settle by itself would still be settling after the mute.
        for (auto& engine : engines->engine)
            if (engine)
                engine->ResetToRest();
        StartStructuralMute(amplifierOn, sampleRate);
    }
}

void Tubrix::RestartAtRest()
{
    // The latest design first, so that the engines rest on what will play. Its structural mute, if it
    // has one, is dropped below: the start-up settle holds the output longer.
    TakePendingSnapshot(true, GetSampleRate());

    const double requested = requestedSampleRate.load(std::memory_order_acquire);
    const double rate = requested > 0.0 ? requested : engineSampleRate;
    if (engines)
    {
        for (auto& engine : engines->engine)
        {
            if (!engine)
                continue;
            engine->hostRate = rate;
            // Re-designs the banks at rest and prepares every filter for the rate.
            engine->SetOversampling(engine->OversamplingFactor());
            engine->ResetToRest();
        }
    }
    engineSampleRate = rate;

    muteFade.Reset();
    startupSettle = StartupSettle{};
    lastAmplifierEnabled = true;
    inputMeterDb.store(-120.0f, std::memory_order_relaxed);
    outputMeterDb.store(-120.0f, std::memory_order_relaxed);
}

void Tubrix::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    DenormalGuard denormalGuard;

    if (restartPending.exchange(false, std::memory_order_acq_rel))
        RestartAtRest();

    const int n = std::max(0, nFrames);
    const int nIn = inputs ? NChannelsConnected(ERoute::kInput) : 0;
    const int nOut = outputs ? NChannelsConnected(ERoute::kOutput) : 0;
    const bool monoToStereo = nIn == 1 && nOut == 2;
    const bool ampOn = amplifierEnabled.load(std::memory_order_acquire);
    const double rate = GetSampleRate();

    const bool ampSwitched = ampOn != lastAmplifierEnabled;
    lastAmplifierEnabled = ampOn;
    // A switch made by a state restore is not muted: the restored state plays from its first frame.
    const bool restoredSwitch =
        ampSwitched &&
        restoredAmplifierSwitch.exchange(0) == (ampOn ? kRestoredAmplifierOn : kRestoredAmplifierOff);

    if (!ampOn || startupSettle.state == StartupSettle::FadeIn || startupSettle.state == StartupSettle::Running)
        muteFade.TakeCommand(rate);
    if (ampSwitched && !restoredSwitch)
        StartStructuralMute(ampOn, rate);

    auto sourceOf = [&](int c) -> const double* {
        if (c < nIn)
            return inputs[c];
        if (monoToStereo)
            return inputs[0];
        return nullptr;
    };

    float inputPeak = 0.0f;
    if (!ampOn)
    {
        // From the last channel down, so an output that aliases an input is read before it is written.
        for (int c = nOut - 1; c >= 0; --c)
        {
            const double* src = sourceOf(c);
            if (src)
            {
                if (src != outputs[c])
                    std::memmove(outputs[c], src, sizeof(double) * static_cast<std::size_t>(n));
                inputPeak = PeakOf(outputs[c], n, inputPeak);
            }
            else if (n > 0)
            {
                std::memset(outputs[c], 0, sizeof(double) * static_cast<std::size_t>(n));
            }
        }
        // The start-up settle's hold keeps the engines' first output back; the input passed on here is
        // not theirs, and the hold waits for the amplifier to come back on.
        const bool settleHolds = startupSettle.Gated() && muteFade.state == OutputMuteFade::HoldingUntilCommand;
        if (!settleHolds)
            ApplyOutputMuteFade(outputs, nOut, n);
        float outputPeak = 0.0f;
        for (int c = 0; c < nOut; ++c)
            outputPeak = PeakOf(outputs[c], n, outputPeak);
        Meter(inputMeterDb, inputPeak, n, rate);
        Meter(outputMeterDb, outputPeak, n, rate);
        return;
    }

    if (!startupSettle.Armed())
        startupSettle.Arm(rate, muteFade);

    TakePendingSnapshot(ampOn, rate);
    ApplyMidiCCToUserControls();

    const double requested = requestedSampleRate.load(std::memory_order_acquire);
    if (engines && requested > 0.0 && requested != engineSampleRate)
    {
        for (auto& engine : engines->engine)
        {
            if (!engine)
                continue;
            engine->hostRate = requested;
            engine->SetOversampling(engine->OversamplingFactor());
            engine->Prepare();
            engine->Reset();
        }
        engineSampleRate = requested;
    }

    const int nCh = std::min({nIn, nOut, 2});
    const std::uint32_t stateAtStart = startupSettle.state;
    const double gate = startupSettle.Gated() ? 0.0 : 1.0;
    const double inTrim = inputTrimGain.load(std::memory_order_relaxed);

    for (int c = nOut - 1; c >= 0; --c)
    {
        const double* src = sourceOf(c);
        double* out = outputs[c];
        if (src)
        {
            for (int i = 0; i < n; ++i)
                out[i] = inTrim * src[i] * gate;
            inputPeak = PeakOf(out, n, inputPeak);
        }
        else if (n > 0)
        {
            std::memset(out, 0, sizeof(double) * static_cast<std::size_t>(n));
        }
    }

    if (engines)
    {
        for (int c = 0; c < nCh; ++c)
            if (engines->engine[static_cast<std::size_t>(c)])
                engines->engine[static_cast<std::size_t>(c)]->Process(outputs[c], outputs[c], n);
        if (monoToStereo && n > 0)
            std::memcpy(outputs[1], outputs[0], sizeof(double) * static_cast<std::size_t>(n));
    }

    startupSettle.Watch(outputs, nCh, n);

    const double outTrim = outputTrimGain.load(std::memory_order_relaxed);
    for (int c = 0; c < nOut; ++c)
    {
        double* out = outputs[c];
        for (int i = 0; i < n; ++i)
        {
            const double y = outTrim * out[i];
            out[i] = std::isfinite(y) ? std::clamp(y, -1.0, 1.0) : 0.0;
        }
    }

    ApplyOutputMuteFade(outputs, nOut, n);

    float outputPeak = 0.0f;
    for (int c = 0; c < nOut; ++c)
        outputPeak = PeakOf(outputs[c], n, outputPeak);

    startupSettle.Advance(stateAtStart, n, nCh, muteFade);

    Meter(inputMeterDb, inputPeak, n, rate);
    Meter(outputMeterDb, outputPeak, n, rate);
}

void Tubrix::ProcessMidiMsg(const IMidiMsg& msg)
{
    if (msg.StatusMsg() != IMidiMsg::kControlChange)
        return;
    if (msg.mData1 > 127)
        return;
    midiCC.Receive(msg.mData1, msg.mData2);
    // A held controller value is part of the saved state; the UI thread tells the host.
    NoteStateMayHaveChanged();
}
