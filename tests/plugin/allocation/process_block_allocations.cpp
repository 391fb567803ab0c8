// ProcessBlock allocates nothing in steady state: every allocation of the test thread is counted while a
// block runs.


#include <gtest/gtest.h>

#include "../tubrix_test_host.h"
#include "tests/support/counting_allocator.h"


namespace
{
// Runs one block with counting on.
long CountedBlock(TestHost& host, int n)
{
    // The host's buffers are prepared outside the count: Block allocates them, so count inside
    // ProcessBlock only.
    host.in.assign(static_cast<std::size_t>(host.nIn), std::vector<double>(static_cast<std::size_t>(n)));
    host.out.assign(static_cast<std::size_t>(host.nOut), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
        host.in[0][static_cast<std::size_t>(i)] = Noise(0, host.frame + i);
    double* ins[] = {host.in[0].data()};
    double* outs[] = {host.out[0].data(), host.out[1].data()};
    const long count = test_support::CountAllocations([&] { host.plug->ProcessBlock(ins, outs, n); });
    host.frame += n;
    return count;
}

TEST(ProcessBlockAllocations, TheCounterSeesAllocations)
{
    // Through a volatile pointer, so the compiler may not leave the allocation out.
    static int* volatile kept = nullptr;
    EXPECT_EQ(test_support::CountAllocations([] { kept = new int(1); }), 1);
    delete kept;
}

TEST(ProcessBlockAllocations, NoneInSteadyStateWithSnapshotsAndControllers)
{
    for (int factor : {1, 4})
    {
        TestHost host(1, 2);
        host.Edit([factor](PluginState& s) {
            s.design.script = "slider: \"Bass\"\n[cc7]\nbass = x\ndna50 = x\n"
                              "switch,3:\"Mode\"\n[cc8]\npreamp2 = 1, 0, 1\ntreble = 10, 50, 90\n";
            s.instance.playerControlValues = {50.0, 0.0};
            s.instance.oversampling = factor;
        });
        host.SettleToRunning();
        ASSERT_EQ(host.plug->startupSettle.state, StartupSettle::Running);

        for (int k = 0; k < 200; ++k)
        {
            // A controller move every block, the switch every few blocks.
            host.plug->ProcessMidiMsg(IMidiMsg::ControlChange(7, k % 128));
            if (k % 4 == 0)
                host.plug->ProcessMidiMsg(IMidiMsg::ControlChange(8, (k * 13) % 128));
            // A fresh snapshot (published on this thread, outside the count) every tenth block.
            if (k % 10 == 0)
                host.Edit([k](PluginState& s) { s.design.knobs[5] = k % 100; }, k % 20 == 0);
            if (k % 50 == 0)
                host.plug->PostStructuralMuteFade();
            ASSERT_EQ(CountedBlock(host, 512), 0) << "block " << k << " at factor " << factor;
        }
        // The amplifier off and on again.
        host.plug->amplifierEnabled.store(false);
        EXPECT_EQ(CountedBlock(host, 512), 0);
        host.plug->amplifierEnabled.store(true);
        EXPECT_EQ(CountedBlock(host, 512), 0);
        // A host's restart, at the same and at another rate: the block that starts afresh re-rates and
        // rests the engines in what they already hold.
        for (double rate : {48000.0, 96000.0, 44100.0})
        {
            host.plug->HostReset(rate, 512);
            EXPECT_EQ(CountedBlock(host, 512), 0) << "restart at " << rate << " Hz, factor " << factor;
            EXPECT_EQ(host.plug->engineSampleRate, rate);
        }
    }
}
} // namespace
