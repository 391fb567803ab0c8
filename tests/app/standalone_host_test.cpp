/*
 * Drives StandaloneHost and its MidiQueue without an audio device: a probe plug-in doubles its
 * input and logs the blocks, MIDI messages and resets it gets, and the tests call RunBlock on
 * plain arrays. The host tests that play audio call Prepare first, push MIDI into queues acquired
 * from the host, then run a block and read the probe's logs. The queue tests push and pop
 * directly, looking at what happens once the ring is full: a note is refused, while a controller
 * still ends on its latest value.
 */
#include "platform/app/standalone_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
IPlugConfig TestConfig()
{
    IPlugConfig c;
    // Two layouts, inputs before outputs: one in and two out, or one in and one out. The tests
    // prepare the host with two outputs or one to match.
    c.channelIOStr = "1-2 1-1";
    c.pluginName = "Probe";
    c.plugDoesMidiIn = true;
    return c;
}

// Doubles its input into every output and records what reached it.
class ProbePlugin : public IPlugAPIBase
{
public:
    ProbePlugin() : IPlugAPIBase(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0}, TestConfig()) {}
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        blocks.push_back(nFrames);
        // Stores the running total of messages, not the count for this block, so entry 0 tells how
        // many had arrived before the first block.
        midiBeforeBlock.push_back(static_cast<int>(midi.size()));
        const int nOut = NChannelsConnected(ERoute::kOutput);
        for (int i = 0; i < nFrames; ++i)
        {
            // Channel 0 is read without a null check, so the host has to supply a real buffer even
            // when RunBlock itself is given no input.
            const double x = inputs[0][i] * 2.0;
            for (int c = 0; c < nOut; ++c)
                outputs[c][i] = x;
        }
    }
    void ProcessMidiMsg(const IMidiMsg& msg) override { midi.push_back(msg); }
    // Logs the rate in force at the moment of the reset, so the host must set the new rate before
    // it resets the plug-in.
    void OnReset() override { resets.push_back(GetSampleRate()); }

    std::vector<int> blocks, midiBeforeBlock;
    std::vector<IMidiMsg> midi;
    std::vector<double> resets;
};
} // namespace

TEST(StandaloneHost, MonoInputFeedsBothOutputsAndLongBlocksAreSplit)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    // 44100 differs from the 48000 the probe is built with, so the logged reset proves that the
    // new rate was already set. The 64 caps the block length.
    host.Prepare(44100.0, 64, 2);
    EXPECT_EQ(plug.resets, (std::vector<double>{44100.0}));
    EXPECT_EQ(plug.NChannelsConnected(ERoute::kInput), 1);
    EXPECT_EQ(plug.NChannelsConnected(ERoute::kOutput), 2);

    // The outputs start at -9, a value the doubled ramp cannot give, so a frame the host skips
    // shows up.
    std::vector<double> in(150), left(150, -9.0), right(150, -9.0);
    for (int i = 0; i < 150; ++i)
        in[static_cast<std::size_t>(i)] = i * 0.001;
    double* outs[2] = {left.data(), right.data()};
    host.RunBlock(in.data(), outs, 150);
    // 150 frames at no more than 64 each make 64 + 64 + 22.
    EXPECT_EQ(plug.blocks, (std::vector<int>{64, 64, 22}));
    for (int i = 0; i < 150; ++i)
    {
        // The ramp also checks the offsets of the split: frame 64 opens the second block and must
        // be 0.128, where a restart at the beginning of the input would give 0.
        EXPECT_DOUBLE_EQ(left[static_cast<std::size_t>(i)], i * 0.002);
        EXPECT_DOUBLE_EQ(right[static_cast<std::size_t>(i)], i * 0.002);
    }
}

TEST(StandaloneHost, NoInputPlaysSilenceIn)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    host.Prepare(48000.0, 32, 1);
    // Filled with 5 so that silence has to be written, not merely left in place.
    std::vector<double> out(32, 5.0);
    double* outs[1] = {out.data()};
    host.RunBlock(nullptr, outs, 32);
    for (double v : out)
        EXPECT_EQ(v, 0.0);
}

TEST(StandaloneHost, MidiFromPortThreadsArrivesBeforeTheNextBlockInOrder)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    host.Prepare(48000.0, 16, 2);
    MidiQueue* a = host.AcquireMidiQueue();
    MidiQueue* b = host.AcquireMidiQueue();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::thread ta([&] {
        for (int v = 0; v < 100; ++v)
            a->Push(IMidiMsg::ControlChange(7, v));
    });
    std::thread tb([&] {
        for (int v = 0; v < 100; ++v)
            b->Push(IMidiMsg::ControlChange(8, v));
    });
    // Both threads end before the block runs, so all 200 messages are already queued and the count
    // is exact.
    ta.join();
    tb.join();
    std::vector<double> l(16), r(16);
    double* outs[2] = {l.data(), r.data()};
    host.RunBlock(nullptr, outs, 16);
    ASSERT_EQ(plug.midi.size(), 200u);
    EXPECT_EQ(plug.midiBeforeBlock[0], 200);
    // Order is expected only within one queue. The two controllers are counted separately because
    // the test allows either queue's messages to come first or the two to mix.
    int next7 = 0, next8 = 0;
    for (const auto& m : plug.midi)
    {
        ASSERT_EQ(m.StatusMsg(), IMidiMsg::kControlChange);
        if (m.mData1 == 7)
            EXPECT_EQ(m.mData2, next7++);
        else
            EXPECT_EQ(m.mData2, next8++);
    }
}

