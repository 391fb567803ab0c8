#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plugin/plugin_base.h"

// A plug-in that shows what the wrapper did to it: it scales its input by `gain` (a mono input feeds
// every output), records MIDI messages, resets and block sizes, and saves one text as its state.
class ProbePlugin : public IPlugAPIBase
{
public:
    static inline std::atomic<int> alive{0};

    explicit ProbePlugin(const char* channelIO = "1-2 1-1", bool midiIn = true)
        : IPlugAPIBase(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0}, Config(channelIO, midiIn))
    {
        midi.reserve(4096);
        ++alive;
    }
    ~ProbePlugin() override { --alive; }

    static IPlugConfig Config(const char* channelIO, bool midiIn)
    {
        IPlugConfig c;
        c.nParams = 0;
        c.channelIOStr = channelIO;
        c.pluginName = "Probe";
        c.productName = "Probe";
        c.mfrName = "Brenvale";
        c.vendorVersion = 0x00010003;
        c.plugDoesMidiIn = midiIn;
        c.plugDoesChunks = true;
        c.plugHasUI = true;
        return c;
    }

    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        if (throwInProcess)
            throw std::runtime_error("process failed");
        ++blocks;
        lastFrames = nFrames;
        if (nFrames > largestBlock)
            largestBlock = nFrames;
        seenInputs = NChannelsConnected(ERoute::kInput);
        seenOutputs = NChannelsConnected(ERoute::kOutput);
        for (int c = 0; c < seenOutputs; ++c)
        {
            const double* src = c < seenInputs ? inputs[c] : (seenInputs == 1 ? inputs[0] : nullptr);
            for (int i = 0; i < nFrames; ++i)
                outputs[c][i] = src ? gain * src[i] : 0.0;
        }
    }

    void ProcessMidiMsg(const IMidiMsg& msg) override
    {
        if (midi.size() < midi.capacity())
            midi.push_back(msg);
        // A controller's value is held in the state, as the product holds a player control's.
        if (msg.StatusMsg() == IMidiMsg::kControlChange)
        {
            heldController.store(msg.mData2);
            NoteStateMayHaveChanged();
        }
    }

    // A change the plug-in makes by itself on the UI thread, as its editor's callbacks do; the window
    // then asks the base to compare.
    void EditState(const std::string& text)
    {
        state = text;
        NoteStateMayHaveChanged();
        CheckStateChanged();
    }

    void OnReset() override
    {
        ++resets;
        resetRate = GetSampleRate();
        resetBlockSize = GetBlockSize();
    }

    bool SerializeState(IByteChunk& chunk) const override
    {
        if (throwInSerialize)
            throw std::runtime_error("save failed");
        const std::string held = heldController.load() < 0 ? std::string() : ":cc" + std::to_string(heldController.load());
        return chunk.PutStr(state + held) > 0 && SerializeParams(chunk);
    }

    int UnserializeState(const IByteChunk& chunk, int startPos) override
    {
        std::string text;
        const int pos = chunk.GetStr(text, startPos);
        if (pos < 0 || text.rfind("probe", 0) != 0)
            return -1;
        state = text;
        return UnserializeParams(chunk, pos);
    }

    void OnRestoreState() override { ++restores; }

    double gain = 0.5;
    std::string state = "probe:initial";
    std::atomic<int> heldController{-1};
    bool throwInProcess = false;
    bool throwInSerialize = false;
    std::vector<IMidiMsg> midi;
    int blocks = 0;
    int lastFrames = 0;
    int largestBlock = 0;
    int seenInputs = -1;
    int seenOutputs = -1;
    int resets = 0;
    double resetRate = 0.0;
    int resetBlockSize = 0;
    int restores = 0;
};
