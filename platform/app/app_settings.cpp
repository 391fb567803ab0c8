/*
 * Turns the text of settings.ini into an AppSettings and back, and checks the single values a user
 * may type. LoadSettingsIni walks the text line by line, hands numeric values to the three Parse
 * functions and gathers problems as notes instead of failing. Those functions write their result
 * only on success, so a bad value leaves the earlier setting in place. SaveSettingsIni builds the
 * complete text in memory before it touches the disk. The section and key names appear in both the
 * reader and the writer and have to stay the same in the two.
 */
#include "platform/app/app_settings.h"
#include "platform/folders/create_folders.h"
#include "platform/folders/user_data_folder.h"
#include "platform/system/file_replace.h"
#include "platform/system/file_text.h"
#include "platform/system/message_text.h"
#include "platform/system/regular_file.h"
#include "platform/system/utf8_path.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace
{
// Strips blanks, tabs and line ends from both ends: "  a b\r" has first 2 and last 4, so substr(2,
// 3) gives "a b". Removing '\r' also lets lines of a CRLF file match, since getline cuts at '\n'
// alone.
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to keep; substr with npos would throw.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Whole decimal number in [lo, hi]; rejects trailing text, signs other than '-', and overflow.
bool ParseBoundedInt(const std::string& text, long lo, long hi, long& out)
{
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // "48000" ends at the terminator and passes; "48k" stops at 'k' and is refused, though strtol
    // returned 48.
    if (errno != 0 || end == t.c_str() || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

std::string JoinList(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
    {
        if (!out.empty())
            out += ", ";
        out += item;
    }
    return out;
}
} // namespace

std::string DefaultSettingsIniPath()
{
    const std::string config = UserConfigFolder();
    // Without a config folder the result stays empty instead of becoming a relative path;
    // LoadSettingsIni takes that as a missing file and SaveSettingsIni refuses it.
    return config.empty() ? std::string() : Utf8FromPath(PathFromUtf8(config) / "Tubrix" / "settings.ini");
}

bool ParseSampleRate(const std::string& text, int& rate, std::string& message)
{
    long v = 0;
    if (!ParseBoundedInt(text, 8000, 384000, v))
    {
        message = "Invalid sample rate \"" + MessageExcerpt(text) + "\": expected a whole number of Hz from 8000 to 384000.";
        return false;
    }
    // The bounds above fit an int, so the cast loses nothing.
    rate = static_cast<int>(v);
    return true;
}

bool ParseBufferSize(const std::string& text, int& frames, std::string& message)
{
    long v = 0;
    if (!ParseBoundedInt(text, 16, 8192, v))
    {
        message = "Invalid buffer size \"" + MessageExcerpt(text) + "\": expected a whole number of frames from 16 to 8192.";
        return false;
    }
    frames = static_cast<int>(v);
    return true;
}

bool ParseInputChannel(const std::string& text, int& channel, std::string& message)
{
    long v = 0;
    // The lower bound of 1 matters to AudioDevice::OpenOn, which subtracts 1 to get an unsigned
    // channel offset.
    if (!ParseBoundedInt(text, 1, 256, v))
    {
        message = "Invalid input channel \"" + MessageExcerpt(text) + "\": expected a channel number from 1 to 256.";
        return false;
    }
    channel = static_cast<int>(v);
    return true;
}

// Empty items are dropped, so "a, ,b," gives "a" and "b", and blank text gives an empty list.
std::vector<std::string> SplitMidiInputList(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ','))
    {
        item = Trim(item);
        if (!item.empty())
            out.push_back(item);
    }
    return out;
}

