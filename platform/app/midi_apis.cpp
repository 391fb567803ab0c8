#include "platform/app/midi_apis.h"

// On JACK, MIDI comes through JACK too; otherwise through ALSA's sequencer.
RtMidi::Api MidiApiFor(const std::string& audioApi)
{
    return audioApi == "jack" ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

std::vector<RtMidi::Api> ListedMidiApis()
{
    return {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
}

bool OffersVirtualPorts(RtMidi::Api)
{
    return true;
}
