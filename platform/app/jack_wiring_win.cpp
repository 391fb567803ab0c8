#include "platform/app/jack_wiring.h"

// The Windows build has no JACK API: nothing to wire.
std::set<std::string> JackPortNames()
{
    return {};
}

bool ConnectJackPorts(const JackWiringRequest&, std::vector<std::string>&, std::string& message)
{
    message = "JACK is not part of this build";
    return false;
}
