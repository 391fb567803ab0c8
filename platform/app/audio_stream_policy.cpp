#include "platform/app/audio_stream_policy.h"

#include <algorithm>
#include <cstdio>

unsigned int StreamBufferCount(const std::string& api, unsigned int frames)
{
    // PulseAudio's own default target is 2 s, held back only by what the client asks; three blocks keep
    // the round trip a few blocks long while the server still has one block in hand while the next is
    // computed.
    if (api == "pulse")
        return 3;
    // ALSA's default device is usually PulseAudio's plug-in, which moves the capture side in bursts of
    // about 10 ms whatever the period: four periods of a small block drain before the next burst arrives.
    // Enough periods for about 40 ms at 48 kHz (at least three), so a burst never empties the buffer.
    if (api == "alsa")
        return std::clamp(2048u / std::max(frames, 1u), 3u, 16u);
    return 0;
}

bool DelayGrowsAfterAHoldUp(const std::string& api)
{
    return api == "pulse";
}

double ExpectedBufferLatencyMs(const std::string& api, unsigned int frames, double rate)
{
    if (rate <= 0.0)
        return 0.0;
    const double block = 1000.0 * frames / rate;
    const unsigned int count = StreamBufferCount(api, frames);
    if (api == "pulse" || api == "alsa")
        return block * (count + 1); // the playback buffer plus the block being captured
    return 2.0 * block;             // JACK and the Windows APIs: one block in, one block out
}

std::string RateRefusal(const std::string& api, const std::string& device, unsigned int rate,
                        const std::vector<unsigned int>& offered)
{
    if (offered.empty() || std::find(offered.begin(), offered.end(), rate) != offered.end())
        return {};
    std::vector<unsigned int> rates = offered;
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    std::string list;
    for (std::size_t i = 0; i < rates.size(); ++i)
    {
        if (i > 0)
            list += i + 1 == rates.size() ? " or " : ", ";
        list += std::to_string(rates[i]);
    }
    return "\"" + device + "\" on " + api + " does not run at " + std::to_string(rate) + " Hz; it offers " + list +
           " Hz (--rate chooses one).";
}

std::string NoUsableApiMessage(const std::vector<ApiAttempt>& attempts)
{
    std::string text = "No usable audio device; tried";
    for (std::size_t i = 0; i < attempts.size(); ++i)
        text += (i == 0 ? " " : ", ") + attempts[i].api;
    text += ":";
    for (const auto& a : attempts)
        text += "\n  " + a.api + ": " + a.reason;
    return text;
}
