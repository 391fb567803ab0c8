#include "platform/app/standalone_host.h"

#include <algorithm>
#include <cstring>

StandaloneHost::StandaloneHost(IPlugAPIBase& plug) : mPlug(plug)
{
    for (auto& q : mQueues)
        q = std::make_unique<MidiQueue>();
}

void StandaloneHost::Prepare(double sampleRate, int maxFrames, int nOutputs)
{
    mOutputs = std::clamp(nOutputs, 1, 2);
    mMaxFrames = std::max(1, maxFrames);
    mSilence.assign(static_cast<std::size_t>(mMaxFrames), 0.0);
    mPlug.SetChannelConnections(1, mOutputs);
    mPlug.HostReset(sampleRate, mMaxFrames);
}

MidiQueue* StandaloneHost::AcquireMidiQueue()
{
    // The counter keeps rising on calls that get no queue, which is why DrainMidi clamps it.
    const int index = mQueuesInUse.fetch_add(1);
    if (index >= kMaxMidiSources)
        return nullptr;
    return mQueues[static_cast<std::size_t>(index)].get();
}

void StandaloneHost::DrainMidi() noexcept
{
    const int inUse = std::min(mQueuesInUse.load(std::memory_order_acquire), kMaxMidiSources);
    IMidiMsg msg;
    // A port that keeps sending while we read would otherwise hold the block: what arrives beyond one
    // round waits for the next block.
    for (int i = 0; i < inUse; ++i)
        for (std::size_t n = 0; n < MidiQueue::kMaxPerRound && mQueues[static_cast<std::size_t>(i)]->Pop(msg); ++n)
        {
            msg.mOffset = 0;
            mPlug.HostMidi(msg);
        }
}

void StandaloneHost::RunBlock(const double* input, double* const* outputs, int nFrames) noexcept
{
    DrainMidi();
    int done = 0;
    while (done < nFrames)
    {
        // With mMaxFrames 512, a block of 1000 frames runs as 512 and then 488.
        const int n = std::min(nFrames - done, mMaxFrames);
        // The plug-in may process in place, so the input is copied into the first output first.
        double* out[2] = {outputs[0] + done, mOutputs > 1 ? outputs[1] + done : nullptr};
        const double* src = input ? input + done : mSilence.data();
        if (src != out[0])
            std::memmove(out[0], src, sizeof(double) * static_cast<std::size_t>(n));
        double* in[1] = {out[0]};
        if (!mPlug.HostProcess(in, out, n))
        {
            // Without this the dry input copied into out[0] would be heard.
            for (int c = 0; c < mOutputs; ++c)
                std::memset(out[c], 0, sizeof(double) * static_cast<std::size_t>(n));
        }
        done += n;
    }
}
