/*
 * Sizes the conversion buffers by building a complete new set first and exchanging it for the old
 * one last.
 */
#include "platform/vst3/vst3_conversion_buffers.h"

#include <new>

namespace tubrix::vst3
{

bool ConversionBuffers::Allocate(int frames) noexcept
{
    if (frames <= 0)
        return false;
    try
    {
        std::vector<double> input[kChannels];
        std::vector<double> output[kChannels];
        for (int c = 0; c < kChannels; ++c)
        {
            input[c].assign(static_cast<std::size_t>(frames), 0.0);
            output[c].assign(static_cast<std::size_t>(frames), 0.0);
        }
        // Swapping vectors does not throw, so from here on the channels and the frame count change
        // together.
        for (int c = 0; c < kChannels; ++c)
        {
            mInput[c].swap(input[c]);
            mOutput[c].swap(output[c]);
        }
        mFrames = frames;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace tubrix::vst3
