/*
 * Plays the host's audio through RtAudio and reports how the stream is doing. Open chooses the API
 * and passes it to OpenOn, which finds the devices, checks them against the settings, prepares the
 * host, starts the stream and succeeds only after a first block has run. From then on RtAudio's
 * thread enters Callback, while stream errors arrive in OnStreamError, which finds the stream
 * through gCurrent. Both sides share one heap-allocated Stream and talk through its atomics,
 * without locks. Close takes the Stream away from the object first and then shuts the library down
 * within a time limit.
 */
#include "platform/app/audio_device.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/app/audio_stream_policy.h"
#include "platform/app/jack_wiring.h"
#include "platform/app/library_messages.h"
#include "platform/app/standalone_host.h"
#include "platform/system/message_text.h"

// State shared by the controlling thread and the audio callback. It is separate from AudioDevice
// so that it can outlive the object when the library's stop hangs.
struct AudioDevice::Stream
{
    std::unique_ptr<RtAudio> audio;
    StandaloneHost* host = nullptr;
    // Channels per output block, 1 or 2; Callback uses it to lay out and to clear the buffer.
    int outputs = 2;
    bool hasInput = false;
    std::atomic<bool> hostOff{false}; // being closed or given up: the callback no longer reaches the host
    std::atomic<bool> abandon{false}; // the callback asks RtAudio to abort the stream
    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};
    // The failure text needs two flags: `failureClaimed` picks the one writer, and `failureReady`
    // tells readers that the copy is finished.
    std::atomic<bool> failureClaimed{false};
    std::atomic<bool> failureReady{false};
    char failure[256] = {};
    std::atomic<unsigned long long> blocks{0};
    std::atomic<unsigned long long> xruns{0};
};

namespace
{
// RtAudio's error callback has no user pointer; the program runs one stream at a time.
std::atomic<AudioDevice::Stream*> gCurrent{nullptr};

void OnStreamError(RtAudioError::Type type, const std::string& text)
{
    // Null when no stream is current, for instance after Close has withdrawn it; the report is
    // then dropped.
    AudioDevice::Stream* s = gCurrent.load();
    if (!s)
        return;
    // The first text is kept for the message (a warning of a failing write says why a stream spins);
    // it may be written on the audio thread, so fixed storage and no lock.
    if (!s->failureClaimed.exchange(true))
    {
        // strncpy adds no terminator when the text fills the space, so at most 255 characters are
        // kept and the last byte is set by hand.
        std::strncpy(s->failure, text.c_str(), sizeof s->failure - 1);
        s->failure[sizeof s->failure - 1] = '\0';
        // The release pairs with the acquire in FailureMessage: whoever sees the flag also sees
        // the complete text.
        s->failureReady.store(true, std::memory_order_release);
    }
    // A warning may claim the text, but it does not mark the stream as failed.
    if (type != RtAudioError::WARNING && type != RtAudioError::DEBUG_WARNING)
        s->failed.store(true);
}

// RtAudio's DeviceInfo leaves `probed` without an initial value, and a back end that gives up on a device
// (a JACK port gone between the count and the look) hands it back unset: read as a byte, never as a bool.
bool WasProbed(const RtAudio::DeviceInfo& info)
{
    unsigned char raw = 0;
    std::memcpy(&raw, &info.probed, 1);
    return raw == 1;
}

// `id` counts only when `found` is set, since 0 is a valid device index too.
struct FoundDevice
{
    bool found = false;
    unsigned int id = 0;
    RtAudio::DeviceInfo info{};
};

// An exact name first, then the first device whose name starts with it; empty asks for the default.
FoundDevice FindDevice(RtAudio& audio, const std::string& name, bool wantInput)
{
    // Pass 0 looks for an exact name, or the default flag when no name is given; pass 1 accepts a
    // prefix, or any device with channels. With "USB Audio 2" listed before "USB Audio", the name
    // "USB Audio" still picks the second, because the exact pass covers the whole list first.
    FoundDevice best;
    const unsigned int count = audio.getDeviceCount();
    for (int pass = 0; pass < 2 && !best.found; ++pass)
        for (unsigned int i = 0; i < count && !best.found; ++i)
        {
            RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
            if (!WasProbed(info))
                continue;
            // A device without channels in the wanted direction is passed over even if its name
            // matches, so an output-only device is not taken as the input.
            const unsigned int channels = wantInput ? info.inputChannels : info.outputChannels;
            if (channels == 0)
                continue;
            bool match;
            if (name.empty())
                match = pass == 0 ? (wantInput ? info.isDefaultInput : info.isDefaultOutput) : true;
            else
                match = pass == 0 ? info.name == name : info.name.rfind(name, 0) == 0;
            if (match)
            {
                best.found = true;
                best.id = i;
                best.info = info;
            }
        }
    return best;
}

std::string NoDevicesReason(const std::string& api)
{
    if (api == "jack")
        return "no JACK server is running, or it has no ports";
    if (api == "pulse")
        return "no PulseAudio server is running";
    if (api == "alsa")
        return "no ALSA device";
    return "no devices";
}

// The last line a library kept during an attempt, as the final reason's detail.
std::string LastLibraryLine()
{
    // The space and parentheses belong to the result, so a reason stays unchanged when there is no
    // line to add.
    const auto lines = TakeLibraryMessages();
    return lines.empty() ? std::string() : " (" + lines.back() + ")";
}
} // namespace

