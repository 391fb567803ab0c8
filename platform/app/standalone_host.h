#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/app/midi_queue.h"
#include "platform/plugin/plugin_base.h"

// Drives one plug-in object the way a host would, for the stand-alone program: one mono input feeding the
// amp, one or two outputs, MIDI from up to kMaxMidiSources port threads. Prepare allocates everything the
// audio side needs; RunBlock then neither locks nor allocates.
class StandaloneHost
{
public:
    static constexpr int kMaxMidiSources = 16;

    explicit StandaloneHost(IPlugAPIBase& plug);

    // Not while a stream runs. Sets the plug-in's channels, rate and block size (OnReset).
    void Prepare(double sampleRate, int maxFrames, int nOutputs);

    // One queue per MIDI port thread; null once all are taken.
    MidiQueue* AcquireMidiQueue();

    // Audio thread. `input` may be null (silence). Blocks longer than maxFrames are run in pieces.
    void RunBlock(const double* input, double* const* outputs, int nFrames) noexcept;

    int OutputCount() const { return mOutputs; }
    int MaxFrames() const { return mMaxFrames; }
    IPlugAPIBase& Plug() { return mPlug; }

private:
    void DrainMidi() noexcept;

    IPlugAPIBase& mPlug;
    int mOutputs = 2;
    int mMaxFrames = 0;
    std::vector<double> mSilence;
    std::array<std::unique_ptr<MidiQueue>, kMaxMidiSources> mQueues;
    std::atomic<int> mQueuesInUse{0};
};
