#pragma once

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// Channel count of a speaker arrangement the wrapper understands: 1 for mono, 2 for stereo, -1 otherwise.
int ChannelsOf(v3_speaker_arrangement arrangement);
v3_speaker_arrangement ArrangementFor(int channels);

// One main audio bus each way whose arrangements follow the plug-in's channel configurations ("1-2 1-1":
// a mono input feeding stereo or mono), plus the on/off state the host gives each bus.
class BusLayout
{
public:
    // Starts on the first channel configuration.
    explicit BusLayout(const IPlugAPIBase& plug);

    // Takes the host's proposal when it is one input bus and one output bus whose channel counts form a
    // configuration of the plug-in. Anything else is refused, and the layout moves to the configuration
    // nearest the proposal (the output's channel count first, then the input's), because hosts read the
    // arrangement back after a refusal and adopt it. A proposal without a bus on each side is refused and
    // changes nothing.
    bool Accept(const IPlugAPIBase& plug, const v3_speaker_arrangement* inputs, int32_t nInputs,
                const v3_speaker_arrangement* outputs, int32_t nOutputs);

    v3_speaker_arrangement Arrangement(int32_t direction) const
    {
        return direction == V3_INPUT ? mInput : mOutput;
    }
    int Channels(int32_t direction) const { return ChannelsOf(Arrangement(direction)); }
    // Channels the plug-in gets: 0 while the host keeps the bus switched off.
    int ConnectedChannels(int32_t direction) const;

    void SetActive(int32_t direction, bool active);
    bool IsActive(int32_t direction) const { return direction == V3_INPUT ? mInputActive : mOutputActive; }

private:
    v3_speaker_arrangement mInput = kSpeakerMono;
    v3_speaker_arrangement mOutput = kSpeakerStereo;
    bool mInputActive = true;
    bool mOutputActive = true;
};

} // namespace tubrix::vst3
