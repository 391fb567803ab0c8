/*
 * Drives one callback either from an owned thread or from outside calls to Tick, with both paths
 * meeting in RunTick. One mutex guards the flags, the generation and the thread handle, and the
 * condition variable signals both a changed setting and the end of a tick. The callback runs
 * without the mutex, and joins happen after it is released, so neither side blocks the other.
 */
#include "platform/plugin/idle_timer.h"

IdleTimer::IdleTimer(EIdleTimerMode mode, std::function<void()> tick) : mMode(mode), mTick(std::move(tick)) {}

IdleTimer::~IdleTimer()
{
    Stop();
}

void IdleTimer::Arm()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mArmed || mStopped)
        return;
    mArmed = true;
    if (mMode.load() == EIdleTimerMode::kThread)
        StartThreadLocked();
}

void IdleTimer::StartThreadLocked()
{
    // The number is captured by value. Leaving and re-entering the thread mode takes it from 1 to
    // 2 and then to 4, so a loop started with 1 can't mistake the new run for its own.
    const unsigned generation = ++mGeneration;
    mThread = std::thread([this, generation] { Run(generation); });
}

void IdleTimer::SetMode(EIdleTimerMode mode)
{
    // Declared outside the locked block so that the join comes after the unlock: the loop needs
    // the mutex to notice that it is over.
    std::thread thread;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mMode.load() == mode)
            return;
        mMode.store(mode);
        ++mGeneration; // the running timer thread, if any, ends
        mChanged.notify_all();
        if (mThread.joinable())
        {
            if (mThread.get_id() == std::this_thread::get_id())
                mThread.detach(); // changed from its own tick: the loop ends as soon as the tick returns
            else
            {
                // A tick called through Tick can run on this thread while the timer thread also
                // exists. Waiting for that tick here would deadlock, since it ends only after this
                // call returns.
                const bool insideTick = mTicking && mTickingThread == std::this_thread::get_id();
                if (!insideTick)
                    mChanged.wait(lock, [this] { return !mTicking; });
                thread = std::move(mThread);
            }
        }
        if (mode == EIdleTimerMode::kThread && mArmed && !mStopped)
            StartThreadLocked();
    }
    if (thread.joinable())
        thread.join();
}

void IdleTimer::Stop()
{
    std::thread thread;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mStopped = true;
        mChanged.notify_all();
        const bool insideTick = mTicking && mTickingThread == std::this_thread::get_id();
        if (!insideTick)
            mChanged.wait(lock, [this] { return !mTicking; });
        if (mThread.joinable())
        {
            if (mThread.get_id() != std::this_thread::get_id())
                thread = std::move(mThread);
            else
                mThread.detach(); // stopped from its own tick: the loop ends as soon as the tick returns
        }
    }
    if (thread.joinable())
        thread.join();
}

void IdleTimer::Tick() noexcept
{
    RunTick(nullptr);
}

void IdleTimer::RunTick(const unsigned* generation) noexcept
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A tick that finds another one running, including one started from within the callback,
        // is dropped and not queued.
        if (!mArmed || mStopped || mTicking || (generation && *generation != mGeneration))
            return;
        mTicking = true;
        mTickingThread = std::this_thread::get_id();
    }
    try
    {
        // The mutex is not held here, so the callback may itself call Stop, SetMode or IsArmed.
        if (mTick)
            mTick();
    }
    catch (...)
    {
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mTicking = false;
    mTickingThread = std::thread::id();
    mChanged.notify_all();
}

bool IdleTimer::IsArmed() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mArmed && !mStopped;
}

bool IdleTimer::IsStopped() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStopped;
}

void IdleTimer::Run(unsigned generation)
{
    auto next = std::chrono::steady_clock::now() + kPeriod;
    std::unique_lock<std::mutex> lock(mMutex);
    const auto over = [this, generation] { return mStopped || mGeneration != generation; };
    while (!over())
    {
        // True means this loop is over; false means the deadline passed and a tick is due.
        if (mChanged.wait_until(lock, next, over))
            break;
        // RunTick takes the same non-recursive mutex.
        lock.unlock();
        RunTick(&generation);
        lock.lock();
        next += kPeriod;
        const auto now = std::chrono::steady_clock::now();
        // With a tick due at 100 ms that ends at 175 ms, the next deadline of 120 ms has passed,
        // so it moves to 195 ms.
        if (next < now)
            next = now + kPeriod; // a slow tick skips the missed ones instead of bursting
    }
}