AudioDevice::AudioDevice() = default;

// The callback uses a plain pointer to the host, so the host has to stay alive while a stream is
// open.
AudioDevice::~AudioDevice()
{
    Close();
}

bool AudioDevice::Failed() const
{
    return mStream && mStream->failed.load();
}

std::string AudioDevice::FailureMessage() const
{
    // Empty until the copy in OnStreamError is complete, so a half-written text is not returned.
    if (mStream && mStream->failureReady.load(std::memory_order_acquire))
        return mStream->failure;
    return {};
}

// Tells a stream that ended without being asked from one that is being closed: `stopping` is set
// by Close before it stops anything.
bool AudioDevice::StoppedByItself() const
{
    if (!mStream || mStream->stopping.load())
        return false;
    return !mStream->audio->isStreamOpen() || !mStream->audio->isStreamRunning();
}

// Once Close has dropped the stream, the total it saved is returned, so the count can still be
// read afterwards. Xruns works the same way.
unsigned long long AudioDevice::BlocksRun() const
{
    return mStream ? mStream->blocks.load(std::memory_order_relaxed) : mClosedBlocks;
}

unsigned long long AudioDevice::Xruns() const
{
    return mStream ? mStream->xruns.load(std::memory_order_relaxed) : mClosedXruns;
}

// Asks for an abort without waiting or freeing anything; Close still has to follow. Both flags are
// needed, because Callback looks at `abandon` only after it has seen `hostOff`.
void AudioDevice::Abandon()
{
    if (mStream)
    {
        mStream->hostOff = true;
        mStream->abandon = true;
    }
}

