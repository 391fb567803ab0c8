#pragma once

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

    // Picks the API and devices of `settings` (every API in turn when none is named), prepares `host` for
    // the stream, starts it and waits for its first block. False with a message naming what was tried and
    // why each failed; nothing is left open then.
    bool Open(const AppSettings& settings, StandaloneHost& host, std::string& message);

    // Stops and closes the stream, waiting at most `timeoutSeconds` for the audio library. False when it
    // did not return in time: the stream is abandoned (its callback no longer reaches the host) and the
    // library's thread is left to itself.
    bool Close(double timeoutSeconds = 2.0);

    // Tells the stream's callback to stop its stream (a backend spinning on a dead server stops calling).
    void Abandon();

    // Set by RtAudio's error callback when the stream failed while running; the text says why.
    bool Failed() const;
    std::string FailureMessage() const;
    // The stream was opened and is no longer running without having been asked to stop.
    bool StoppedByItself() const;

    // Blocks the stream's callback has run so far, and the over- and underflows it was told of.
    unsigned long long BlocksRun() const;
    unsigned long long Xruns() const;
    bool IsOpen() const { return mStream != nullptr; }

    // What was opened, for the start-up line, and its blocks per second.
    std::string Description() const { return mDescription; }
    std::string ApiName() const { return mApiName; }
    double BlocksPerSecond() const { return mBlocksPerSecond; }

    // Every compiled API with its devices.
    static void ListDevices(std::ostream& out);

    struct Stream; // one open stream's state, shared with its callback

private:
    bool OpenOn(int api, const AppSettings& settings, StandaloneHost& host, std::string& reason);
    static int Callback(void* outputBuffer, void* inputBuffer, unsigned int nFrames, double streamTime,
                        unsigned int status, void* userData);

    Stream* mStream = nullptr;
    std::string mDescription;
    std::string mApiName;
    double mBlocksPerSecond = 0.0;
    unsigned long long mClosedBlocks = 0, mClosedXruns = 0;
};