TEST(StandaloneHost, QueuesRunOutAndAFullQueueDropsTheNewestNoteButNoController)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    for (int i = 0; i < StandaloneHost::kMaxMidiSources; ++i)
        EXPECT_NE(host.AcquireMidiQueue(), nullptr);
    EXPECT_EQ(host.AcquireMidiQueue(), nullptr);

    MidiQueue q;
    for (std::size_t i = 0; i < MidiQueue::kCapacity; ++i)
        EXPECT_TRUE(q.Push(IMidiMsg::ControlChange(1, static_cast<int>(i % 128))));
    EXPECT_FALSE(q.Push(IMidiMsg(0, 0x90, 60, 100))); // a note has no "latest value" to keep
    // Same full ring, but a controller change is accepted, since only its latest value has to
    // survive.
    EXPECT_TRUE(q.Push(IMidiMsg::ControlChange(1, 99)));
    IMidiMsg m;
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.mData2, 0); // the oldest comes first
}

namespace
{
// What a receiver that keeps the latest value per channel and controller ends on; -1 = never received.
struct ControllerPositions
{
    int value[MidiQueue::kChannels][MidiQueue::kControllers];
    // Controller values run from 0 to 127, so -1 cannot be mistaken for a received one.
    ControllerPositions()
    {
        for (auto& channel : value)
            for (int& v : channel)
                v = -1;
    }
    void Take(const IMidiMsg& m)
    {
        if (m.StatusMsg() == IMidiMsg::kControlChange)
            value[m.Channel()][m.mData1] = m.mData2;
    }
};

// Value `round` of the flood for one controller; the last round's value is its final position.
int FloodValue(int channel, int controller, int round)
{
    // 29 is odd, so the six rounds give six different values and a stale one cannot pass for the
    // last. Channel 0, controller 0 gets 0, 29, 58, 87, 116 and then 145 % 128 = 17.
    return (channel * 7 + controller * 3 + round * 29) % 128;
}
} // namespace

TEST(StandaloneHost, AFloodedQueueEndsOnTheLastValueOfEveryController)
{
    constexpr int kRounds = 6; // 6 x 16 x 128 = 12,288 messages, twelve times the ring
    struct Case
    {
        const char* name;
        bool concurrent;       // a port thread floods while the consumer keeps reading
        std::size_t readBatch; // how many the consumer takes per "block" (0: only after the flood)
    };
    const Case cases[] = {
        {"read after the flood", false, 0},
        {"read in blocks of 100 while flooding", true, 100},
        {"read in blocks of 3000 while flooding", true, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto q = std::make_unique<MidiQueue>();
        ControllerPositions got;
        std::atomic<int> dropped{0};
        auto flood = [&q, &dropped] {
            for (int round = 0; round < kRounds; ++round)
                for (int ch = 0; ch < MidiQueue::kChannels; ++ch)
                    for (int cc = 0; cc < MidiQueue::kControllers; ++cc)
                        if (!q->Push(IMidiMsg::ControlChange(cc, FloodValue(ch, cc, round), ch)))
                            dropped.fetch_add(1);
        };
        if (c.concurrent)
        {
            std::atomic<bool> done{false};
            std::thread port([&] {
                flood();
                done.store(true);
            });
            IMidiMsg m;
            while (!done.load())
            {
                // The batch limit is tested before Pop; the other way round, a message would be
                // taken off the queue and lost at the end of each full batch.
                for (std::size_t n = 0; n < c.readBatch && q->Pop(m); ++n)
                    got.Take(m);
                std::this_thread::yield();
            }
            // After the join nothing more is pushed, so the reads below can empty the queue for
            // good.
            port.join();
        }
        else
        {
            flood();
        }
        EXPECT_EQ(dropped.load(), 0);
        // What the port added behind the reader's walk comes in the next round: read until a round is empty.
        IMidiMsg m;
        // taken starts at 1 only to enter the loop. The limit of four rounds keeps a queue that
        // never runs empty from hanging the test.
        for (int round = 0, taken = 1; taken > 0 && round < 4; ++round)
            for (taken = 0; q->Pop(m); ++taken)
                got.Take(m);
        for (int ch = 0; ch < MidiQueue::kChannels; ++ch)
            for (int cc = 0; cc < MidiQueue::kControllers; ++cc)
                ASSERT_EQ(got.value[ch][cc], FloodValue(ch, cc, kRounds - 1)) << "channel " << ch << " cc " << cc;
        // Asked twice because a false Pop may only end a round; the second call shows that no
        // further round follows.
        EXPECT_FALSE(q->Pop(m)); // nothing left over
        EXPECT_FALSE(q->Pop(m));
    }
}

TEST(StandaloneHost, AControllerBurstReachesThePluginOnItsFinalPosition)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    host.Prepare(48000.0, 256, 2);
    MidiQueue* port = host.AcquireMidiQueue();
    ASSERT_NE(port, nullptr);
    // 100,000 movements of the volume controller between 10 and 11 in one block, then its final 127.
    for (int i = 0; i < 100000; ++i)
        port->Push(IMidiMsg::ControlChange(7, 10 + i % 2));
    // 127 is neither 10 nor 11, so a leftover movement cannot look like the final position.
    port->Push(IMidiMsg::ControlChange(7, 127));
    std::vector<double> l(256), r(256);
    double* outs[2] = {l.data(), r.data()};
    host.RunBlock(nullptr, outs, 256);
    ASSERT_FALSE(plug.midi.empty());
    EXPECT_EQ(plug.midi.back().mData1, 7);
    EXPECT_EQ(plug.midi.back().mData2, 127);
    // One block hands over at most what the ring and the table hold.
    EXPECT_LE(plug.midi.size(), MidiQueue::kMaxPerRound);
}
