#pragma once

// Watches a running stream from the main thread through the counters its callback keeps: a stream whose
// callback stopped being called (a server that went away) or runs far faster than the clock allows (a
// backend spinning on a dead connection) is lost; over- and underflows are summed up at most once a second.
// Where the API queues what a held-up program did not take (PulseAudio keeps the captured audio and lets the
// playback run dry), the stream falls behind the clock for good: each hold-up adds its length to the delay
// between input and output. Such a stream is told to be behind, so that it can be started afresh.
class StreamWatch
{
public:
    enum class Verdict
    {
        kRunning,
        kStalled,  // no block for kStallSeconds
        kSpinning, // blocks at more than kSpinFactor times the block rate over a second
        kBehind,   // (watched streams only) more than BehindLimitSeconds later than the clock allows since
                   // the program was held up; looked at once a second
    };
    static constexpr double kStallSeconds = 2.0;
    static constexpr double kSpinFactor = 4.0;
    // How fast the stream's own clock may run slow against the steady clock without being called behind:
    // well above what sound cards' crystals differ by (tens of parts per million).
    static constexpr double kClockDrift = 2e-4;
    // A longer pause between two looks at the stream means the program itself was held up (the main loop
    // looks every 20 to 50 ms).
    static constexpr double kHeldUpSeconds = 0.08;
    // Three blocks (the buffer one hold-up may use up without a gap) and 20 ms of scheduling noise.
    static double BehindLimitSeconds(double blocksPerSecond) { return 0.020 + 3.0 / blocksPerSecond; }

    struct Report
    {
        Verdict verdict = Verdict::kRunning;
        unsigned long long newXruns = 0;   // xruns to report now (0: nothing to say)
        unsigned long long totalXruns = 0; // all of this stream's
        double behindSeconds = 0.0;        // with kBehind: how far
    };

    // `blocksPerSecond` is the stream's rate over its block size; times are in seconds of a steady clock.
    // `watchDelay` asks for kBehind (for the APIs whose delay grows after a hold-up).
    void Start(double blocksPerSecond, double now, unsigned long long blocks, unsigned long long xruns,
               bool watchDelay = false);
    Report Update(double now, unsigned long long blocks, unsigned long long xruns);

private:
    double mBlocksPerSecond = 0.0;
    double mWindowStart = 0.0;
    unsigned long long mWindowBlocks = 0;
    double mLastBlockTime = 0.0;
    unsigned long long mLastBlocks = 0;
    double mLastXrunReport = -1e9;
    unsigned long long mReportedXruns = 0;
    bool mWatchDelay = false;
    double mStartTime = 0.0;
    unsigned long long mStartBlocks = 0;
    double mLastUpdate = 0.0;
    double mLeastLag = 0.0;   // the least lag seen, let rise by kClockDrift
    double mLongestGap = 0.0; // the longest pause between two looks in this second
};
