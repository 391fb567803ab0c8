#pragma once

#include <string>

// What an HTTPS request of ours may carry, on every system.

// Host names and IPv4 literals only: nothing that could change what the URL means.
bool IsPlainHost(const std::string& host);

// An absolute path of printable ASCII without spaces, fragments or backslashes.
bool IsPlainPath(const std::string& path);
