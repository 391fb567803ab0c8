#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/plugin/plugin_config.h"

// The plug-in base's 20 ms heartbeat. It ticks only between Arm and Stop: the owner arms it when its
// object is fully built and stops it before any part of the object is torn down, so a tick never sees a
// half-built or half-destroyed object. In the thread mode a timer thread of its own ticks; in the
// host-driven mode the wrapper calls Tick on its UI thread and nothing ticks otherwise.
class IdleTimer
{
public:
    static constexpr std::chrono::milliseconds kPeriod{20};

    IdleTimer(EIdleTimerMode mode, std::function<void()> tick);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // Ticks may begin. Starts the timer thread in the thread mode. Arming a stopped timer does nothing.
    void Arm();
    // No tick starts after this returns, and a tick running on another thread has ended. Called from
    // inside a tick it only prevents further ticks. Idempotent.
    void Stop();
    // Runs one tick now when armed and not stopped; exceptions of the tick are swallowed.
    void Tick() noexcept;

    EIdleTimerMode Mode() const { return mMode; }
    bool IsArmed() const;
    bool IsStopped() const;

private:
    void Run();

    const EIdleTimerMode mMode;
    std::function<void()> mTick;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mArmed = false;
    bool mStopped = false;
    bool mTicking = false;
    std::thread::id mTickingThread;
    std::thread mThread;
};
