/*
 * Advances a peak meter by one block of audio: the highest of the floor, the decayed old level and
 * the block's own peak wins.
 */
#include "plugin/level_meter.h"

#include <algorithm>
#include <cmath>

void UpdateLevelMeter(float& levelDb, float peak, int nFrames, double sampleRate)
{
    const double r = sampleRate > 0.0 ? sampleRate : 48000.0;
    // 480 frames at 48000 Hz lower the level by 0.3 dB.
    const float fall = static_cast<float>(static_cast<double>(nFrames) * 30.0 / r);
    const float fallen = levelDb - fall;
    const float peakDb = (std::isfinite(peak) && peak > 1e-6f) ? 20.0f * std::log10(peak) : kMeterFloorDb;
    levelDb = std::max({kMeterFloorDb, fallen, peakDb});
}
