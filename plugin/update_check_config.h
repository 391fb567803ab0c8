#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Where and how the update check asks for the latest version: one process-wide configuration,
// set before the first Tubrix is built (the worker takes its copy when it starts).
struct UpdateCheckConfig
{
    bool enabled;
    std::string host;
    std::uint16_t port = 443;
    std::string path = "/downloads/latest_version.json";
    std::string caFile; // empty: the system's trust store
    std::string webAddress; // named in the notice
    std::chrono::milliseconds connectTimeout{6000}; // name resolution 3000 ms, then connect 3000 ms
    std::chrono::milliseconds stallTimeout{5000};   // send and receive time-outs
    std::chrono::milliseconds deadline{20000};      // the whole request

    // The build's defaults.
    UpdateCheckConfig();
};

UpdateCheckConfig GetUpdateCheckConfig();
void SetUpdateCheckConfig(const UpdateCheckConfig& config);
