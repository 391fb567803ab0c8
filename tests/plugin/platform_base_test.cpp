/*
 * Checks the plugin base layer: the byte chunk used for saved state, the configuration getters,
 * the processing wrapper and the idle timer. Chunk writes return the new size and reads return the
 * position after the value, so reads can be chained. The plugin tests share one configuration and
 * a small subclass that counts idle ticks and throws from its audio callback. That subclass arms
 * its timer as the last step of construction and stops it as the first step of destruction, an
 * order the thread-driven mode depends on.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/plugin/byte_chunk.h"
#include "platform/plugin/plugin_base.h"

namespace
{
TEST(ByteChunk, AppendsLittleEndianAndReadsAtPositions)
{
    IByteChunk chunk;
    const std::uint32_t magic = static_cast<std::uint32_t>(FourCharCode("TSTA"));
    const std::int32_t version = 1;
    const double value = -2.5;
    EXPECT_EQ(chunk.Put(&magic), 4);
    EXPECT_EQ(chunk.Put(&version), 8);
    // A string takes four length bytes plus its text, so 8 + 4 + 3 = 15, and the double then ends
    // at 23.
    EXPECT_EQ(chunk.PutStr("abc"), 15);
    EXPECT_EQ(chunk.Put(&value), 23);

    // "TSTA" is stored as the bytes "ATST"; then 1 as 01 00 00 00; then the i32 length 3 and the text.
    const std::uint8_t expected[] = {'A', 'T', 'S', 'T', 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    ASSERT_GE(chunk.Size(), 15);
    EXPECT_EQ(std::memcmp(chunk.GetData(), expected, sizeof expected), 0);

    std::uint32_t m = 0;
    std::int32_t v = 0;
    std::string text;
    double d = 0;
    EXPECT_EQ(chunk.Get(&m, 0), 4);
    EXPECT_EQ(m, magic);
    EXPECT_EQ(chunk.Get(&v, 4), 8);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(chunk.GetStr(text, 8), 15);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(chunk.Get(&d, 15), 23);
    EXPECT_EQ(d, -2.5);
}

TEST(ByteChunk, ReadsOutsideTheChunkFailWithoutTouchingTheTarget)
{
    IByteChunk chunk;
    const std::int32_t len = 100; // claims more bytes than follow
    chunk.Put(&len);
    chunk.PutBytes("xy", 2);
    std::int32_t v = 7;
    std::string text = "kept";
    // The chunk holds 6 bytes and a 4-byte read at 3 would end at 7, so it fails instead of
    // returning part of the value.
    EXPECT_EQ(chunk.Get(&v, 3), -1);
    EXPECT_EQ(chunk.Get(&v, -1), -1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(chunk.GetStr(text, 0), -1);
    EXPECT_EQ(text, "kept");
}

TEST(ByteChunk, SizeLimitMakesAppendsFail)
{
    IByteChunk chunk;
    // The first value fills 4 of 6 bytes. A second would need 8, and so would the empty string,
    // because its length is stored too. A failed append returns 0 and writes no part of the value.
    chunk.SetSizeLimit(6);
    const std::int32_t v = 1;
    EXPECT_EQ(chunk.Put(&v), 4);
    EXPECT_EQ(chunk.Put(&v), 0);
    EXPECT_EQ(chunk.PutStr(""), 0);
    EXPECT_EQ(chunk.Size(), 4);
}

// The channel string lists input-output pairs, so 1-2 and 1-1 are legal and 2-2 is not. The
// version word 0x00010003 reads as 1.0.3: the upper 16 bits, then one byte each.
IPlugConfig TestConfig()
{
    IPlugConfig c;
    c.channelIOStr = "1-2 1-1";
    c.plugDoesMidiIn = true;
    c.plugWidth = 100;
    c.plugHeight = 50;
    c.plugMinWidth = 400; // given the wrong way round on purpose
    c.plugMaxWidth = 40;
    c.plugMinHeight = 20;
    c.plugMaxHeight = 200;
    c.vendorVersion = 0x00010003;
    return c;
}

// Counts ticks and notes those that arrive while the object is not fully built. The counters are
// atomic because in thread mode OnIdle runs on another thread than the test that reads them.
class CountingPlugin : public IPlugAPIBase
{
public:
    explicit CountingPlugin(EIdleTimerMode mode) : IPlugAPIBase(InstanceInfo{mode, 48000.0}, TestConfig())
    {
        // A tick here would see a half-built object.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        constructed = true;
        ArmIdleTimer();
    }
    ~CountingPlugin() override
    {
        // Must come before the flag falls and the members go: a later tick would call OnIdle on an
        // object that is being taken apart.
        StopIdleTimer();
        constructed = false;
    }
    void OnIdle() override
    {
        if (!constructed)
            ticksWhileNotConstructed++;
        ticks++;
    }
    // Throws an int, not a std::exception, so the wrapper passes its test only if it catches more
    // than the standard types.
    void ProcessBlock(double**, double**, int) override { throw 1; }

    std::atomic<bool> constructed{false};
    std::atomic<int> ticks{0};
    std::atomic<int> ticksWhileNotConstructed{0};
};

TEST(PluginBase, ConfigurationAndDefaults)
{
    CountingPlugin p(EIdleTimerMode::kHostDriven);
    EXPECT_EQ(p.GetSampleRate(), 48000.0);
    // The configured width limits of 400 and 40 come out in ascending order, while the heights,
    // given in order, stay as they were.
    EXPECT_EQ(p.GetMinWidth(), 40);
    EXPECT_EQ(p.GetMaxWidth(), 400);
    EXPECT_EQ(p.GetMinHeight(), 20);
    EXPECT_EQ(p.GetMaxHeight(), 200);
    EXPECT_EQ(p.GetPluginVersionStr(), "1.0.3");
    EXPECT_TRUE(p.LegalIO(1, 2));
    EXPECT_TRUE(p.LegalIO(1, 1));
    EXPECT_FALSE(p.LegalIO(2, 2));
    EXPECT_EQ(p.MaxNChannels(ERoute::kOutput), 2);
    p.SetChannelConnections(1, 2);
    EXPECT_EQ(p.NChannelsConnected(ERoute::kInput), 1);
    EXPECT_EQ(p.NChannelsConnected(ERoute::kOutput), 2);
}

TEST(PluginBase, HostProcessContainsExceptionsAndSilencesOutputs)
{
    CountingPlugin p(EIdleTimerMode::kHostDriven);
    p.SetChannelConnections(1, 2);
    // The outputs start at 1, so zeros afterwards show that the wrapper cleared them.
    double in[4] = {1, 1, 1, 1}, l[4] = {1, 1, 1, 1}, r[4] = {1, 1, 1, 1};
    double* ins[] = {in};
    double* outs[] = {l, r};
    EXPECT_FALSE(p.HostProcess(ins, outs, 4));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(l[i], 0.0);
        EXPECT_EQ(r[i], 0.0);
    }
}

TEST(PluginBase, HostDrivenTimerTicksOnlyWhenCalled)
{
    CountingPlugin p(EIdleTimerMode::kHostDriven);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(p.ticks.load(), 0);
    p.TickIdle();
    p.TickIdle();
    EXPECT_EQ(p.ticks.load(), 2);
}

TEST(PluginBase, StopFromInsideATickEndsTheTicks)
{
    int ticks = 0;
    // The callback needs the timer's address, which does not exist until the timer is built.
    // Host-driven mode makes this possible: no tick comes before the Tick calls below, when the
    // pointer is set.
    IdleTimer* self = nullptr;
    IdleTimer timer(EIdleTimerMode::kHostDriven, [&] {
        ++ticks;
        self->Stop();
    });
    self = &timer;
    timer.Arm();
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(timer.IsStopped());
}

TEST(PluginBase, ThreadTimerTicksOnlyBetweenConstructionAndDestruction)
{
    int ticks = 0;
    {
        CountingPlugin p(EIdleTimerMode::kThread);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        // Copied out because the plugin, and its counter with it, is gone after this scope.
        ticks = p.ticks.load();
        EXPECT_EQ(p.ticksWhileNotConstructed.load(), 0);
    }
    EXPECT_GT(ticks, 0);
}
} // namespace
