#include "platform/app/stream_watch.h"

void StreamWatch::Start(double blocksPerSecond, double now, unsigned long long blocks, unsigned long long xruns)
{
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

    const double window = now - mWindowStart;
    if (window >= 1.0)
    {
        const double rate = static_cast<double>(blocks - mWindowBlocks) / window;
        // A few blocks of slack: a backend may run a burst to fill its buffer after a start or an xrun.
        if (rate > kSpinFactor * mBlocksPerSecond + 8.0 / window)
            r.verdict = Verdict::kSpinning;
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
