/*
 * Sends blocks of sound through a whole plug-in and compares the output, the meters and the
 * internal state with values worked out in the test. The audio tests call ForceRunning first,
 * since the start-up settle would otherwise shape the output; then they set gains or switches on
 * host.plug and run host.Block. The generator given to Block receives a channel and a running
 * frame number, so hosts that have run the same number of frames get identical input. That makes
 * exact comparison between two hosts possible.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tubrix_test_host.h"

namespace
{
// Skips the start-up settle: the first block arms it, then the output runs at full gain.
void ForceRunning(TestHost& host)
{
    // Has to come before the assignments, or the first real block would arm the settle again. It
    // also uses up one frame, so the frame count is no longer at its start when a test begins.
    host.Block(1);
    host.plug->startupSettle.state = StartupSettle::Running;
    // Gain, state and hold are set together, so no rest of a mute lowers the next block.
    host.plug->muteFade.state = OutputMuteFade::Idle;
    host.plug->muteFade.gain = 1.0;
    host.plug->muteFade.holdUntilCommand = false;
}

float PeakDb(const std::vector<double>& x, double trim)
{
    float peak = 0.0f;
    for (double v : x)
        peak = std::max(peak, std::fabs(static_cast<float>(trim * v)));
    // The floor joins the curve without a step, as a peak of 1e-6 is -120 dB, and silence never
    // reaches the logarithm. A peak of 0.5 gives about -6.02 dB.
    return peak > 1e-6f ? 20.0f * std::log10(peak) : -120.0f;
}

TEST(AudioProcessing, ChannelLayoutsAndBlockSizes)
{
    struct Layout
    {
        int nIn, nOut;
    } layouts[] = {{1, 2}, {1, 1}, {2, 2}};
    for (const Layout& layout : layouts)
    {
        for (int n : {0, 1, 17, 64, 512, 4096})
        {
            TestHost host(layout.nIn, layout.nOut);
            ForceRunning(host);
            // At least 4096 frames are run for each size: 17 takes 241 blocks, 4096 takes one.
            // Size 0 has no frames to count, so the loop below runs exactly one empty block.
            const long total = n == 0 ? 0 : std::max<long>(4096, n);
            for (long done = 0; n == 0 ? done < 1 : done < total; done += std::max(n, 1))
            {
                host.Block(n, Noise);
                for (int c = 0; c < layout.nOut; ++c)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        const double y = host.out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                        ASSERT_TRUE(std::isfinite(y));
                        ASSERT_LE(std::fabs(y), 1.0);
                    }
                }
                if (layout.nIn == 1 && layout.nOut == 2)
                {
                    // One input has one engine, and both outputs must carry its result bit for
                    // bit.
                    ASSERT_EQ(host.out[0], host.out[1]) << "block size " << n;
                }
            }
        }
    }
}

TEST(AudioProcessing, EachEngineRunsItsOwnChannel)
{
    // Engines start alike, so a mono instance fed one channel reproduces that channel of a wider one.
    TestHost stereo(2, 2), twoToOne(2, 1), left(1, 1), right(1, 1);
    for (TestHost* h : {&stereo, &twoToOne, &left, &right})
        ForceRunning(*h);
    // Feeds the second channel's noise to a host that has only a first channel.
    auto rightOnly = [](int, long frame) { return Noise(1, frame); };
    for (int k = 0; k < 20; ++k)
    {
        stereo.Block(256, Noise);
        twoToOne.Block(256, Noise);
        left.Block(256, Noise);
        right.Block(256, rightOnly);
        ASSERT_EQ(stereo.out[0], left.out[0]);
        ASSERT_EQ(stereo.out[1], right.out[0]);
        // With two inputs and one output the second input is not mixed in; the output equals the
        // first channel alone.
        ASSERT_EQ(twoToOne.out[0], left.out[0]);
    }
    // Guards the comparisons above: they would prove little if both channels sounded the same.
    EXPECT_NE(stereo.out[0], stereo.out[1]);
}

TEST(AudioProcessing, OutputBeyondTheInputsIsSilent)
{
    TestHost host(1, 3);
    ForceRunning(host);
    host.Block(128, Noise);
    // Shows that sound does come through, so the silence below is not just a silent plug-in.
    EXPECT_TRUE(std::any_of(host.out[0].begin(), host.out[0].end(), [](double v) { return v != 0.0; }));
    for (int c : {1, 2})
        for (double v : host.out[static_cast<std::size_t>(c)])
            ASSERT_EQ(v, 0.0);
}

TEST(AudioProcessing, OutputClamp)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        // Values that are not finite become silence, not full scale: infinity gives 0 where 3.0
        // gives 1.
        double in;
        double out;
    } cases[] = {{3.0, 1.0}, {-7.5, -1.0}, {nan, 0.0}, {inf, 0.0}, {-inf, 0.0}, {0.25, 0.25}, {1.0, 1.0}};
    TestHost host(1, 1);
    ForceRunning(host);
    host.plug->engines.reset(); // the clamp sees the trimmed input itself
    host.plug->inputTrimGain.store(1.0);
    host.plug->outputTrimGain.store(1.0);
    const int n = static_cast<int>(std::size(cases));
    // The frame number does not begin at zero here, so it is made relative to index the cases.
    const long start = host.frame;
    host.Block(n, [&](int, long frame) { return cases[frame - start].in; });
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(host.out[0][static_cast<std::size_t>(i)], cases[i].out) << "input " << cases[i].in;

    host.plug->outputTrimGain.store(0.5);
    host.Block(1, [](int, long) { return 3.0; });
    EXPECT_EQ(host.out[0][0], 1.0); // trimmed to 1.5 first, then clamped
}

TEST(AudioProcessing, MetersShowTheTrimmedInputAndTheOutputPeak)
{
    TestHost host(1, 2);
    ForceRunning(host);
    host.plug->inputTrimGain.store(2.0);
    host.Block(480, Noise);
    // The input meter reads after the input trim, hence the factor 2 on the untrimmed samples.
    EXPECT_NEAR(host.plug->inputMeterDb.load(), PeakDb(host.in[0], 2.0), 1e-4);
    // One meter covers both outputs and shows the louder one. The samples already include the
    // output trim, so the factor is 1.
    const float outDb = std::max(PeakDb(host.out[0], 1.0), PeakDb(host.out[1], 1.0));
    EXPECT_NEAR(host.plug->outputMeterDb.load(), std::max(outDb, -120.0f), 1e-4);

    // Silence afterwards: both meters fall by 0.3 dB per 480 frames at 48 kHz.
    const float inBefore = host.plug->inputMeterDb.load();
    host.Block(480);
    EXPECT_NEAR(host.plug->inputMeterDb.load(), inBefore - 0.3f, 1e-4);
    EXPECT_EQ(host.plug->GetLevelMeterValues().first, host.plug->inputMeterDb.load());
}

TEST(AudioProcessing, NoOutputChannelsOnlyAdvanceTheMuteAndLetTheMetersFall)
{
    TestHost host(1, 0);
    ForceRunning(host);
    host.plug->inputMeterDb.store(0.0f);
    host.plug->outputMeterDb.store(0.0f);
    host.plug->muteFade.Start(kStructuralMuteFade, 48000);
    host.Block(480, Noise);
    // The hold is 2400 frames, 50 ms at 48 kHz; one block of 480 leaves 1920.
    EXPECT_EQ(host.plug->muteFade.holdRemaining, 2400u - 480u);
    // Noise did go in, yet the input meter falls as in silence: without outputs the input is not
    // measured.
    EXPECT_NEAR(host.plug->inputMeterDb.load(), -0.3f, 1e-4);
    EXPECT_NEAR(host.plug->outputMeterDb.load(), -0.3f, 1e-4);
}

TEST(AudioProcessing, RateChangeBetweenBlocksReprepareTheEngines)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        TestHost host(1, 2, 48000.0);
        ForceRunning(host);
        host.plug->HostReset(rate, 512);
        host.Block(64, Noise);
        EXPECT_EQ(host.plug->engineSampleRate, rate);
        // The rate must have reached each engine, not just the plug-in's own record of it.
        for (const auto& engine : host.plug->engines->engine)
            EXPECT_EQ(engine->hostRate, rate);
        for (int k = 0; k < 10; ++k)
        {
            host.Block(512, Noise);
            for (double v : host.out[0])
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0);
        }
    }
}

TEST(AudioProcessing, AmplifierOffPassesTheInputThroughTheMuteOnly)
{
    TestHost host(1, 2);
    ForceRunning(host);
    // Both trims are far from 1, so using either while the amplifier is off would break the
    // comparisons below.
    host.plug->inputTrimGain.store(3.0);
    host.plug->outputTrimGain.store(0.1);
    host.plug->amplifierEnabled.store(false);

    // The switch itself is muted from the first frame: 2400 frames of silence, 2400 of fade-in.
    host.Block(2400, Noise);
    for (int c = 0; c < 2; ++c)
        for (double v : host.out[static_cast<std::size_t>(c)])
            ASSERT_EQ(v, 0.0);
    host.Block(2400, Noise);
    for (int i = 0; i < 2400; ++i)
    {
        // The ramp counts from one: the first frame has gain 1/2400 and the last, i = 2399, has
        // exactly 1.
        const double g = (i + 1) / 2400.0;
        ASSERT_DOUBLE_EQ(host.out[0][static_cast<std::size_t>(i)], host.in[0][static_cast<std::size_t>(i)] * g);
        ASSERT_EQ(host.out[1][static_cast<std::size_t>(i)], host.out[0][static_cast<std::size_t>(i)]);
    }
    // Then the plain input: no trims, no clamp, no engine.
    host.Block(256, [](int, long frame) { return frame % 2 ? 2.0 : Noise(0, frame); });
    // Odd frames carry 2.0, which the clamp would have cut to 1.0.
    EXPECT_EQ(host.out[0], host.in[0]);
    EXPECT_EQ(host.out[1], host.in[0]);

    // A design edit waits until the amplifier is on again.
    host.Edit([](PluginState& s) { s.design.knobs[1] = 12.0; });
    host.Block(64, Noise);
    // The edit stays in pendingSnapshot as long as the amplifier is off; the first block after
    // switching on takes it and leaves null behind.
    EXPECT_NE(host.plug->pendingSnapshot.load(), nullptr);
    EXPECT_NE(host.plug->appliedSettings.knobs[1], 12.0);
    host.plug->amplifierEnabled.store(true);
    host.Block(64, Noise);
    EXPECT_EQ(host.plug->pendingSnapshot.load(), nullptr);
    EXPECT_EQ(host.plug->appliedSettings.knobs[1], 12.0);
}

TEST(AudioProcessing, MidiIntakeTakesOnlyControlChanges)
{
    TestHost host;
    Tubrix& plug = *host.plug;
    plug.ProcessMidiMsg(IMidiMsg(0, 0x90, 7, 100)); // note on
    plug.ProcessMidiMsg(IMidiMsg(0, 0xE0, 7, 100)); // pitch wheel
    // The status byte is a control change, so only the controller number can be the reason to
    // refuse it.
    plug.ProcessMidiMsg(IMidiMsg(0, 0xB3, 200, 5)); // controller above 127
    for (int m = 0; m < 128; ++m)
        ASSERT_EQ(plug.GetMidiCCState(m), 0u);
    plug.ProcessMidiMsg(IMidiMsg(0, 0xB5, 7, 100)); // any channel
    // A received value is stored with 256 added, so even a value of 0 differs from a controller
    // that has not moved. Here 100 reads as 356.
    EXPECT_EQ(plug.GetMidiCCState(7), 256u + 100u);
    EXPECT_EQ(plug.GetMidiCCState(-1), 0u);
    EXPECT_EQ(plug.GetMidiCCState(128), 0u);
}
} // namespace

#if defined(__x86_64__)
#include <xmmintrin.h>

namespace
{
TEST(AudioProcessing, BlockRunsWithSubnormalsFlushedAndRestoresTheCallersMode)
{
    TestHost host(1, 1);
    ForceRunning(host);
    host.plug->engines.reset(); // the input reaches the output through the trims and the clamp only
    host.plug->inputTrimGain.store(1.0);
    host.plug->outputTrimGain.store(1.0);
    const unsigned before = _mm_getcsr();
    // The two bits are flush-to-zero for results and denormals-are-zero for operands; both are
    // cleared to imitate a host that uses neither.
    _mm_setcsr(before & ~0x8040u); // the host's own mode: subnormals kept
    // 1e-310 lies below the smallest normal double, about 2.2e-308. With gains of 1 it would come
    // out unchanged if Block did not flush it.
    host.Block(4, [](int, long) { return 1e-310; });
    const unsigned after = _mm_getcsr();
    // The test's own mode returns before the checks, whatever Block left behind.
    _mm_setcsr(before);
    for (double v : host.out[0])
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(after & 0x8040u, 0u);
}
} // namespace
#endif
