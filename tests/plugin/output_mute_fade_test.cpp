/*
 * Drives the mute state machine frame by frame and checks the gain it leaves on a buffer of ones.
 * A command is one 64-bit word with three times in milliseconds: fade-out, hold and fade-in. Start
 * runs such a word directly, while Post leaves it in an atomic for TakeCommand to pick up, clear
 * and start. Apply then advances the state and scales the samples, so each test first gives a
 * command, then runs frames, then looks at the gain and state left behind.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/output_mute_fade.h"

namespace
{
// Gains of `n` frames: runs the machine over a buffer of ones on one channel.
std::vector<double> Gains(OutputMuteFade& m, int n)
{
    std::vector<double> buffer(static_cast<std::size_t>(n), 1.0);
    double* channels[] = {buffer.data()};
    m.Apply(channels, 1, n);
    return buffer;
}

TEST(MuteFadeCommand, StructuralWordPacksItsFields)
{
    // Three 21-bit fields start at bits 0, 21 and 42, and bit 63 marks the word as pending. The
    // lowest field is 0, which is why this command has no fade-out.
    EXPECT_EQ(kStructuralMuteFade, 0x8000C80006400000ull);
    EXPECT_EQ((kStructuralMuteFade >> 21) & 0x1FFFFF, 50u);
    EXPECT_EQ((kStructuralMuteFade >> 42) & 0x1FFFFF, 50u);
    EXPECT_EQ(kStructuralMuteFade & 0x1FFFFF, 0u);
}

TEST(MuteFadeCommand, MillisecondsToFrames)
{
    struct Case
    {
        std::uint64_t ms;
        double rate;
        std::uint64_t frames;
    } cases[] = {
        {50, 48000, 2400}, {50, 44100, 2205}, {10, 44100, 441}, {3, 44100, 132}, // 132.3
        {1, 1500, 2},                                                            // 1.5 rounds away from zero
        {1, 2500, 3},                                                            // 2.5
        {1, 100, 1},                                                             // 0.1, at least one frame
        {0, 48000, 0},       {50, 0, 2400},    {50, -5, 2400},                   // no rate: 48000
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputMuteFade::MillisecondsToFrames(c.ms, c.rate), c.frames) << c.ms << " ms at " << c.rate;
}

TEST(OutputMuteFade, StructuralMuteFromIdleSilencesAtOnceThenFadesInLinearly)
{
    struct Case
    {
        double rate;
        int hold;
        int fade;
    } cases[] = {{48000, 2400, 2400}, {44100, 2205, 2205}};
    for (const Case& c : cases)
    {
        OutputMuteFade m;
        m.Post(kStructuralMuteFade);
        m.TakeCommand(c.rate);
        EXPECT_EQ(m.command.load(), 0u);
        const std::vector<double> g = Gains(m, c.hold + c.fade + 10);
        for (int i = 0; i < c.hold; ++i)
            ASSERT_EQ(g[static_cast<std::size_t>(i)], 0.0) << "hold frame " << i;
        // The gain rises before it is used: the first fade-in frame already has 1 / fade, and the
        // last one reaches exactly 1.
        for (int k = 0; k < c.fade; ++k)
            ASSERT_DOUBLE_EQ(g[static_cast<std::size_t>(c.hold + k)], static_cast<double>(k + 1) / c.fade);
        EXPECT_EQ(g[static_cast<std::size_t>(c.hold + c.fade - 1)], 1.0);
        EXPECT_EQ(m.state, OutputMuteFade::Idle);
        EXPECT_EQ(m.gain, 1.0);
        for (int i = c.hold + c.fade; i < c.hold + c.fade + 10; ++i)
            EXPECT_EQ(g[static_cast<std::size_t>(i)], 1.0);
    }
}

TEST(OutputMuteFade, CommandDuringFadeInRestartsTheWholeSequence)
{
    OutputMuteFade m;
    m.Start(kStructuralMuteFade, 48000);
    Gains(m, 2400 + 1000); // hold done, 1000 frames into the fade-in
    ASSERT_EQ(m.state, OutputMuteFade::FadingIn);
    // 1000 of 2400 fade-in frames give a gain of about 0.417, so the restart below has an audible
    // level to drop from.
    ASSERT_GT(m.gain, 0.4);
    m.Post(kStructuralMuteFade);
    m.TakeCommand(48000);
    EXPECT_EQ(m.gain, 0.0);
    EXPECT_EQ(m.state, OutputMuteFade::Holding);
    EXPECT_EQ(m.holdRemaining, 2400u);
    // One frame more than the hold, so the last value is the first step of the new fade-in.
    const std::vector<double> g = Gains(m, 2401);
    EXPECT_EQ(g[2399], 0.0);
    EXPECT_DOUBLE_EQ(g[2400], 1.0 / 2400);
}

TEST(OutputMuteFade, FadeOutAloneEndsBackAtFullGain)
{
    OutputMuteFade m;
    m.Start(MakeMuteFadeCommand(10, 0, 0), 48000); // 480 frames
    EXPECT_EQ(m.state, OutputMuteFade::FadingOut);
    const std::vector<double> g = Gains(m, 481);
    for (int p = 1; p < 480; ++p)
        ASSERT_DOUBLE_EQ(g[static_cast<std::size_t>(p - 1)], 1.0 - p / 480.0);
    EXPECT_EQ(g[479], 1.0); // the last frame of the fade-out jumps back
    EXPECT_EQ(g[480], 1.0);
    EXPECT_EQ(m.state, OutputMuteFade::Idle);
}

TEST(OutputMuteFade, HoldUntilCommandWaitsForTheNextCommand)
{
    OutputMuteFade m;
    // 0x1FFFFF, the largest value a 21-bit field can hold, means no time limit here: the 50 ms
    // fade-in does not follow by itself.
    m.Start(MakeMuteFadeCommand(10, 0x1FFFFF, 50), 48000);
    std::vector<double> g = Gains(m, 480);
    EXPECT_DOUBLE_EQ(g[0], 479.0 / 480.0);
    EXPECT_EQ(g[479], 0.0);
    EXPECT_EQ(m.state, OutputMuteFade::HoldingUntilCommand);
    EXPECT_TRUE(m.holdUntilCommand);
    g = Gains(m, 48000);
    for (double v : g)
        ASSERT_EQ(v, 0.0);
    // A command with every field 0 ends any mute at once.
    m.Post(kMuteFadePendingBit);
    // The pending bit alone is still a command, unlike a word of 0, so it can end a hold that has
    // no time limit.
    m.TakeCommand(48000);
    EXPECT_EQ(m.state, OutputMuteFade::Idle);
    EXPECT_EQ(m.gain, 1.0);
    EXPECT_EQ(Gains(m, 1)[0], 1.0);
}

TEST(OutputMuteFade, FadeOutFromSilenceSkipsStraightToTheHold)
{
    OutputMuteFade m;
    // With no fade-out the gain falls to 0 inside Start, before a frame has run.
    m.Start(MakeMuteFadeCommand(0, 0x1FFFFF, 0), 48000);
    ASSERT_EQ(m.gain, 0.0);
    m.Start(MakeMuteFadeCommand(20, 10, 0), 48000); // gain 0: no fade-out
    EXPECT_EQ(m.state, OutputMuteFade::Holding);
    EXPECT_EQ(m.holdRemaining, 480u);
}

TEST(OutputMuteFade, OneFrameHoldThenFadeIn)
{
    OutputMuteFade m;
    // At 1000 Hz one millisecond is one frame, so the fields can be read as frame counts.
    m.Start(MakeMuteFadeCommand(0, 1, 3), 1000); // 1 frame hold, 3 frames fade-in
    const std::vector<double> g = Gains(m, 5);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_DOUBLE_EQ(g[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(g[2], 2.0 / 3);
    EXPECT_EQ(g[3], 1.0);
    EXPECT_EQ(g[4], 1.0);
}

TEST(OutputMuteFade, WordWithoutPendingBitIsClearedAndIgnored)
{
    OutputMuteFade m;
    // Stored directly, since the word must arrive with its times set but without bit 63.
    m.command.store(kStructuralMuteFade & ~kMuteFadePendingBit);
    m.TakeCommand(48000);
    EXPECT_EQ(m.command.load(), 0u);
    EXPECT_EQ(m.state, OutputMuteFade::Idle);
    EXPECT_EQ(m.gain, 1.0);
}

TEST(OutputMuteFade, ZeroFramesChangeNothingAndZeroChannelsStillAdvance)
{
    OutputMuteFade m;
    m.Start(kStructuralMuteFade, 48000);
    m.Apply(nullptr, 0, 0);
    EXPECT_EQ(m.holdRemaining, 2400u);
    // Time passes by frames, not by channels: 100 frames shorten the hold from 2400 to 2300
    // although there is no buffer to scale.
    m.Apply(nullptr, 0, 100);
    EXPECT_EQ(m.holdRemaining, 2300u);
}
} // namespace