void LoadSettingsIni(const std::string& path, AppSettings& settings, bool& missing, std::vector<std::string>& notes)
{
    missing = false;
    notes.clear();
    std::string bytes;
    // An empty path counts as missing without a look at the disk. All outcomes but Read return
    // before `settings` is touched.
    switch (path.empty() ? RegularFileRead::Missing : ReadRegularFile(path, kMaxSettingsIniBytes, bytes))
    {
    case RegularFileRead::Read:
        break;
    case RegularFileRead::Missing:
        missing = true;
        return;
    case RegularFileRead::Unreadable:
        notes.push_back("Could not read " + path + "; using the defaults.");
        return;
    case RegularFileRead::NotAFile:
        notes.push_back(path + " is not a regular file; using the defaults.");
        return;
    case RegularFileRead::TooLarge:
        notes.push_back(path + " is larger than " + std::to_string(kMaxSettingsIniBytes / 1024) +
                        " KB; using the defaults.");
        return;
    }
    std::istringstream in(Utf8TextFromFileBytes(bytes));
    std::string line, section;
    int lineNo = 0;
    int badLines = 0;
    // A bad line costs only itself: the program starts with everything else the file says.
    const auto skip = [&](const std::string& why) {
        // Counts each bad line but names the first ten: with 12 bad lines, ten notes name a line
        // and the closing note says 2 more.
        if (++badLines <= kMaxSettingsIniProblemsNamed)
            notes.push_back(path + " line " + std::to_string(lineNo) + " ignored: " + why);
    };
    while (std::getline(in, line))
    {
        // Counted before blank lines and comments are passed over, so that the number in a note
        // matches the file.
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']')
        {
            // "[audio]" has 7 characters, so substr(1, 5) is taken. Until the first header the
            // section is empty and no key matches.
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // The first '=' splits the line, so a device name may hold one: "output = A=B" gives the
        // value "A=B".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
        {
            skip("expected key = value.");
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        // Filled by a Parse function when it refuses the value; `ok` stays true for the text keys,
        // which are stored unchecked. When a key is repeated, the last accepted value wins.
        std::string why;
        bool ok = true;
        if (section == "audio" && key == "api")
            settings.audioApi = value;
        else if (section == "audio" && key == "input")
            settings.inputDevice = value;
        else if (section == "audio" && key == "output")
            settings.outputDevice = value;
        else if (section == "audio" && key == "input_channel")
            ok = ParseInputChannel(value, settings.inputChannel, why);
        else if (section == "audio" && key == "rate")
            ok = ParseSampleRate(value, settings.sampleRate, why);
        else if (section == "audio" && key == "buffer")
            ok = ParseBufferSize(value, settings.bufferSize, why);
        else if (section == "midi" && key == "inputs")
            settings.midiInputs = SplitMidiInputList(value);
        // Unknown keys are kept for later versions' sake and ignored here.
        if (!ok)
            skip(why);
    }
    if (badLines > kMaxSettingsIniProblemsNamed)
        notes.push_back(path + ": " + std::to_string(badLines - kMaxSettingsIniProblemsNamed) +
                        " more bad lines ignored.");
}

bool SaveSettingsIni(const std::string& path, const AppSettings& settings, std::string& message)
{
    if (path.empty())
    {
        message = "No settings folder (neither XDG_CONFIG_HOME nor HOME is set).";
        return false;
    }
    std::ostringstream out;
    out << "# Tubrix stand-alone audio and MIDI preferences\n"
        << "[audio]\n"
        << "api = " << settings.audioApi << "\n"
        << "input = " << settings.inputDevice << "\n"
        << "output = " << settings.outputDevice << "\n"
        << "input_channel = " << settings.inputChannel << "\n"
        << "rate = " << settings.sampleRate << "\n"
        << "buffer = " << settings.bufferSize << "\n"
        << "[midi]\n"
        << "inputs = " << JoinList(settings.midiInputs) << "\n";
    // Through the UTF-8 helpers: a narrow path would read a non-ASCII folder name in the ANSI code page.
    std::string folder;
    // Path conversion can throw; the caller gets false and a message instead of an exception.
    try
    {
        folder = Utf8FromPath(PathFromUtf8(path).parent_path());
    }
    catch (...)
    {
        message = "Could not write " + path + ".";
        return false;
    }
    // A bare file name has no parent folder, so there is nothing to create.
    if (!folder.empty() && !CreateFolders(folder))
    {
        message = "Could not create the folder " + folder + ".";
        return false;
    }
    if (AtomicReplaceFile(path, out.str()) != FileReplaceResult::Replaced)
    {
        message = "Could not write " + path + ".";
        return false;
    }
    return true;
}
