/*
 * Holds the arrangement and on/off state of one input and one output bus, converting between
 * channel counts and speaker arrangements so that a host's proposal is checked against the plug-in
 * before either side is stored.
 */
#include "platform/vst3/vst3_buses.h"

namespace tubrix::vst3
{

int ChannelsOf(v3_speaker_arrangement arrangement)
{
    if (arrangement == kSpeakerMono)
        return 1;
    if (arrangement == kSpeakerStereo)
        return 2;
    return -1;
}

v3_speaker_arrangement ArrangementFor(int channels)
{
    return channels == 1 ? kSpeakerMono : (channels == 2 ? kSpeakerStereo : 0);
}

BusLayout::BusLayout(const IPlugAPIBase& plug)
{
    const auto& configs = plug.GetChannelIOConfigs();
    for (const auto& [nIn, nOut] : configs)
    {
        // Both counts must survive the round trip: 3 channels become arrangement 0, which never
        // converts back to 3, so that pair is passed over. With no usable pair the mono-to-stereo
        // defaults remain.
        if (ChannelsOf(ArrangementFor(nIn)) == nIn && ChannelsOf(ArrangementFor(nOut)) == nOut)
        {
            mInput = ArrangementFor(nIn);
            mOutput = ArrangementFor(nOut);
            break;
        }
    }
}

bool BusLayout::Accept(const IPlugAPIBase& plug, const v3_speaker_arrangement* inputs, int32_t nInputs,
                       const v3_speaker_arrangement* outputs, int32_t nOutputs)
{
    if (nInputs != 1 || nOutputs != 1 || !inputs || !outputs)
        return false;
    const int nIn = ChannelsOf(inputs[0]);
    const int nOut = ChannelsOf(outputs[0]);
    if (nIn < 0 || nOut < 0 || !plug.LegalIO(nIn, nOut))
        return false;
    mInput = inputs[0];
    mOutput = outputs[0];
    return true;
}

int BusLayout::ConnectedChannels(int32_t direction) const
{
    return IsActive(direction) ? Channels(direction) : 0;
}

void BusLayout::SetActive(int32_t direction, bool active)
{
    (direction == V3_INPUT ? mInputActive : mOutputActive) = active;
}

} // namespace tubrix::vst3
