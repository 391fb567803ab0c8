#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugin/level_meter.h"

namespace
{
TEST(LevelMeter, Ballistics)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float start;
        float peak;
        int frames;
        double rate;
        float expected;
    } cases[] = {
        {-120.0f, 0.0f, 480, 48000, -120.0f},                    // silence stays at the floor
        {0.0f, 0.0f, 480, 48000, -0.3f},                         // 30 dB per second
        {0.0f, 0.0f, 441, 44100, -0.3f},
        {-10.0f, 0.0f, 480, 0, -10.3f},                          // no rate: 48000
        {-10.0f, 0.0f, 480, -1, -10.3f},
        {-119.9f, 0.0f, 48000, 48000, -120.0f},                  // never below the floor
        {-60.0f, 0.5f, 64, 48000, 20.0f * std::log10(0.5f)},     // jumps up to a new peak
        {-60.0f, 1e-6f, 64, 48000, -60.0f - 64 * 30.0f / 48000}, // at 1e-6 the peak counts as -120
        {-60.0f, nan, 64, 48000, -60.0f - 64 * 30.0f / 48000},
        {-60.0f, inf, 64, 48000, -60.0f - 64 * 30.0f / 48000},
        {-3.0f, 1.0f, 64, 48000, 0.0f},
    };
    for (const Case& c : cases)
    {
        float level = c.start;
        UpdateLevelMeter(level, c.peak, c.frames, c.rate);
        EXPECT_NEAR(level, c.expected, 1e-4) << "start " << c.start << " peak " << c.peak;
    }
}
} // namespace
