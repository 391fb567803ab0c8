#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The stand-alone program's audio and MIDI preferences, kept in settings.ini in the per-user config folder
// and overridden by the command line.
struct AppSettings
{
    std::string audioApi;       // RtAudio's short API name ("jack", "pulse", "alsa"); empty picks the first that works
    std::string inputDevice;    // device name; empty is the API's default input
    std::string outputDevice;   // device name; empty is the API's default output
    int inputChannel = 1;       // 1-based channel of the input device that feeds the amp
    int sampleRate = 48000;
    int bufferSize = 256;       // frames per block
    std::vector<std::string> midiInputs; // port names (a prefix is enough); "all" opens every port, "none" none
};

// "$XDG_CONFIG_HOME/Tubrix/settings.ini", else "$HOME/.config/Tubrix/settings.ini"; empty when neither is set.
// On Windows "<local application data>\Tubrix\settings.ini". Written with the system's own separators.
std::string DefaultSettingsIniPath();

// The largest settings.ini that is read.
inline constexpr std::size_t kMaxSettingsIniBytes = 64 * 1024;

// The most bad lines of one file that are named one by one; one more note counts the rest.
inline constexpr int kMaxSettingsIniProblemsNamed = 10;

// Reads the file into `settings`, leaving keys it does not hold alone. Whatever the file holds, the program
// can start: each problem is one line in `notes` (which starts empty) and the rest of the file still
// counts. A missing file is reported through `missing` and is no problem. A file that cannot be read,
// something that is not a regular file (a FIFO, a device, a folder) or a file larger than
// kMaxSettingsIniBytes is not read at all: one note, `settings` unchanged. A line that is not "key = value"
// or holds a malformed value is named once and skipped; the lines around it still apply. A UTF-8 or
// UTF-16 file with a byte-order mark (as Windows' Notepad saves them) is read as text. The file itself is
// never changed here.
void LoadSettingsIni(const std::string& path, AppSettings& settings, bool& missing, std::vector<std::string>& notes);

// Writes the whole file through a temporary file renamed over it (creating the folder).
bool SaveSettingsIni(const std::string& path, const AppSettings& settings, std::string& message);

// Checks one value, shared by the file and the command line. False with a message naming the value.
bool ParseSampleRate(const std::string& text, int& rate, std::string& message);
bool ParseBufferSize(const std::string& text, int& frames, std::string& message);
bool ParseInputChannel(const std::string& text, int& channel, std::string& message);
std::vector<std::string> SplitMidiInputList(const std::string& text);
