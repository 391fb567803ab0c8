/*
 * Connects the program's JACK ports to the chosen devices through a short-lived client. Each
 * public call opens its own JackLink and closes it on return; the connections stay, since they
 * belong to the ports and not to the client that made them. JackPortNames gives the snapshot taken
 * before the stream opens, and ConnectJackPorts treats the ports that are not in it as the
 * program's own.
 */
#include "platform/app/jack_wiring.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// A client of its own for looking and wiring, never one that starts a server.
struct JackLink
{
    // Stays null when no server could be reached; both users test it before any other JACK call.
    jack_client_t* client = nullptr;
    JackLink()
    {
        jack_status_t status;
        client = jack_client_open("Tubrix-wiring", static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                  &status);
        // The exact name fails when another client already holds it; this second try lets JACK
        // choose a variation.
        if (!client)
            client = jack_client_open("Tubrix-wiring", JackNoStartServer, &status);
    }
    ~JackLink()
    {
        if (client)
            jack_client_close(client);
    }
    JackLink(const JackLink&) = delete;
    JackLink& operator=(const JackLink&) = delete;
};

std::vector<std::string> Ports(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    // JACK returns null, not an empty array, when no port matches.
    if (!ports)
        return names;
    for (const char** p = ports; *p; ++p)
        names.emplace_back(*p);
    jack_free(ports);
    return names;
}

std::string ClientOf(const std::string& port)
{
    // "system:playback_1" gives "system"; a name without a colon comes back whole.
    return port.substr(0, port.find(':'));
}

// The ports of `client` (or the physical ones when `physical`) with `flags`, none of them ours.
std::vector<std::string> Candidates(jack_client_t* link, const std::set<std::string>& ours, const std::string& client,
                                    bool physical, unsigned long flags)
{
    std::vector<std::string> found;
    if (physical)
        for (const auto& p : Ports(link, flags | JackPortIsPhysical))
            if (!ours.count(p))
                found.push_back(p);
    // Also the fallback when physical ports were wanted but none was found: the client's name then
    // decides.
    if (found.empty())
        for (const auto& p : Ports(link, flags))
            if (!ours.count(p) && ClientOf(p) == client)
                found.push_back(p);
    return found;
}
} // namespace

std::set<std::string> JackPortNames()
{
    JackLink link;
    std::set<std::string> names;
    if (!link.client)
        return names;
    for (const auto& p : Ports(link.client, 0))
        names.insert(p);
    return names;
}

bool ConnectJackPorts(const JackWiringRequest& request, std::vector<std::string>& connections, std::string& message)
{
    JackLink link;
    if (!link.client)
    {
        message = "could not reach the JACK server to connect the ports";
        return false;
    }
    std::set<std::string> ours;
    std::vector<std::string> ourOutputs, ourInputs;
    for (const auto& p : Ports(link.client, 0))
        if (!request.portsBefore.count(p) && ClientOf(p) != "Tubrix-wiring")
            ours.insert(p);
    for (const auto& p : Ports(link.client, JackPortIsOutput))
        if (ours.count(p))
            ourOutputs.push_back(p);
    for (const auto& p : Ports(link.client, JackPortIsInput))
        if (ours.count(p))
            ourInputs.push_back(p);

    auto connect = [&](const std::string& from, const std::string& to) {
        const int rc = jack_connect(link.client, from.c_str(), to.c_str());
        // EEXIST means the two ports are already connected, which is as good as a new connection.
        // Other failures are skipped and matter only if nothing gets connected.
        if (rc == 0 || rc == EEXIST)
            connections.push_back(from + " -> " + to);
    };

    const auto playback = Candidates(link.client, ours, request.outputClient, request.outputIsDefault, JackPortIsInput);
    // Has to precede the loop: with no port, size() - 1 would wrap around and index past the end.
    if (playback.empty())
    {
        message = "no playback ports on \"" + request.outputClient + "\"";
        return false;
    }
    // A mono device gets both channels.
    for (std::size_t i = 0; i < ourOutputs.size() && i < request.outputs; ++i)
        connect(ourOutputs[i], playback[std::min(i, playback.size() - 1)]);

    if (request.hasInput && !ourInputs.empty())
    {
        const auto capture = Candidates(link.client, ours, request.inputClient, request.inputIsDefault, JackPortIsOutput);
        // Channel 1 is index 0. Channel 0 would wrap to a huge index, which the next test refuses.
        const std::size_t index = request.inputChannel - 1;
        if (index >= capture.size())
        {
            message = "no capture port " + std::to_string(request.inputChannel) + " on " +
                      (request.inputIsDefault ? std::string("the physical inputs") : "\"" + request.inputClient + "\"");
            return false;
        }
        connect(capture[index], ourInputs[0]);
    }
    // The list is only appended to, so this test relies on the caller passing it in empty.
    if (connections.empty())
    {
        message = "no connection could be made";
        return false;
    }
    return true;
}
