/*
 * Drives StandaloneHost without an audio device, using a small plug-in that doubles its input and
 * notes the blocks, messages and resets that reach it. Prepare comes first and fixes the rate, the
 * longest block and the number of outputs; RunBlock then delivers waiting MIDI and calls the
 * plug-in for the audio. The last test also fills a MidiQueue on its own to see what happens at
 * its capacity.
 */
#include "platform/app/standalone_host.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
IPlugConfig TestConfig()
{
    IPlugConfig c;
    // Two layouts, each with one input: two outputs or one. The last argument of Prepare decides
    // which of them is connected.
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
        // The number of messages received so far, noted per block, shows whether MIDI came before
        // the audio.
        midiBeforeBlock.push_back(static_cast<int>(midi.size()));
        const int nOut = NChannelsConnected(ERoute::kOutput);
        for (int i = 0; i < nFrames; ++i)
        {
            const double x = inputs[0][i] * 2.0;
            for (int c = 0; c < nOut; ++c)
                outputs[c][i] = x;
        }
    }
    void ProcessMidiMsg(const IMidiMsg& msg) override { midi.push_back(msg); }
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
    host.Prepare(44100.0, 64, 2);
    EXPECT_EQ(plug.resets, (std::vector<double>{44100.0}));
    EXPECT_EQ(plug.NChannelsConnected(ERoute::kInput), 1);
    EXPECT_EQ(plug.NChannelsConnected(ERoute::kOutput), 2);

    // The outputs start at -9, a value the ramp cannot produce, so a sample that was not written
    // shows up. The 150 frames exceed the prepared 64 and are split into 64 + 64 + 22.
    std::vector<double> in(150), left(150, -9.0), right(150, -9.0);
    for (int i = 0; i < 150; ++i)
        in[static_cast<std::size_t>(i)] = i * 0.001;
    double* outs[2] = {left.data(), right.data()};
    host.RunBlock(in.data(), outs, 150);
    EXPECT_EQ(plug.blocks, (std::vector<int>{64, 64, 22}));
    for (int i = 0; i < 150; ++i)
    {
        EXPECT_DOUBLE_EQ(left[static_cast<std::size_t>(i)], i * 0.002);
        EXPECT_DOUBLE_EQ(right[static_cast<std::size_t>(i)], i * 0.002);
    }
}

TEST(StandaloneHost, NoInputPlaysSilenceIn)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    host.Prepare(48000.0, 32, 1);
    // Filled with 5 so that the zeros found afterwards must have been written by the block.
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
    // Each sending thread gets a queue of its own.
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
    // Both threads have ended before the block runs, so all 200 messages are already waiting.
    ta.join();
    tb.join();
    std::vector<double> l(16), r(16);
    double* outs[2] = {l.data(), r.data()};
    host.RunBlock(nullptr, outs, 16);
    ASSERT_EQ(plug.midi.size(), 200u);
    EXPECT_EQ(plug.midiBeforeBlock[0], 200);
    // Order is promised only within one queue. Each controller therefore has its own counter, and
    // the two streams may be interleaved in any way.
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

TEST(StandaloneHost, QueuesRunOutAndAFullQueueDropsTheNewest)
{
    ProbePlugin plug;
    StandaloneHost host(plug);
    for (int i = 0; i < StandaloneHost::kMaxMidiSources; ++i)
        EXPECT_NE(host.AcquireMidiQueue(), nullptr);
    EXPECT_EQ(host.AcquireMidiQueue(), nullptr);

    MidiQueue q;
    for (std::size_t i = 0; i < MidiQueue::kCapacity; ++i)
        EXPECT_TRUE(q.Push(IMidiMsg::ControlChange(1, static_cast<int>(i % 128))));
    // The queue is full, so this message is refused and the stored ones stay. The first Pop
    // therefore still gives the oldest value, 0, and not 99.
    EXPECT_FALSE(q.Push(IMidiMsg::ControlChange(1, 99)));
    IMidiMsg m;
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.mData2, 0);
}
