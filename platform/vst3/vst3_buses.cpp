/*
 * Translates between speaker arrangements and channel counts, and keeps a plug-in's bus layout on
 * a pair of arrangements it lists. A layout starts on the first configuration that mono and stereo
 * can express; a host's proposal then either replaces it or moves it to the nearest such
 * configuration.
 */
#include "platform/vst3/vst3_buses.h"

#include <bitset>
#include <cstdlib>
#include <limits>

namespace tubrix::vst3
{
namespace
{
// Channels of any arrangement, understood or not: one per speaker bit.
int SpeakerCount(v3_speaker_arrangement arrangement)
{
    return static_cast<int>(std::bitset<64>(static_cast<unsigned long long>(arrangement)).count());
}
} // namespace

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
        // The round trip through both helpers drops counts that have no arrangement here: 0 or 6
        // channels become arrangement 0, which reads back as -1. If no configuration passes, the
        // member defaults (mono in, stereo out) stay.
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
    if (nInputs < 1 || nOutputs < 1 || !inputs || !outputs)
        return false;
    const int nIn = ChannelsOf(inputs[0]);
    const int nOut = ChannelsOf(outputs[0]);
    if (nInputs == 1 && nOutputs == 1 && nIn >= 0 && nOut >= 0 && plug.LegalIO(nIn, nOut))
    {
        mInput = inputs[0];
        mOutput = outputs[0];
        return true;
    }
    // Bits are counted here because ChannelsOf gives -1 for anything wider than stereo, which
    // would spoil the distances below.
    const int wantIn = SpeakerCount(inputs[0]);
    const int wantOut = SpeakerCount(outputs[0]);
    int bestOut = std::numeric_limits<int>::max();
    int bestIn = std::numeric_limits<int>::max();
    for (const auto& [cIn, cOut] : plug.GetChannelIOConfigs())
    {
        if (ChannelsOf(ArrangementFor(cIn)) != cIn || ChannelsOf(ArrangementFor(cOut)) != cOut)
            continue;
        const int dOut = std::abs(cOut - wantOut);
        const int dIn = std::abs(cIn - wantIn);
        // The output distance decides and the input distance only breaks ties; on a full tie the
        // earlier configuration stays. With "1-2 1-1", a refused 2-2 proposal gives the distances
        // (0, 1) and (1, 1), so 1-2 is taken.
        if (dOut < bestOut || (dOut == bestOut && dIn < bestIn))
        {
            bestOut = dOut;
            bestIn = dIn;
            mInput = ArrangementFor(cIn);
            mOutput = ArrangementFor(cOut);
        }
    }
    return false;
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
