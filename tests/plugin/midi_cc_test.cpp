/*
 * Pins down how a 7-bit controller value becomes a control position, and how the table packs each
 * controller into one word. That word holds the last value in its low seven bits and a message
 * count from bit 8 up, so a repeated value still changes it.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "plugin/midi_cc_table.h"

namespace
{
TEST(MidiCCRule, SliderTakesRoundedPercent)
{
    struct Case
    {
        std::uint64_t v;
        double expected;
    } cases[] = {{0, 0}, {127, 100}, {64, 50} /* 50.39 */, {1, 1} /* 0.787 */, {63, 50} /* 49.6 */, {100, 79}};
    for (const Case& c : cases)
        EXPECT_EQ(SliderValueFromCC(c.v), c.expected) << c.v;
}

TEST(MidiCCRule, SwitchTakesIntegerPosition)
{
    // The position is v * n / 128 rounded down: with three positions, 42 gives 126 / 128 = 0 and
    // 43 gives 129 / 128 = 1.
    struct Case
    {
        std::uint64_t v;
        std::int32_t n;
        double expected;
    } cases[] = {
        {0, 3, 0}, {42, 3, 0}, {43, 3, 1}, {85, 3, 1}, {86, 3, 2}, {127, 3, 2},
        {63, 2, 0}, {64, 2, 1}, {127, 128, 127}, {127, 200, 198} /* 127*200/128 = 198 */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitchValueFromCC(c.v, c.n), c.expected) << c.v << " of " << c.n;
}

TEST(MidiCCTable, EveryMessageCountsAndKeepsTheLastValue)
{
    MidiCCTable t;
    t.Receive(7, 100);
    EXPECT_EQ(t.Word(7), 256u + 100u);
    t.Receive(7, 100); // same value: the count still rises
    EXPECT_EQ(t.Word(7), 512u + 100u);
    t.Receive(7, 255); // only seven bits are kept
    EXPECT_EQ(t.Word(7), 768u + 127u);
    EXPECT_EQ(t.Word(7) & 128u, 0u);
    t.Receive(128, 5);
    t.Receive(-1, 5);
    EXPECT_EQ(t.Word(128), 0u);
    EXPECT_EQ(t.Word(-1), 0u);
    EXPECT_EQ(t.Word(8), 0u);
}
} // namespace
