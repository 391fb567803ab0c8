#pragma once

#include <cstdint>
#include <string>

// Build settings for the maker's update service. The maker has not published a host, so the
// defaults are reserved ".example" names that never lead to anybody's server; a packager sets the
// real ones at configure time (TUBRIX_UPDATE_HOST, TUBRIX_MAKER_WEB_ADDRESS).

// Host name of the maker's web host that serves the latest-version document.
const char* BuiltInUpdateHost();

// Web address named in the update notice as the place to download from.
const char* BuiltInMakerWebAddress();

// Whether a process starts with the update check enabled: always, in every build.
bool UpdateCheckEnabledByDefault();

// Names under the top-level domains kept for documentation and tests (".example", ".invalid",
// ".test") are never anybody's server: asking a resolver for them would only leak a query.
bool IsReservedHostName(const std::string& host);

// A test rig's stand-in for the maker's host, taken from the environment: TUBRIX_UPDATE_TEST_PORT
// (a port on 127.0.0.1) and TUBRIX_UPDATE_TEST_CA (the CA file that rig's server certificate comes
// from). Only the loopback address can be named this way, and the certificate is checked as always,
// so the setting can point a shipped program at a local test server and nowhere else.
struct LoopbackUpdateEndpoint
{
    std::uint16_t port = 0;
    std::string caFile;
};
bool LoopbackUpdateEndpointFromEnvironment(LoopbackUpdateEndpoint& out);
