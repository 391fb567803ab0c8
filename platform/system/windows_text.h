#pragma once

// UTF-8 <-> UTF-16 at the edge of every Windows call (never through the ANSI code page). Windows build only.

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD; an empty result for empty input.
std::wstring WideFromUtf8(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
