#pragma once

#include <string>

// Build settings for the maker's update service. The maker has not published a host, so the
// defaults are reserved ".example" names that never lead to anybody's server.

// Host name of the maker's web host that serves the latest-version document.
const char* BuiltInUpdateHost();

// Web address named in the update notice as the place to download from.
const char* BuiltInMakerWebAddress();

// Whether a process starts with the update check enabled. Builds that include the tests start
// with it disabled, so no test process ever resolves a host it did not set up itself.
bool UpdateCheckEnabledByDefault();
