#pragma once
// Which of RtMidi's system interfaces the program uses: per system (midi_apis.cpp on Linux,
// midi_apis_win.cpp on Windows).

#include <RtMidi.h>

#include <string>
#include <vector>

// The MIDI interface that goes with the audio API in use (its RtAudio name).
RtMidi::Api MidiApiFor(const std::string& audioApi);

// Every MIDI interface --list-devices shows.
std::vector<RtMidi::Api> ListedMidiApis();

// Whether the interface lets a program offer a port of its own for others to connect to (Windows'
// multimedia MIDI does not).
bool OffersVirtualPorts(RtMidi::Api api);