// Runs on RtAudio's thread. The casts to double rely on the RTAUDIO_FLOAT64 format that OpenOn
// asks for.
int AudioDevice::Callback(void* outputBuffer, void* inputBuffer, unsigned int nFrames, double, unsigned int status,
                          void* userData)
{
    auto* s = static_cast<Stream*>(userData);
    auto* out = static_cast<double*>(outputBuffer);
    if (s->hostOff.load(std::memory_order_relaxed))
    {
        // The buffer is cleared because whatever it holds gets played: 256 frames on two channels
        // are 512 doubles.
        if (out)
            std::memset(out, 0, sizeof(double) * nFrames * static_cast<unsigned>(s->outputs));
        // RtAudio takes 2 as "abort at once" and 0 as "go on". During a normal close the stream
        // goes on silently until the closing thread stops it.
        return s->abandon.load(std::memory_order_relaxed) ? 2 : 0;
    }
    // A block that reports both overflow and underflow counts as one.
    if (status & (RTAUDIO_INPUT_OVERFLOW | RTAUDIO_OUTPUT_UNDERFLOW))
        s->xruns.fetch_add(1, std::memory_order_relaxed);
    if (!out)
        return 0;
    // Channels lie one after the other, not interleaved: with 256 frames the second starts at out
    // + 256. A mono stream passes null for it.
    double* outputs[2] = {out, s->outputs > 1 ? out + nFrames : nullptr};
    const double* in = s->hasInput ? static_cast<const double*>(inputBuffer) : nullptr;
    s->host->RunBlock(in, outputs, static_cast<int>(nFrames));
    // Counted after the host has returned, so the wait in OpenOn ends on a finished block, not on
    // one just begun.
    s->blocks.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

bool AudioDevice::Open(const AppSettings& settings, StandaloneHost& host, std::string& message)
{
    // The old stream goes first, since gCurrent can name only one. A failed Open therefore leaves
    // no stream, not the earlier one.
    Close();
    const std::string hint = " Try --list-devices to see what there is, or --no-io to run without audio.";
    // Discards lines kept before this call, so that they are not quoted as the reason for a
    // failure here.
    TakeLibraryMessages();
    if (!settings.audioApi.empty())
    {
        const RtAudio::Api api = RtAudio::getCompiledApiByName(settings.audioApi);
        if (api == RtAudio::UNSPECIFIED)
        {
            message = "Unknown audio API \"" + MessageExcerpt(settings.audioApi) + "\"." + hint;
            return false;
        }
        std::string reason;
        // An API named by the user is the only one tried; there is no fallback to another.
        if (OpenOn(api, settings, host, reason))
            return true;
        message = reason + LastLibraryLine() + "." + hint;
        return false;
    }
    // No API named: each in RtAudio's order of preference, and every one's reason when none works.
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::vector<ApiAttempt> attempts;
    for (RtAudio::Api api : apis)
    {
        if (api == RtAudio::RTAUDIO_DUMMY)
            continue;
        std::string reason;
        if (OpenOn(api, settings, host, reason))
            return true;
        // The name is cut from the reason and a colon after it stays: "No usable audio output on
        // alsa: no ALSA device" becomes "No usable audio output: no ALSA device".
        const std::string name = RtAudio::getApiName(api);
        // The line names the API already.
        for (const std::string& cut : {" on " + name + ":", " on " + name})
            for (auto at = reason.find(cut); at != std::string::npos; at = reason.find(cut))
                reason.erase(at, cut.size() - (cut.back() == ':' ? 1 : 0));
        attempts.push_back({name, reason});
        // Dropped between attempts, so that the last reason does not get a line that an earlier
        // API caused.
        if (attempts.size() < apis.size())
            TakeLibraryMessages();
    }
    // back() needs at least one attempt; there is none when no API other than the dummy is
    // compiled in.
    if (!attempts.empty())
        attempts.back().reason += LastLibraryLine();
    message = NoUsableApiMessage(attempts) + "\n " + hint;
    return false;
}

// Tries one API from start to finish. Up to the hand-over to mStream, a plain return frees
// everything through the local unique_ptr; after it, each failure has to go through Close.
bool AudioDevice::OpenOn(int apiValue, const AppSettings& settings, StandaloneHost& host, std::string& reason)
{
    const auto api = static_cast<RtAudio::Api>(apiValue);
    const std::string apiName = RtAudio::getApiName(api);
    auto stream = std::make_unique<Stream>();
    try
    {
        stream->audio = std::make_unique<RtAudio>(api);
        stream->audio->showWarnings(false);
    }
    catch (const std::exception& e)
    {
        reason = "Could not start the audio API \"" + apiName + "\": " + e.what();
        return false;
    }
    RtAudio& audio = *stream->audio;
    const std::string outName = settings.outputDevice.empty() ? "the default output" : "\"" + MessageExcerpt(settings.outputDevice) + "\"";
    const std::string inName = settings.inputDevice.empty() ? "the default input" : "\"" + MessageExcerpt(settings.inputDevice) + "\"";

    FoundDevice output, input;
    try
    {
        if (audio.getDeviceCount() == 0)
        {
            reason = "No usable audio output on " + apiName + ": " + NoDevicesReason(apiName);
            return false;
        }
        output = FindDevice(audio, settings.outputDevice, false);
        input = FindDevice(audio, settings.inputDevice, true);
    }
    catch (const std::exception& e)
    {
        reason = "No usable audio device on " + apiName + ": " + e.what();
        return false;
    }
    if (!output.found)
    {
        reason = "No usable audio output on " + apiName + " (tried " + outName + ")";
        return false;
    }
    // A named input has to exist, but a missing default input is accepted and the stream opens
    // with output alone.
    if (!settings.inputDevice.empty() && !input.found)
    {
        reason = "No audio input \"" + MessageExcerpt(settings.inputDevice) + "\" on " + apiName;
        return false;
    }
    // The setting counts from 1, so it may equal the channel count: channel 2 is refused on a
    // device with 1 input and accepted on one with 2.
    if (input.found && static_cast<unsigned int>(settings.inputChannel) > input.info.inputChannels)
    {
        reason = "Input channel " + std::to_string(settings.inputChannel) + " does not exist on \"" +
                 input.info.name + "\", which has " + std::to_string(input.info.inputChannels);
        return false;
    }
    // A rate the device does not offer is refused here: some devices accept it and then hardly run.
    const auto rate = static_cast<unsigned int>(settings.sampleRate);
    // An empty text means the rate is accepted. The input is checked only if the output has
    // passed, so one refusal is reported.
    std::string refusal = RateRefusal(apiName, output.info.name, rate, output.info.sampleRates);
    if (refusal.empty() && input.found)
        refusal = RateRefusal(apiName, input.info.name, rate, input.info.sampleRates);
    if (!refusal.empty())
    {
        // Open adds its own full stop after the reason.
        if (refusal.back() == '.')
            refusal.pop_back();
        reason = refusal;
        return false;
    }

    // A device with six outputs is opened with two, a mono device with one.
    stream->outputs = output.info.outputChannels >= 2 ? 2 : 1;
    stream->hasInput = input.found;
    stream->host = &host;
    RtAudio::StreamParameters outParams;
    outParams.deviceId = output.id;
    outParams.nChannels = static_cast<unsigned int>(stream->outputs);
    RtAudio::StreamParameters inParams;
    inParams.deviceId = input.id;
    inParams.nChannels = 1;
    // RtAudio counts channels from 0, so input channel 2 becomes offset 1. One channel is opened,
    // which is why Callback treats the input as a single run of samples.
    inParams.firstChannel = static_cast<unsigned int>(settings.inputChannel - 1);
    RtAudio::StreamOptions options;
    // Callback's channel pointers depend on the non-interleaved flag; without it the two channels
    // would be mixed up.
    options.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_SCHEDULE_REALTIME;
    const bool jack = apiName == "jack";
    // The ports are left unconnected here because ConnectJackPorts wires them once the stream has
    // started.
    if (jack)
        options.flags |= RTAUDIO_JACK_DONT_CONNECT;
    options.streamName = "Tubrix";
    // Passed to openStream by address: it goes in as the requested block size and comes back as
    // the granted one.
    unsigned int frames = static_cast<unsigned int>(settings.bufferSize);
    options.numberOfBuffers = StreamBufferCount(apiName, frames);
    // Has to be taken before openStream adds this stream's own ports, or old and new could not be
    // told apart.
    const std::set<std::string> portsBefore = jack ? JackPortNames() : std::set<std::string>();

    // The host is prepared for the requested size first and again for what the device granted, before
    // the stream starts; the callback never sees an unprepared size.
    host.Prepare(settings.sampleRate, settings.bufferSize, stream->outputs);
    // gCurrent is set before openStream so that errors during opening are recorded too. Ownership
    // moves to mStream, and `audio` refers into the Stream, so it must not be used after Close.
    Stream* s = stream.get();
    gCurrent = s;
    mStream = stream.release();
    std::vector<std::string> connections;
    unsigned int granted = rate;
    try
    {
        audio.openStream(&outParams, s->hasInput ? &inParams : nullptr, RTAUDIO_FLOAT64, rate, &frames,
                         &AudioDevice::Callback, s, &options, &OnStreamError);
        // A reported rate of 0 is treated as unknown and replaced by the requested one, so the
        // host is not prepared for 0 Hz.
        granted = audio.getStreamSampleRate();
        if (granted == 0)
            granted = rate;
        host.Prepare(granted, static_cast<int>(std::max(frames, 1u)), s->outputs);
        audio.startStream();
    }
    catch (const std::exception& e)
    {
        reason = "Could not open audio on " + apiName + " (out " + outName + ", in " + inName + ", " +
                 std::to_string(settings.sampleRate) + " Hz): " + e.what();
        // Works on a half-opened stream as well, because Close asks what is running and what is
        // open before it stops or closes it.
        Close();
        return false;
    }
    // Comes after startStream because JACK connects only the ports of an active client.
    if (jack)
    {
        JackWiringRequest wiring;
        wiring.portsBefore = portsBefore;
        wiring.outputClient = output.info.name;
        wiring.outputIsDefault = settings.outputDevice.empty();
        wiring.inputClient = input.info.name;
        wiring.inputIsDefault = settings.inputDevice.empty();
        wiring.hasInput = s->hasInput;
        wiring.inputChannel = static_cast<unsigned int>(settings.inputChannel);
        wiring.outputs = static_cast<unsigned int>(s->outputs);
        std::string why;
        if (!ConnectJackPorts(wiring, connections, why))
        {
            reason = "Could not connect the ports on jack: " + why;
            Close();
            return false;
        }
    }
    // A stream is called playing only once it runs: some devices open and then hardly call back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // Blocks the caller, looking every 5 ms, until the first block has run, an error is flagged or
    // 4 s have passed.
    while (s->blocks.load() == 0 && !s->failed.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A flagged failure counts even if some blocks did run.
    if (s->failed.load() || s->blocks.load() == 0)
    {
        // Fetched before Close, which clears mStream and with it the text.
        const std::string why = FailureMessage();
        reason = "Could not open audio on " + apiName + ": " +
                 (s->failed.load() && !why.empty() ? why : std::string("the stream opened but did not run within 4 s"));
        Close();
        return false;
    }

    mApiName = apiName;
    // Uses the granted values: 48000 Hz with 256 frames gives 187.5 blocks per second.
    mBlocksPerSecond = static_cast<double>(granted) / std::max(frames, 1u);
    // Read after openStream, which received the options by address and may have changed the
    // number.
    const unsigned int buffers = options.numberOfBuffers;
    // Shows what was granted and mentions the requested rate only if it differs, for example:
    // alsa: out "X", no input, 44100 Hz (asked for 48000), 256 frames, 2 buffers.
    mDescription = apiName + ": out \"" + output.info.name + "\"" +
                   (s->hasInput ? ", in \"" + input.info.name + "\" channel " + std::to_string(settings.inputChannel)
                                : std::string(", no input")) +
                   ", " + std::to_string(granted) + " Hz" +
                   (granted != rate ? " (asked for " + std::to_string(rate) + ")" : std::string()) + ", " +
                   std::to_string(frames) + " frames" +
                   (buffers > 0 && !jack ? ", " + std::to_string(buffers) + " buffers" : std::string());
    if (jack)
    {
        mDescription += "; connected ";
        for (std::size_t i = 0; i < connections.size(); ++i)
            mDescription += (i ? ", " : "") + connections[i];
    }
    return true;
}

// Returns true when the stream is gone or there was none, so calling it twice does no harm. False
// means that the library did not finish in time and still holds the Stream.
bool AudioDevice::Close(double timeoutSeconds)
{
    Stream* s = mStream;
    if (!s)
        return true;
    // From here on the other methods see no stream, so the totals are saved for them before `s`
    // can be deleted.
    mStream = nullptr;
    mClosedBlocks = s->blocks.load();
    mClosedXruns = s->xruns.load();
    s->stopping = true;
    s->hostOff = true;
    Stream* expected = s;
    // Clears the pointer only if it still names this stream; a different one would be left alone.
    gCurrent.compare_exchange_strong(expected, nullptr);
    // The library's stop may never return (a server that stopped answering): it runs on a thread of its
    // own, waited for a bounded time.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Captures the Stream pointer and not `this`, because the AudioDevice may be gone before a
    // hung stop returns.
    auto work = [s, done] {
        try
        {
            if (s->audio->isStreamRunning())
                s->audio->stopStream();
            if (s->audio->isStreamOpen())
                s->audio->closeStream();
            s->audio.reset();
        }
        catch (...)
        {
        }
        // The last step, outside the try, so the waiting side is told even after an exception, and
        // the thread no longer touches `s` once the value is set.
        done->set_value();
    };
    std::thread closer;
    try
    {
        closer = std::thread(work);
    }
    catch (...)
    {
        // With no thread to be had, the shutdown runs here and the time limit does not apply.
        work();
        delete s;
        return true;
    }
    if (finished.wait_for(std::chrono::duration<double>(timeoutSeconds)) == std::future_status::ready)
    {
        // The join lets the thread end fully before its Stream is deleted.
        closer.join();
        delete s;
        return true;
    }
    // Left to the hung library: the stream's state stays allocated for as long as its thread may use it.
    closer.detach();
    return false;
}

// Needs no open stream: each API gets a short-lived RtAudio of its own. The quoted names can be
// used as the input and output settings.
void AudioDevice::ListDevices(std::ostream& out)
{
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (RtAudio::Api api : apis)
    {
        if (api == RtAudio::RTAUDIO_DUMMY)
            continue;
        out << "Audio API " << RtAudio::getApiName(api) << " (" << RtAudio::getApiDisplayName(api) << "):\n";
        try
        {
            RtAudio audio(api);
            audio.showWarnings(false);
            const unsigned int count = audio.getDeviceCount();
            if (count == 0)
                out << "  (no devices)\n";
            for (unsigned int i = 0; i < count; ++i)
            {
                const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
                if (!WasProbed(info))
                    continue;
                out << "  \"" << info.name << "\": " << info.inputChannels << " in, " << info.outputChannels
                    << " out" << (info.isDefaultInput ? ", default input" : "")
                    << (info.isDefaultOutput ? ", default output" : "") << "\n";
            }
        }
        catch (const std::exception& e)
        {
            // An API that throws costs only its own section; the loop goes on to the next.
            out << "  (unavailable: " << e.what() << ")\n";
        }
    }
}
