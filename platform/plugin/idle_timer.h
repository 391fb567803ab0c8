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
// host-driven mode the wrapper calls Tick on its UI thread and nothing ticks otherwise. The mode may
// change at run time (a plug-in host's UI loop takes the tick over while the editor is open).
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

    // Switches between the thread and the host-driven tick. Leaving the thread mode waits for a tick
    // running on the timer thread to end and stops that thread, so after this returns no tick comes from
    // it; entering it starts the thread when armed and not stopped. Called from inside a tick it takes
    // effect when the tick returns.
    void SetMode(EIdleTimerMode mode);
    EIdleTimerMode Mode() const { return mMode.load(); }
    bool IsArmed() const;
    bool IsStopped() const;

private:
    void Run(unsigned generation);
    // A tick of the timer thread passes its generation: a thread whose mode was left ticks no more.
    void RunTick(const unsigned* generation) noexcept;
    void StartThreadLocked();

    std::atomic<EIdleTimerMode> mMode;
    std::function<void()> mTick;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mArmed = false;
    bool mStopped = false;
    bool mTicking = false;
    std::thread::id mTickingThread;
    // Each timer thread runs while the generation it was started with is current.
    unsigned mGeneration = 0;
    std::thread mThread;
};
