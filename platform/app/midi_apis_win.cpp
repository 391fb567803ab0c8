#include "platform/app/midi_apis.h"

// Windows has one MIDI interface for every audio API: the multimedia system's.
RtMidi::Api MidiApiFor(const std::string&)
{
    return RtMidi::WINDOWS_MM;
}

std::vector<RtMidi::Api> ListedMidiApis()
{
    return {RtMidi::WINDOWS_MM};
}

bool OffersVirtualPorts(RtMidi::Api)
{
    return false;
}
