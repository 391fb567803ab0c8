/*
 * Checks that an instance starts silent: the output is held at gain 0 for an initial delay,
 * watched window by window until neighbouring samples stop jumping or a time limit passes, and
 * then faded in. The first tests drive StartupSettle and OutputMuteFade by hand: Arm, then Advance
 * through the delay, then Watch before Advance for each watched block. The later tests run whole
 * blocks through TestHost and count blocks or frames to pin down when sound may begin.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/output_mute_fade.h"
#include "plugin/startup_settle.h"
#include "tubrix_test_host.h"

namespace
{
// The counts are 50 ms, 5 ms, 5 ms and 1 s at the given rate; a rate of 0 counts as 48000. At a
// rate of 10 the window would be 0.05 samples, which the minimum raises to 1.
TEST(StartupSettle, ArmingSetsTheCountsAndHoldsTheOutput)
{
    struct Case
    {
        double rate;
        int initial, window, fade, timeout;
    } cases[] = {
        {48000, 2400, 240, 240, 48000},
        {44100, 2205, 221, 221, 44100}, // 220.5 rounds away from zero
        {96000, 4800, 480, 480, 96000},
        {0, 2400, 240, 240, 48000},
        {10, 1, 1, 1, 10}, // every count at least one sample
    };
    for (const Case& c : cases)
    {
        StartupSettle s;
        OutputMuteFade m;
        s.Arm(c.rate, m);
        EXPECT_EQ(s.initialCount, c.initial) << c.rate;
        EXPECT_EQ(s.windowLength, c.window) << c.rate;
        EXPECT_EQ(s.fadeLength, c.fade) << c.rate;
        EXPECT_EQ(s.timeoutCount, c.timeout) << c.rate;
        EXPECT_EQ(s.state, StartupSettle::WaitInitial);
        EXPECT_EQ(m.state, OutputMuteFade::HoldingUntilCommand);
        EXPECT_EQ(m.gain, 0.0);
        EXPECT_TRUE(m.holdUntilCommand);
    }
}

// Neighbouring samples differ by 1.0 here, far above the tolerance of 5e-5 for a peak of 0.5, so
// no window settles. The time limit counts watched samples without the initial delay: 200 windows
// of 240 make 48000. Giving up leads to a fade-in just as settling does.
TEST(StartupSettle, UnsteadyOutputGivesUpAfterOneSecond)
{
    StartupSettle s;
    OutputMuteFade m;
    s.Arm(48000, m);
    s.Advance(StartupSettle::WaitInitial, 2400, 1, m);
    ASSERT_EQ(s.state, StartupSettle::WatchOutput);
    std::vector<double> x(240);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 2 ? 0.5 : -0.5;
    double* ch[] = {x.data()};
    int windows = 0;
    while (s.state == StartupSettle::WatchOutput && windows < 1000)
    {
        s.Watch(ch, 1, 240);
        s.Advance(StartupSettle::WatchOutput, 240, 1, m);
        ++windows;
    }
    EXPECT_EQ(windows, 200); // 48000 samples of watching
    EXPECT_EQ(s.state, StartupSettle::FadeIn);
    EXPECT_EQ(m.state, OutputMuteFade::FadingIn);
    EXPECT_EQ(m.fadeLength, 240u);
    EXPECT_FALSE(m.holdUntilCommand);
}

// The tolerance is 1e-4 of the peak, but at least 1e-7. Neighbouring samples differ by the ripple,
// so 4e-5 passes at level 0.5 and 6e-5 does not. A constant level counts as steady, and the first
// sample must not be taken as a jump from 0, or the first row could not settle.
TEST(StartupSettle, ToleranceIsRelativeToTheWindowsLargestSample)
{
    struct Case
    {
        double level, ripple;
        bool settled;
    } cases[] = {
        {0.5, 4e-5, true},  // tolerance 5e-5
        {0.5, 6e-5, false},
        {0.0, 9e-8, true},  // tolerance floor 1e-7
        {0.0, 2e-7, false},
    };
    for (const Case& c : cases)
    {
        StartupSettle s;
        OutputMuteFade m;
        s.Arm(48000, m);
        s.Advance(StartupSettle::WaitInitial, 2400, 1, m);
        std::vector<double> x(240);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = c.level + (i % 2 ? c.ripple : 0.0);
        double* ch[] = {x.data()};
        s.Watch(ch, 1, 240);
        s.Advance(StartupSettle::WatchOutput, 240, 1, m);
        EXPECT_EQ(s.state == StartupSettle::FadeIn, c.settled) << c.level << " " << c.ripple;
    }
}

TEST(StartupSettle, JumpAcrossABlockBoundaryCounts)
{
    StartupSettle s;
    OutputMuteFade m;
    s.Arm(48000, m);
    s.Advance(StartupSettle::WaitInitial, 2400, 1, m);
    std::vector<double> a(120, 0.0), b(120, 0.0);
    double* ca[] = {a.data()};
    double* cb[] = {b.data()};
    s.Watch(ca, 1, 120);
    s.Advance(StartupSettle::WatchOutput, 120, 1, m);
    b[0] = 1e-3; // a one-sample spike
    s.Watch(cb, 1, 120);
    EXPECT_DOUBLE_EQ(s.maxJump[0], 1e-3);
    // This completes the window of 120 + 120 samples. The jump of 1e-3 is far above the tolerance
    // of 1e-7, so the state stays and the countdown starts again at 240.
    s.Advance(StartupSettle::WatchOutput, 120, 1, m);
    EXPECT_EQ(s.state, StartupSettle::WatchOutput); // a new window
    EXPECT_EQ(s.windowCount, 240);
}

// Start-up through the whole instance, on engines built with every section off, so that their output on
// silence is steady from the first window.
void QuietEngines(TestHost& host, double rate)
{
    Design design;
    {
        std::lock_guard<std::mutex> lock(host.plug->designMutex);
        host.plug->pluginState.design.sections.fill(false);
        host.plug->pluginState.design.script.clear(); // its switch would turn sections back on
        host.plug->pluginState.instance.playerControlValues.clear();
        design = host.plug->pluginState.design;
    }
    host.plug->engines = Tubrix::CreateEngines(design, 1, rate);
    // Kept in step with the engines just built: same design, same oversampling of 1.
    host.plug->appliedSettings = EngineSettingsFromDesign(design, 1);
    host.plug->PublishDesignSnapshot(-1, -1);
}

struct SettleCase
{
    double rate;
    int block;
    int waitBlocks;  // blocks until the watch starts
    int watchBlocks; // blocks of the first (settled) window
    int fade;        // fade-in frames
};

// Progress is counted in whole blocks, and frames past the end of the delay are not credited to
// the watch. At 44100 the delay ends after 35 * 64 = 2240 frames, 35 too many; 35 + 3 * 64 = 227
// would already fill the window of 221, yet four watch blocks are expected.
TEST(StartupSettle, InstanceStartsSilentAndFadesInOnTime)
{
    const SettleCase cases[] = {
        {48000, 64, 38, 4, 240},  // 2400 / 64 = 37.5, 240 / 64 = 3.75
        {44100, 64, 35, 4, 221},  // 2205 / 64 = 34.45, 221 / 64 = 3.45
        {48000, 512, 5, 1, 240},
        {48000, 2400, 1, 1, 240},
    };
    for (const SettleCase& c : cases)
    {
        TestHost host(1, 2, c.rate);
        QuietEngines(host, c.rate);
        const int silentBlocks = c.waitBlocks + c.watchBlocks;
        for (int k = 0; k < silentBlocks; ++k)
        {
            host.Block(c.block, Noise);
            for (int ch = 0; ch < 2; ++ch)
                for (double v : host.out[static_cast<std::size_t>(ch)])
                    ASSERT_EQ(v, 0.0) << "rate " << c.rate << " block " << k;
            // The gated input does not reach the meter either.
            ASSERT_EQ(host.plug->inputMeterDb.load(), -120.0f);
            // The state after block k, when k + 1 blocks have run. With 38 and 4 blocks, k = 36
            // still waits, k = 37 begins the watch and k = 41 ends it, its own output still
            // silent.
            const auto expected = k + 1 < c.waitBlocks ? StartupSettle::WaitInitial
                                  : k + 1 < silentBlocks ? StartupSettle::WatchOutput
                                                        : StartupSettle::FadeIn;
            ASSERT_EQ(host.plug->startupSettle.state, expected) << "rate " << c.rate << " block " << k;
        }
        EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::FadingIn);
        EXPECT_EQ(host.plug->muteFade.fadeLength, static_cast<std::uint64_t>(c.fade));

        // The next block starts the fade: gain (i + 1) / fade.
        host.Block(c.block, Noise);
        // 64 frames of 240 give 0.267; a block longer than the fade, such as 512, ends at 1.
        const double expectedGain = std::min(1.0, static_cast<double>(c.block) / c.fade);
        EXPECT_DOUBLE_EQ(host.plug->muteFade.gain, expectedGain);
        EXPECT_GT(host.plug->inputMeterDb.load(), -120.0f);
        int more = 0;
        while (host.plug->startupSettle.state != StartupSettle::Running && more++ < 100)
            host.Block(c.block, Noise);
        EXPECT_EQ(host.plug->startupSettle.state, StartupSettle::Running);
        EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::Idle);
    }
}

TEST(StartupSettle, StructuralMuteDuringTheSettleWaitsForTheFadeIn)
{
    TestHost host(1, 2);
    QuietEngines(host, 48000);
    host.Block(64);
    host.plug->PostStructuralMuteFade();
    host.Block(64);
    EXPECT_EQ(host.plug->muteFade.command.load(), kStructuralMuteFade);
    while (host.plug->startupSettle.state != StartupSettle::FadeIn)
        host.Block(64);
    // The first FadeIn block takes the command, which replaces the settle's own fade-in.
    host.Block(64);
    EXPECT_EQ(host.plug->muteFade.command.load(), 0u);
    EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::Holding);
    // The hold begins in the block that takes the command, so that block's 64 frames are already
    // gone from the 2400.
    EXPECT_EQ(host.plug->muteFade.holdRemaining, 2400u - 64u);
}

TEST(StartupSettle, TheFactoryDesignStartsSilentForAtLeastTheDelayAndAWindow)
{
    TestHost host(1, 2);
    long silentFrames = 0;
    bool sound = false;
    // The delay and the one-second limit are each rounded up to whole blocks of 512, hence two
    // spare blocks. 2400 becomes 2560 and 48000 becomes 48128, so the fade starts at frame 50688
    // at the latest, below the bound of 51424.
    while (!sound && host.frame < 2400 + 48000 + 2 * 512)
    {
        host.Block(512, Noise);
        for (double v : host.out[0])
        {
            if (v != 0.0)
            {
                sound = true;
                break;
            }
            ++silentFrames;
        }
    }
    EXPECT_TRUE(sound);
    EXPECT_GE(silentFrames, 2400 + 240);
    // Not re-armed by a design change or a state restore...
    host.SettleToRunning();
    const int initial = host.plug->startupSettle.initialCount;
    host.plug->NewDesign();
    IByteChunk state;
    ASSERT_TRUE(host.plug->HostGetState(state));
    ASSERT_TRUE(host.plug->HostLoadState(state));
    host.Block(512, Noise);
    EXPECT_EQ(host.plug->startupSettle.state, StartupSettle::Running);
    EXPECT_EQ(host.plug->startupSettle.initialCount, initial);
    // ...but a host's new set-up starts afresh, as a new instance does: the delay counts at the new rate.
    host.plug->HostReset(96000, 512);
    // This block both arms at 96000 and counts off its own 512 frames: 4800 - 512 = 4288.
    host.Block(512, Noise);
    EXPECT_EQ(host.plug->startupSettle.state, StartupSettle::WaitInitial);
    EXPECT_EQ(host.plug->startupSettle.initialCount, 4800 - 512);
    for (double v : host.out[0])
        EXPECT_EQ(v, 0.0);
}
} // namespace
