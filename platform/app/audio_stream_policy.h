#pragma once

#include <string>
#include <vector>

// What the stand-alone program asks of each audio API, kept apart from RtAudio so that it can be checked
// without a device.

// RtAudio's numberOfBuffers for a stream of `frames` frames a block on the API named `api` ("pulse",
// "alsa", ...); 0 leaves the API its own choice. Through PulseAudio it bounds the server's playback buffer
// (its maximum and target length are that many blocks); through ALSA it is the number of periods.
unsigned int StreamBufferCount(const std::string& api, unsigned int frames);

// Whether the delay from input to output grows for good when the program is held up on `api`: PulseAudio
// keeps the audio captured meanwhile and lets the playback run dry, so the stream is started afresh when it
// falls behind. JACK runs the program in step with the server, and RtAudio's ALSA stream restarts both sides
// after an xrun.
bool DelayGrowsAfterAHoldUp(const std::string& api);

// The latency one can expect on `api` at `frames` frames and `rate` Hz, in milliseconds: the blocks that
// stand between the input and the output, without the server's and the hardware's own.
double ExpectedBufferLatencyMs(const std::string& api, unsigned int frames, double rate);

// Empty when `rate` is among `offered` (or nothing is known about the device); else one sentence that
// names the device, the rate asked for and the rates the device offers.
std::string RateRefusal(const std::string& api, const std::string& device, unsigned int rate,
                        const std::vector<unsigned int>& offered);

// The line that sums up the APIs tried when none of them gave a stream: one line per API, "  NAME: why".
struct ApiAttempt
{
    std::string api;
    std::string reason;
};
std::string NoUsableApiMessage(const std::vector<ApiAttempt>& attempts);
