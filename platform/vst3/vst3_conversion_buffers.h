#pragma once

#include <vector>

namespace tubrix::vst3
{

// Double-precision working buffers for hosts that process in single precision. They are sized when the
// host sets up processing, so the audio thread never allocates; a longer host block is worked through in
// pieces of this size.
class ConversionBuffers
{
public:
    static constexpr int kChannels = 2;

    // False (and the buffers left as they were) when memory runs out or the sizes make no sense.
    bool Allocate(int frames) noexcept;
    int Frames() const { return mFrames; }
    double* Input(int channel) { return mInput[channel].data(); }
    double* Output(int channel) { return mOutput[channel].data(); }

private:
    std::vector<double> mInput[kChannels];
    std::vector<double> mOutput[kChannels];
    int mFrames = 0;
};

} // namespace tubrix::vst3
