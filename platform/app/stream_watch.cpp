#include "platform/app/stream_watch.h"

#include <algorithm>

void StreamWatch::Start(double blocksPerSecond, double now, unsigned long long blocks, unsigned long long xruns,
                        bool watchDelay)
{
    mWatchDelay = watchDelay;
    mStartTime = now;
    mStartBlocks = blocks;
    mLastUpdate = now;
    mLeastLag = 0.0;
    mLongestGap = 0.0;
    mBlocksPerSecond = blocksPerSecond;
    mWindowStart = now;
    mWindowBlocks = blocks;
    mLastBlockTime = now;
    mLastBlocks = blocks;
    mLastXrunReport = -1e9;
    mReportedXruns = xruns;
}

StreamWatch::Report StreamWatch::Update(double now, unsigned long long blocks, unsigned long long xruns)
{
    Report r;
    r.totalXruns = xruns;
    if (blocks != mLastBlocks)
    {
        mLastBlocks = blocks;
        mLastBlockTime = now;
    }
    else if (now - mLastBlockTime >= kStallSeconds)
        r.verdict = Verdict::kStalled;

    mLongestGap = std::max(mLongestGap, now - mLastUpdate);
    mLastUpdate = now;

    const double window = now - mWindowStart;
    if (window >= 1.0)
    {
        const double rate = static_cast<double>(blocks - mWindowBlocks) / window;
        // A few blocks of slack: a backend may run a burst to fill its buffer after a start or an xrun.
        if (rate > kSpinFactor * mBlocksPerSecond + 8.0 / window)
            r.verdict = Verdict::kSpinning;
        // The lag is how much later than the clock the stream's blocks come. A stream that runs keeps it
        // steady (drifting slowly with its device's clock); one whose program was held up keeps the loss.
        // A stream that ran slow while the program was not held up (a source with nothing to give) has
        // nothing waiting: its lag is the new normal.
        if (mWatchDelay && blocks != mWindowBlocks && r.verdict == Verdict::kRunning)
        {
            const double lag =
                (now - mStartTime) - static_cast<double>(blocks - mStartBlocks) / mBlocksPerSecond;
            mLeastLag = std::min(mLeastLag + kClockDrift * window, lag);
            const bool slow = rate < 0.9 * mBlocksPerSecond;
            if (slow && mLongestGap < kHeldUpSeconds)
                mLeastLag = lag;
            else if (lag - mLeastLag > BehindLimitSeconds(mBlocksPerSecond))
            {
                r.verdict = Verdict::kBehind;
                r.behindSeconds = lag - mLeastLag;
            }
        }
        mLongestGap = 0.0;
        mWindowStart = now;
        mWindowBlocks = blocks;
    }

    if (xruns > mReportedXruns && now - mLastXrunReport >= 1.0)
    {
        r.newXruns = xruns - mReportedXruns;
        mReportedXruns = xruns;
        mLastXrunReport = now;
    }
    return r;
}
