#pragma once

// Watches a running stream from the main thread through the counters its callback keeps: a stream whose
// callback stopped being called (a server that went away) or runs far faster than the clock allows (a
// backend spinning on a dead connection) is lost; over- and underflows are summed up at most once a second.
class StreamWatch
{
public:
    enum class Verdict
    {
        kRunning,
        kStalled,  // no block for kStallSeconds
        kSpinning, // blocks at more than kSpinFactor times the block rate over a second
    };
    static constexpr double kStallSeconds = 2.0;
    static constexpr double kSpinFactor = 4.0;

    struct Report
    {
        Verdict verdict = Verdict::kRunning;
        unsigned long long newXruns = 0;   // xruns to report now (0: nothing to say)
        unsigned long long totalXruns = 0; // all of this stream's
    };

    // `blocksPerSecond` is the stream's rate over its block size; times are in seconds of a steady clock.
    void Start(double blocksPerSecond, double now, unsigned long long blocks, unsigned long long xruns);
    Report Update(double now, unsigned long long blocks, unsigned long long xruns);

private:
    double mBlocksPerSecond = 0.0;
    double mWindowStart = 0.0;
    unsigned long long mWindowBlocks = 0;
    double mLastBlockTime = 0.0;
    unsigned long long mLastBlocks = 0;
    double mLastXrunReport = -1e9;
    unsigned long long mReportedXruns = 0;
};
