/*
 * Turns the user's MIDI input choices into open RtMidi ports, each delivering to a queue borrowed
 * from the host. Open probes the system for port names, filters them through Wanted, and registers
 * OnMidiMessage with the queue as its user data. From then on messages go from RtMidi's thread
 * into the queue, without touching this object. The queues belong to the host, so Close has to run
 * before the host is destroyed.
 */
#include "platform/app/midi_inputs.h"

#include <RtMidi.h>

#include "platform/app/library_messages.h"
#include "platform/app/midi_apis.h"
#include "platform/app/midi_queue.h"
#include "platform/app/standalone_host.h"
#include "platform/system/message_text.h"

namespace
{
void OnMidiMessage(double, std::vector<unsigned char>* message, void* userData)
{
    // The queue has a single producer, which holds because openOne acquires a separate one for
    // each port.
    auto* queue = static_cast<MidiQueue*>(userData);
    if (!queue || !message || message->empty())
        return;
    const unsigned char status = (*message)[0];
    if (status < 0x80 || status >= 0xF0)
        return; // system messages carry nothing the amp uses
    // Program change and channel pressure carry one data byte, so the second is then passed as 0.
    const unsigned char d1 = message->size() > 1 ? (*message)[1] : 0;
    const unsigned char d2 = message->size() > 2 ? (*message)[2] : 0;
    queue->Push(IMidiMsg(0, status, d1 & 0x7F, d2 & 0x7F));
}

// Entries are tried in order and the first that decides wins: {"USB", "none"} accepts "USB Keys 1"
// by prefix and refuses "Pad". An empty list accepts every port.
bool Wanted(const std::vector<std::string>& wanted, const std::string& port)
{
    if (wanted.empty())
        return true;
    for (const auto& w : wanted)
    {
        if (w == "all")
            return true;
        if (w == "none")
            return false;
        if (port == w || port.rfind(w, 0) == 0)
            return true;
    }
    return false;
}

bool WantsNone(const std::vector<std::string>& wanted)
{
    return wanted.size() == 1 && wanted[0] == "none";
}
} // namespace

// Defined here because the header only forward declares RtMidiIn, and destroying a unique_ptr to
// it needs the full type.
MidiInputs::MidiInputs() = default;

MidiInputs::~MidiInputs()
{
    Close();
}

void MidiInputs::Open(const AppSettings& settings, const std::string& audioApi, StandaloneHost& host,
                      std::vector<std::string>& notes)
{
    // Comes before the "none" check, so that reopening with "none" still closes the ports opened
    // earlier.
    Close();
    if (WantsNone(settings.midiInputs))
        return;
    const RtMidi::Api api = MidiApiFor(audioApi);
    unsigned int count = 0;
    std::vector<std::string> names;
    try
    {
        // RtMidi prints its error before it throws the same text, which the note below says once.
        WithLibraryOutputKept([&] {
            RtMidiIn probe(api, "Tubrix probe");
            count = probe.getPortCount();
            // A name's position in the list is its RtMidi port number, which openOne later passes
            // to openPort.
            for (unsigned int i = 0; i < count; ++i)
                names.push_back(probe.getPortName(i));
        });
    }
    catch (const std::exception& e)
    {
        notes.push_back(std::string("MIDI input unavailable: ") + e.what());
        return;
    }

    auto openOne = [&](int index, const std::string& name) {
        MidiQueue* queue = host.AcquireMidiQueue();
        if (!queue)
        {
            notes.push_back("Too many MIDI inputs; not opening \"" + name + "\"");
            return;
        }
        auto port = std::make_unique<Port>();
        port->queue = queue;
        try
        {
            WithLibraryOutputKept([&] {
                port->in = std::make_unique<RtMidiIn>(api, "Tubrix");
                port->in->ignoreTypes(true, true, true);
                // Set before the port opens, so that no early message lands in RtMidi's internal
                // queue, which nobody reads here.
                port->in->setCallback(&OnMidiMessage, queue);
                // A negative index asks for a virtual port; real ports count from 0.
                if (index < 0)
                    port->in->openVirtualPort(name);
                else
                    port->in->openPort(static_cast<unsigned int>(index), "Tubrix MIDI In");
            });
            // Reached only after a successful open; on an exception the unfinished Port is
            // destroyed and just a note remains.
            mOpened.push_back(name);
            mPorts.push_back(std::move(port));
        }
        catch (const std::exception& e)
        {
            notes.push_back("Could not open MIDI input \"" + name + "\": " + e.what());
        }
    };

    for (unsigned int i = 0; i < count; ++i)
    {
        const std::string& name = names[i];
        // Our own ports, and the ALSA sequencer's announcement port, are no controllers.
        if (name.find("Tubrix") != std::string::npos || name.rfind("Midi Through", 0) == 0)
            continue;
        if (Wanted(settings.midiInputs, name))
            openOne(static_cast<int>(i), name);
    }
    // Where the system has them, a port of our own that other programs can connect to.
    if (OffersVirtualPorts(api))
        openOne(-1, "Tubrix MIDI In");
    // Tell the user about each requested name that fits no port found, by the same exact or prefix
    // match as Wanted.
    for (const auto& w : settings.midiInputs)
    {
        if (w == "all" || w == "none")
            continue;
        bool matched = false;
        for (const auto& name : names)
            matched = matched || name == w || name.rfind(w, 0) == 0;
        if (!matched)
            notes.push_back("No MIDI input port \"" + MessageExcerpt(w) + "\"");
    }
}

void MidiInputs::Close()
{
    for (auto& port : mPorts)
    {
        // Caught per port, so one failure neither keeps the others open nor escapes the
        // destructor, which would end the program.
        try
        {
            if (port->in)
                port->in->closePort();
        }
        catch (...)
        {
        }
    }
    mPorts.clear();
    mOpened.clear();
}

void MidiInputs::ListPorts(std::ostream& out)
{
    for (RtMidi::Api api : ListedMidiApis())
    {
        out << "MIDI API " << RtMidi::getApiName(api) << ":\n";
        // Each API has its own try, so an unavailable one is reported and the listing goes on.
        try
        {
            RtMidiIn probe(api, "Tubrix probe");
            const unsigned int count = probe.getPortCount();
            if (count == 0)
                out << "  (no input ports)\n";
            for (unsigned int i = 0; i < count; ++i)
                out << "  \"" << probe.getPortName(i) << "\"\n";
        }
        catch (const std::exception& e)
        {
            out << "  (unavailable: " << e.what() << ")\n";
        }
    }
}
