#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/app/app_settings.h"

class RtMidiIn;
class StandaloneHost;
class MidiQueue;

// The system's MIDI input ports through RtMidi, each feeding one of the host's MIDI queues from RtMidi's
// thread. Only ports the port count shows to exist are opened.
class MidiInputs
{
public:
    MidiInputs();
    ~MidiInputs();
    MidiInputs(const MidiInputs&) = delete;
    MidiInputs& operator=(const MidiInputs&) = delete;

    // Opens the ports `settings` asks for on the MIDI API matching the audio API (JACK with JACK, else the
    // ALSA sequencer), plus one port of our own that other programs can connect to. Problems do not stop
    // the program: each is one line in `notes`.
    void Open(const AppSettings& settings, const std::string& audioApi, StandaloneHost& host,
              std::vector<std::string>& notes);
    void Close();

    std::vector<std::string> OpenedPorts() const { return mOpened; }

    static void ListPorts(std::ostream& out);

private:
    struct Port
    {
        std::unique_ptr<RtMidiIn> in;
        MidiQueue* queue = nullptr;
    };
    std::vector<std::unique_ptr<Port>> mPorts;
    std::vector<std::string> mOpened;
};
