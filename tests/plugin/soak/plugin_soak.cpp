// Publisher, host and audio threads against one instance, as hosts drive it. Built normally it runs under
// the address and leak checks of the sanitized build (every snapshot freed exactly once); scripts/tsan-soak.sh
// builds it with the thread sanitizer.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../tubrix_test_host.h"

namespace
{
constexpr auto kSoakTime = std::chrono::milliseconds(1500);

TEST(PluginSoak, PublisherHostAndAudioThreads)
{
    // Idle ticks come from the ui thread's TickIdle calls, as no timer thread is started in this
    // mode.
    auto plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    plug->SetChannelConnections(1, 2);
    plug->HostReset(48000.0, 256);
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.design.script = "slider: \"Bass\"\n[cc7]\nbass = x\nswitch,3:\"Mid\"\n[cc8]\nmid = 0, 50, 100\n";
        plug->pluginState.instance.playerControlValues = {50.0, 1.0};
    }
    // Setup ends with a publish before the threads start, so the first audio block already finds a
    // script with both controllers bound.
    plug->PublishDesignSnapshot(-1, -1);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, publishes{0}, saves{0};

    // Plays the audio thread: it sends controller messages just before each block. A failed ASSERT
    // in a thread's lambda leaves only that lambda, so the other threads run on until stop is set.
    std::thread audio([&] {
        std::vector<double> in(256), left(256), right(256);
        double* ins[] = {in.data()};
        double* outs[] = {left.data(), right.data()};
        long frame = 0;
        while (!stop.load())
        {
            for (int i = 0; i < 256; ++i)
                in[static_cast<std::size_t>(i)] = Noise(0, frame + i);
            frame += 256;
            const long b = blocks.load();
            plug->HostMidi(IMidiMsg::ControlChange(7, static_cast<int>(b % 128)));
            if (b % 3 == 0)
                plug->HostMidi(IMidiMsg::ControlChange(8, static_cast<int>((b * 7) % 128)));
            ASSERT_TRUE(plug->HostProcess(ins, outs, 256));
            for (int i = 0; i < 256; ++i)
                ASSERT_LE(std::abs(left[static_cast<std::size_t>(i)]), 1.0);
            blocks.fetch_add(1);
        }
    });

    // Plays the editor. The different periods make the actions meet in changing combinations.
    std::thread ui([&] {
        long k = 0;
        while (!stop.load())
        {
            {
                std::lock_guard<std::mutex> lock(plug->designMutex);
                plug->pluginState.design.knobs[1] = static_cast<double>(k % 101);
                // Stepping by 5 reaches all four sections: k = 0, 5, 10, 15 picks 0, 1, 2, 3. The
                // structural flag below uses the same period, so each toggle is published with a
                // mute.
                if (k % 5 == 0)
                    plug->pluginState.design.sections[static_cast<std::size_t>(k % 4)] ^= true;
                if (k % 11 == 0)
                    plug->pluginState.instance.oversampling = (k % 22 == 0) ? 2 : 1;
            }
            plug->inputTrimGain.store(k % 2 ? 1.0 : 0.5);
            plug->PublishDesignSnapshot(k % 7 == 0 ? 3 : -1, -1, k % 5 == 0);
            if (k % 5 == 0)
                plug->PostStructuralMuteFade();
            if (k % 13 == 0)
                plug->amplifierEnabled.store(k % 26 != 0);
            plug->TickIdle();
            (void)plug->GetLevelMeterValues();
            (void)plug->GetMidiCCState(7);
            (void)plug->GetHostSampleRate();
            publishes.fetch_add(1);
            ++k;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // Plays the host: it saves, at times loads the state it just saved, and changes the sample
    // rate. Loading can put back values that the ui thread has changed since, which is part of the
    // contention wanted here.
    std::thread host([&] {
        long k = 0;
        while (!stop.load())
        {
            IByteChunk chunk;
            ASSERT_TRUE(plug->SerializeState(chunk));
            if (k % 4 == 0)
            {
                ASSERT_GE(plug->UnserializeState(chunk, 0), 0);
            }
            if (k % 9 == 0)
            {
                // Alternates on each ninth round: 44100 at k = 0, 48000 at 9, 44100 at 18.
                plug->SetSampleRate(k % 18 == 0 ? 44100.0 : 48000.0);
                plug->OnReset();
            }
            saves.fetch_add(1);
            ++k;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    std::this_thread::sleep_for(kSoakTime);
    stop.store(true);
    // All three threads use the instance, so they must end before it is destroyed.
    audio.join();
    ui.join();
    host.join();
    // Low limits that only show that no thread got stuck or left early.
    EXPECT_GT(blocks.load(), 10);
    EXPECT_GT(publishes.load(), 10);
    EXPECT_GT(saves.load(), 10);
    plug.reset(); // frees the pending, applied and retired snapshots
}
} // namespace
