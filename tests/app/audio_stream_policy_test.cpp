#include "platform/app/audio_stream_policy.h"
#include "platform/app/stream_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <string>
#include <vector>

namespace
{
struct BufferCase
{
    const char* api;
    unsigned int frames;
    unsigned int buffers;
};

// PulseAudio's playback buffer is bounded to three blocks (its own default target is 250 ms); ALSA gets
// about 2048 frames of periods, never fewer than three nor more than sixteen; JACK and the rest decide
// themselves.
TEST(AudioStreamPolicy, BufferCountsPerApi)
{
    const BufferCase cases[] = {
        {"pulse", 64, 3}, {"pulse", 256, 3}, {"pulse", 2048, 3}, {"alsa", 64, 16}, {"alsa", 128, 16},
        {"alsa", 256, 8}, {"alsa", 512, 4},  {"alsa", 1024, 3},  {"alsa", 4096, 3}, {"jack", 256, 0},
        {"wasapi", 256, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamBufferCount(c.api, c.frames), c.buffers) << c.api << " at " << c.frames;
}

TEST(AudioStreamPolicy, PulseRoundTripAt256FramesIsWellUnder30Ms)
{
    // Three blocks of playback buffer and the block being captured: 4 x 5.33 ms.
    EXPECT_NEAR(ExpectedBufferLatencyMs("pulse", 256, 48000.0), 21.33, 0.01);
    EXPECT_NEAR(ExpectedBufferLatencyMs("jack", 256, 48000.0), 10.67, 0.01);
}

TEST(AudioStreamPolicy, RateRefusalNamesTheOfferedRates)
{
    EXPECT_EQ(RateRefusal("alsa", "default", 48000, {44100, 48000}), "");
    EXPECT_EQ(RateRefusal("alsa", "default", 12345, {}), "") << "nothing known, nothing refused";
    EXPECT_EQ(RateRefusal("alsa", "default", 12345, {48000, 44100, 96000, 48000}),
              "\"default\" on alsa does not run at 12345 Hz; it offers 44100, 48000 or 96000 Hz (--rate chooses one).");
    EXPECT_EQ(RateRefusal("jack", "system", 44100, {48000}),
              "\"system\" on jack does not run at 44100 Hz; it offers 48000 Hz (--rate chooses one).");
}

TEST(AudioStreamPolicy, EveryApiTriedHasItsLine)
{
    const std::string text = NoUsableApiMessage({{"jack", "no JACK server is running"},
                                                 {"pulse", "no PulseAudio server is running"},
                                                 {"alsa", "no ALSA device"}});
    EXPECT_EQ(text, "No usable audio device; tried jack, pulse, alsa:\n"
                    "  jack: no JACK server is running\n"
                    "  pulse: no PulseAudio server is running\n"
                    "  alsa: no ALSA device");
}

struct WatchStep
{
    double time;
    unsigned long long blocks;
    unsigned long long xruns;
    StreamWatch::Verdict verdict;
    unsigned long long reported;
};

struct WatchCase
{
    const char* name;
    std::vector<WatchStep> steps;
};

// A stream at 187.5 blocks a second (256 frames at 48 kHz), watched every 0.5 s.
TEST(StreamWatch, TellsRunningStalledAndSpinningStreamsAndThrottlesXruns)
{
    using V = StreamWatch::Verdict;
    const WatchCase cases[] = {
        {"steady", {{0.5, 94, 0, V::kRunning, 0}, {1.0, 188, 0, V::kRunning, 0}, {2.0, 375, 0, V::kRunning, 0}}},
        {"stalled after 2 s without a block",
         {{0.5, 94, 0, V::kRunning, 0}, {1.5, 94, 0, V::kRunning, 0}, {2.4, 94, 0, V::kRunning, 0},
          {2.5, 94, 0, V::kStalled, 0}}},
        {"spinning at 43,000 blocks a second", {{0.5, 94, 0, V::kRunning, 0}, {1.0, 21500, 0, V::kSpinning, 0}}},
        {"xruns at most once a second",
         {{0.2, 37, 1, V::kRunning, 1}, {0.4, 75, 3, V::kRunning, 0}, {0.9, 169, 4, V::kRunning, 0},
          {1.2, 225, 4, V::kRunning, 3}, {1.4, 262, 4, V::kRunning, 0}}},
    };
    for (const auto& c : cases)
    {
        StreamWatch watch;
        watch.Start(187.5, 0.0, 0, 0);
        for (const auto& step : c.steps)
        {
            const auto r = watch.Update(step.time, step.blocks, step.xruns);
            EXPECT_EQ(r.verdict, step.verdict) << c.name << " at " << step.time;
            EXPECT_EQ(r.newXruns, step.reported) << c.name << " at " << step.time;
            EXPECT_EQ(r.totalXruns, step.xruns) << c.name << " at " << step.time;
        }
    }
}
} // namespace

namespace
{
// A stream at 187.5 blocks a second, looked at every 50 ms as the program's main loop does, but not while
// `heldAt(t)` (the program stopped); its blocks come `lagAt(t)` seconds later than the clock allows. The
// first time it is told behind, or -1.
double FirstBehind(bool watched, double seconds, const std::function<double(double)>& lagAt,
                   const std::function<bool(double)>& heldAt)
{
    StreamWatch watch;
    watch.Start(187.5, 0.0, 0, 0, watched);
    for (int step = 1; step * 0.05 <= seconds + 1e-9; ++step)
    {
        const double t = step * 0.05;
        if (heldAt(t))
            continue;
        const auto blocks = static_cast<unsigned long long>(std::max(0.0, (t - lagAt(t)) * 187.5));
        if (watch.Update(t, blocks, 0).verdict == StreamWatch::Verdict::kBehind)
            return t;
    }
    return -1.0;
}
} // namespace

TEST(StreamWatch, AStreamThatKeepsWhatAHoldUpCostIsToldBehindAndADriftingClockIsNot)
{
    // Three blocks of 256 frames at 48 kHz are what a hold-up may use up without a gap; what it cannot
    // cover stays behind for good.
    const double buffer = 3.0 / 187.5;
    const auto holdUp = [buffer](double when, double length) {
        return std::make_pair(std::function<double(double)>([=](double t) {
                                  return t >= when ? std::max(0.0, std::min(t - when, length) - buffer) : 0.0;
                              }),
                              std::function<bool(double)>([=](double t) { return t >= when && t < when + length; }));
    };
    const auto never = [](double) { return false; };
    struct Case
    {
        const char* name;
        bool watched;
        double seconds;
        std::function<double(double)> lag;
        std::function<bool(double)> held;
        bool behind;
    };
    const auto big = holdUp(1.02, 0.100);
    const auto longer = holdUp(1.02, 0.400);
    const auto covered = holdUp(1.02, 0.012);
    const Case cases[] = {
        {"a 100 ms hold-up", true, 5.0, big.first, big.second, true},
        {"a 400 ms hold-up", true, 5.0, longer.first, longer.second, true},
        {"a hold-up the buffer covers", true, 5.0, covered.first, covered.second, false},
        // 25 ms every 2 s, each keeping 9 ms.
        {"hold-ups that add up", true, 30.0, [buffer](double t) { return std::floor(t / 2.0) * (0.025 - buffer); },
         never, true},
        // The device's clock 100 parts per million slow against the steady clock, for ten minutes.
        {"a slow device clock", true, 600.0, [](double t) { return 1e-4 * t; }, never, false},
        // A source with nothing to give for 3 s runs at half speed while the program runs: nothing waits.
        {"a source that runs slow", true, 8.0, [](double t) { return 0.5 * std::clamp(t - 1.0, 0.0, 3.0); }, never,
         false},
        {"not watched", false, 5.0, big.first, big.second, false},
    };
    for (const auto& c : cases)
    {
        const double at = FirstBehind(c.watched, c.seconds, c.lag, c.held);
        EXPECT_EQ(at >= 0.0, c.behind) << c.name << " (told behind at " << at << " s)";
        if (c.behind && std::string(c.name) != "hold-ups that add up")
            EXPECT_LT(at, 3.5) << c.name; // within two looks of a second after the hold-up
    }
}

TEST(AudioStreamPolicy, OnlyPulseAudioKeepsTheDelayOfAHoldUp)
{
    EXPECT_TRUE(DelayGrowsAfterAHoldUp("pulse"));
    for (const char* api : {"jack", "alsa", "wasapi", "ds"})
        EXPECT_FALSE(DelayGrowsAfterAHoldUp(api)) << api;
}
