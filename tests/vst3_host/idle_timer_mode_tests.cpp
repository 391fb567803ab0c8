// The idle timer moving between its own thread and a host's UI loop at run time: after the switch no
// tick comes from the old side, a tick in progress is waited for, and switching from inside a tick
// neither deadlocks nor leaves the old side ticking.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/plugin/idle_timer.h"

namespace
{
using Clock = std::chrono::steady_clock;

struct Recorder
{
    std::thread::id testThread = std::this_thread::get_id();
    std::atomic<int> fromThread{0};
    std::atomic<int> fromTest{0};
    std::atomic<bool> inTick{false};
    std::chrono::milliseconds tickLength{0};
    std::function<void()> during;

    void Tick()
    {
        inTick = true;
        if (std::this_thread::get_id() == testThread)
            ++fromTest;
        else
            ++fromThread;
        if (tickLength.count() > 0)
            std::this_thread::sleep_for(tickLength);
        if (during)
            during();
        inTick = false;
    }
};

// Waits until `done` holds, at most a second.
bool WaitFor(const std::function<bool()>& done)
{
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (!done() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}
} // namespace

TEST(IdleTimerMode, MovesTheTickBetweenItsThreadAndTheCaller)
{
    Recorder r;
    IdleTimer timer(EIdleTimerMode::kThread, [&] { r.Tick(); });
    timer.Arm();
    ASSERT_TRUE(WaitFor([&] { return r.fromThread >= 2; }));

    timer.SetMode(EIdleTimerMode::kHostDriven);
    EXPECT_EQ(timer.Mode(), EIdleTimerMode::kHostDriven);
    const int threadTicks = r.fromThread;
    std::this_thread::sleep_for(IdleTimer::kPeriod * 5);
    EXPECT_EQ(r.fromThread, threadTicks); // the timer thread is gone
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(r.fromTest, 2);

    timer.SetMode(EIdleTimerMode::kThread);
    EXPECT_TRUE(WaitFor([&] { return r.fromThread >= threadTicks + 2; }));
    timer.Stop();
}

TEST(IdleTimerMode, LeavingTheThreadModeWaitsForATickInProgress)
{
    Recorder r;
    r.tickLength = std::chrono::milliseconds(60);
    IdleTimer timer(EIdleTimerMode::kThread, [&] { r.Tick(); });
    timer.Arm();
    ASSERT_TRUE(WaitFor([&] { return r.inTick.load(); }));
    timer.SetMode(EIdleTimerMode::kHostDriven);
    EXPECT_FALSE(r.inTick); // the tick ended before the switch returned
    timer.Stop();
}

TEST(IdleTimerMode, TheModeIsKeptButNothingTicksOutsideArmAndStop)
{
    Recorder r;
    IdleTimer timer(EIdleTimerMode::kHostDriven, [&] { r.Tick(); });
    timer.SetMode(EIdleTimerMode::kThread); // not armed yet: no thread
    std::this_thread::sleep_for(IdleTimer::kPeriod * 4);
    EXPECT_EQ(r.fromThread, 0);
    timer.Arm();
    ASSERT_TRUE(WaitFor([&] { return r.fromThread >= 1; }));
    timer.Stop();
    timer.SetMode(EIdleTimerMode::kHostDriven);
    timer.SetMode(EIdleTimerMode::kThread); // stopped: stays silent
    const int ticks = r.fromThread;
    std::this_thread::sleep_for(IdleTimer::kPeriod * 4);
    EXPECT_EQ(r.fromThread, ticks);
    timer.Tick();
    EXPECT_EQ(r.fromTest, 0);
}

TEST(IdleTimerMode, SwitchingFromInsideATickTakesEffectAfterIt)
{
    // From the caller's tick into the thread mode.
    {
        Recorder r;
        IdleTimer timer(EIdleTimerMode::kHostDriven, [&] { r.Tick(); });
        std::atomic<bool> switched{false};
        r.during = [&] {
            if (!switched.exchange(true))
                timer.SetMode(EIdleTimerMode::kThread);
        };
        timer.Arm();
        timer.Tick();
        EXPECT_EQ(r.fromTest, 1);
        EXPECT_TRUE(WaitFor([&] { return r.fromThread >= 2; }));
        timer.Stop();
    }
    // From the thread's own tick out of the thread mode.
    {
        Recorder r;
        IdleTimer timer(EIdleTimerMode::kThread, [&] { r.Tick(); });
        std::atomic<bool> switched{false};
        r.during = [&] {
            if (!switched.exchange(true))
                timer.SetMode(EIdleTimerMode::kHostDriven);
        };
        timer.Arm();
        ASSERT_TRUE(WaitFor([&] { return switched.load() && !r.inTick; }));
        const int ticks = r.fromThread;
        std::this_thread::sleep_for(IdleTimer::kPeriod * 5);
        EXPECT_EQ(r.fromThread, ticks);
        timer.Tick();
        EXPECT_EQ(r.fromTest, 1);
        timer.Stop();
    }
}
