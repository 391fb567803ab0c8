#pragma once

#include <string>
#include <vector>

#include "platform/app/app_settings.h"

// What the stand-alone program was asked to do. Options that set a preference are applied over the
// settings file; the others are flags of this run only.
struct CommandLine
{
    bool help = false;
    bool listDevices = false;
    bool noIo = false;
    bool saveSettings = false;   // --save-settings: write the effective preferences back to settings.ini
    bool noWindow = false;       // --no-window: play without opening the editor window
    bool verbose = false;        // --verbose: the audio and MIDI libraries' own messages as they come
    std::string screenshotPath;  // --screenshot FILE
    // What --screenshot shows: the page ("play" or "edit"; empty keeps the design's), the theme ("light" or
    // "dark"; empty keeps the preferences'), the size in pixels (0 keeps the editor's own).
    std::string screenshotPage;
    std::string screenshotTheme;
    int screenshotWidth = 0, screenshotHeight = 0;
    std::string settingsPath;    // --settings FILE (defaults to the per-user settings.ini)
    double runSeconds = 0.0;     // --seconds N: stop by itself after N seconds (0 runs until a signal)

    // Preference overrides; only those given are applied.
    bool hasAudioApi = false, hasInput = false, hasOutput = false, hasInputChannel = false;
    bool hasRate = false, hasBuffer = false, hasMidiIn = false;
    AppSettings overrides;
};

// Parses argv[1..]. False with a message for an unknown option, a missing or malformed value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& message);

// Writes the given overrides into `settings`.
void ApplyOverrides(const CommandLine& cl, AppSettings& settings);

// The --help text.
std::string CommandLineHelp();
