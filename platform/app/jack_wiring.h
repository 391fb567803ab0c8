#pragma once

#include <set>
#include <string>
#include <vector>

// The program wires its JACK ports itself (RtAudio is told not to): RtAudio finds the input device by its
// place in a list that the program's own freshly made output ports have just joined, which under
// PipeWire's JACK connected the program's input to its own output.

// The audio ports that exist now (empty where JACK is not built in or no server runs). Taken before the
// stream opens, so that the ports that appear with it are known to be the program's own.
std::set<std::string> JackPortNames();

struct JackWiringRequest
{
    std::set<std::string> portsBefore; // JackPortNames() before the stream opened
    std::string outputClient;          // the output device's name (a JACK client); the physical ports when
    bool outputIsDefault = true;       //   the user named none
    std::string inputClient;
    bool inputIsDefault = true;
    bool hasInput = false;
    unsigned int inputChannel = 1; // from 1
    unsigned int outputs = 2;
};

// Connects the program's new ports as asked; never one of its own ports to another. `connections` gets
// "from -> to" for each connection made. False with a message when nothing could be connected.
bool ConnectJackPorts(const JackWiringRequest& request, std::vector<std::string>& connections, std::string& message);
