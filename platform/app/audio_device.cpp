#include "platform/app/audio_device.h"

#include <RtAudio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/app/standalone_host.h"
#include "platform/system/message_text.h"

namespace
{
// RtAudio's error callback has no user pointer; the program opens one device at a time.
AudioDevice* gOpenDevice = nullptr;
std::atomic<bool>* gFailedFlag = nullptr;
char* gFailureText = nullptr;

void OnStreamError(RtAudioError::Type type, const std::string& text)
{
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING)
        return;
    if (gFailureText)
    {
        std::strncpy(gFailureText, text.c_str(), 255);
        gFailureText[255] = '\0';
    }
    if (gFailedFlag)
        gFailedFlag->store(true);
}

struct FoundDevice
{
    bool found = false;
    unsigned int id = 0;
    RtAudio::DeviceInfo info;
};

// An exact name first, then the first device whose name starts with it; empty asks for the default.
FoundDevice FindDevice(RtAudio& audio, const std::string& name, bool wantInput)
{
    FoundDevice best;
    const unsigned int count = audio.getDeviceCount();
    for (int pass = 0; pass < 2 && !best.found; ++pass)
        for (unsigned int i = 0; i < count && !best.found; ++i)
        {
            RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
            if (!info.probed)
                continue;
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
} // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice()
{
    Close();
}

std::string AudioDevice::FailureMessage() const
{
    return mFailure;
}

int AudioDevice::Callback(void* outputBuffer, void* inputBuffer, unsigned int nFrames, double, unsigned int,
                          void* userData)
{
    auto* self = static_cast<AudioDevice*>(userData);
    auto* out = static_cast<double*>(outputBuffer);
    if (!out)
        return 0;
    double* outputs[2] = {out, self->mOutputs > 1 ? out + nFrames : nullptr};
    const double* in = self->mHasInput ? static_cast<const double*>(inputBuffer) : nullptr;
    self->mHost->RunBlock(in, outputs, static_cast<int>(nFrames));
    self->mBlocks.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

bool AudioDevice::Open(const AppSettings& settings, StandaloneHost& host, std::string& message)
{
    Close();
    const std::string hint = " Try --list-devices to see what there is, or --no-io to run without audio.";
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    if (!settings.audioApi.empty())
    {
        api = RtAudio::getCompiledApiByName(settings.audioApi);
        if (api == RtAudio::UNSPECIFIED)
        {
            message = "Unknown audio API \"" + MessageExcerpt(settings.audioApi) + "\"." + hint;
            return false;
        }
    }
    try
    {
        mAudio = std::make_unique<RtAudio>(api);
        mAudio->showWarnings(false);
    }
    catch (const std::exception& e)
    {
        message = "Could not start the audio API \"" + MessageExcerpt(settings.audioApi) + "\": " + e.what() + "." + hint;
        mAudio.reset();
        return false;
    }
    const std::string apiName = RtAudio::getApiName(mAudio->getCurrentApi());
    const std::string outName = settings.outputDevice.empty() ? "the default output" : "\"" + MessageExcerpt(settings.outputDevice) + "\"";
    const std::string inName = settings.inputDevice.empty() ? "the default input" : "\"" + MessageExcerpt(settings.inputDevice) + "\"";

    FoundDevice output, input;
    try
    {
        output = FindDevice(*mAudio, settings.outputDevice, false);
        input = FindDevice(*mAudio, settings.inputDevice, true);
    }
    catch (const std::exception& e)
    {
        message = "No usable audio device on " + apiName + ": " + e.what() + "." + hint;
        mAudio.reset();
        return false;
    }
    if (!output.found)
    {
        message = "No usable audio output on " + apiName + " (tried " + outName + ")." + hint;
        mAudio.reset();
        return false;
    }
    if (!settings.inputDevice.empty() && !input.found)
    {
        message = "No audio input \"" + MessageExcerpt(settings.inputDevice) + "\" on " + apiName + "." + hint;
        mAudio.reset();
        return false;
    }
    if (input.found && static_cast<unsigned int>(settings.inputChannel) > input.info.inputChannels)
    {
        message = "Input channel " + std::to_string(settings.inputChannel) + " does not exist on \"" +
                  input.info.name + "\", which has " + std::to_string(input.info.inputChannels) + "." + hint;
        mAudio.reset();
        return false;
    }

    mOutputs = output.info.outputChannels >= 2 ? 2 : 1;
    mHasInput = input.found;
    RtAudio::StreamParameters outParams;
    outParams.deviceId = output.id;
    outParams.nChannels = static_cast<unsigned int>(mOutputs);
    RtAudio::StreamParameters inParams;
    inParams.deviceId = input.id;
    inParams.nChannels = 1;
    inParams.firstChannel = static_cast<unsigned int>(settings.inputChannel - 1);
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_SCHEDULE_REALTIME;
    options.streamName = "Tubrix";
    unsigned int frames = static_cast<unsigned int>(settings.bufferSize);

    mHost = &host;
    // The host is prepared for the requested size first and again for what the device granted, before
    // the stream starts; the callback never sees an unprepared size.
    host.Prepare(settings.sampleRate, settings.bufferSize, mOutputs);
    gOpenDevice = this;
    gFailedFlag = &mFailed;
    gFailureText = mFailure;
    mFailed = false;
    mFailure[0] = '\0';
    try
    {
        mAudio->openStream(&outParams, mHasInput ? &inParams : nullptr, RTAUDIO_FLOAT64,
                           static_cast<unsigned int>(settings.sampleRate), &frames, &AudioDevice::Callback, this,
                           &options, &OnStreamError);
        const unsigned int rate = mAudio->getStreamSampleRate();
        host.Prepare(rate ? rate : settings.sampleRate, static_cast<int>(std::max(frames, 1u)), mOutputs);
        mAudio->startStream();
        mDescription = apiName + ": out \"" + output.info.name + "\"" +
                       (mHasInput ? ", in \"" + input.info.name + "\" channel " + std::to_string(settings.inputChannel)
                                  : std::string(", no input")) +
                       ", " + std::to_string(rate) + " Hz, " + std::to_string(frames) + " frames";
    }
    catch (const std::exception& e)
    {
        message = "Could not open audio on " + apiName + " (out " + outName + ", in " + inName + ", " +
                  std::to_string(settings.sampleRate) + " Hz): " + e.what() + "." + hint;
        Close();
        return false;
    }
    if (mFailed)
    {
        message = "Could not open audio on " + apiName + ": " + FailureMessage() + "." + hint;
        Close();
        return false;
    }
    return true;
}

void AudioDevice::Close()
{
    if (mAudio)
    {
        try
        {
            if (mAudio->isStreamRunning())
                mAudio->stopStream();
            if (mAudio->isStreamOpen())
                mAudio->closeStream();
        }
        catch (...)
        {
        }
        mAudio.reset();
    }
    if (gOpenDevice == this)
    {
        gOpenDevice = nullptr;
        gFailedFlag = nullptr;
        gFailureText = nullptr;
    }
}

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
                if (!info.probed)
                    continue;
                out << "  \"" << info.name << "\": " << info.inputChannels << " in, " << info.outputChannels
                    << " out" << (info.isDefaultInput ? ", default input" : "")
                    << (info.isDefaultOutput ? ", default output" : "") << "\n";
            }
        }
        catch (const std::exception& e)
        {
            out << "  (unavailable: " << e.what() << ")\n";
        }
    }
}
