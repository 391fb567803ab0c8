#pragma once
// The lines of the --help text that differ between systems: per system (system_help.cpp on Linux,
// system_help_win.cpp on Windows). Each returns whole lines, each ending in a line feed.

#include <string>

// The --audio-api option: the names of the audio APIs this system's build has.
std::string AudioApiHelp();

// The --buffer option's note on the input-to-output latency each of this system's audio APIs gives.
std::string BufferLatencyHelp();

// The --settings option: where the preferences file lies by default.
std::string SettingsFileHelp();
