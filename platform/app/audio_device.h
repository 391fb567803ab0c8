#pragma once

#include <atomic>
#include <memory>
#include <ostream>
#include <string>

#include "platform/app/app_settings.h"

class RtAudio;
class StandaloneHost;

// The computer's audio device through RtAudio: one input channel in, one or two channels out, doubles,
// non-interleaved, handed to the StandaloneHost on RtAudio's callback thread.
class AudioDevice
{
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Picks the API and devices of `settings`, prepares `host` for the stream and starts it. False with one
    // clear line naming what was tried; nothing is left open then.
    bool Open(const AppSettings& settings, StandaloneHost& host, std::string& message);
    void Close();

    // Set by RtAudio's error callback when the stream failed while running; the text says why.
    bool Failed() const { return mFailed.load(); }
    std::string FailureMessage() const;

    // Blocks the stream's callback has run so far (a stream that never calls back shows 0).
    unsigned long long BlocksRun() const { return mBlocks.load(std::memory_order_relaxed); }

    // What was opened, for the start-up line.
    std::string Description() const { return mDescription; }

    // Every compiled API with its devices.
    static void ListDevices(std::ostream& out);

private:
    static int Callback(void* outputBuffer, void* inputBuffer, unsigned int nFrames, double streamTime,
                        unsigned int status, void* userData);

    std::unique_ptr<RtAudio> mAudio;
    StandaloneHost* mHost = nullptr;
    int mOutputs = 2;
    bool mHasInput = false;
    std::string mDescription;
    std::atomic<bool> mFailed{false};
    std::atomic<unsigned long long> mBlocks{0};
    char mFailure[256] = {};
};
