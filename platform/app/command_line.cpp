/*
 * Turns the argument list into a CommandLine and lays the preferences it names over the loaded
 * settings. ParseCommandLine walks the list once; its two local helpers, takeValue and noValue,
 * settle for every option whether a value belongs to it and where that value comes from. A
 * preference is stored in `overrides` together with a flag saying it was given, and ApplyOverrides
 * later copies just the flagged ones. The first bad argument ends the parse with a message.
 */
#include "platform/app/command_line.h"

#include "platform/app/system_help.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// "WxH" with whole pixel counts; the off-screen target holds at most 8192 pixels a side.
bool ParseScreenshotSize(const std::string& text, int& width, int& height, std::string& message)
{
    // The first "x" splits the text: "1392x783" gives "1392" and "783". A second "x" lands in the
    // right half and is refused there as a non-digit.
    const auto x = text.find('x');
    auto number = [](const std::string& digits, int& out) {
        // The digit test refuses the signs and blanks that atoi would accept, and the limit of
        // five digits keeps the value at 99999 or less, so atoi cannot overflow.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::atoi(digits.c_str());
        // The number is stored before its range is checked, so a refused size may still have
        // changed `width` or `height`.
        return out >= 100 && out <= 8192;
    };
    // The npos test has to come first: without an "x", both substr calls would return the whole
    // text, and "800" would pass as 800x800.
    if (x == std::string::npos || !number(text.substr(0, x), width) || !number(text.substr(x + 1), height))
    {
        message = "Invalid --size \"" + text + "\": expected WIDTHxHEIGHT, each 100 to 8192 pixels.";
        return false;
    }
    return true;
}
} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& message)
{
    // Filled in place of `out`, which is assigned only after the last argument was accepted; on
    // failure the caller's object keeps its former contents.
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // A copy, because the split below cuts the value off; args[i] keeps the full text for the
        // unknown-option message.
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Both "--rate 48000" and "--rate=48000".
        if (arg.rfind("--", 0) == 0)
        {
            // Only the first "=" splits, so "--output=a=b" yields the value "a=b". "--input="
            // yields an empty value that still counts as given, which is why a separate flag
            // records it.
            const auto eq = arg.find('=');
            if (eq != std::string::npos)
            {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        // Without an inline value this takes the next argument, even one that begins with dashes,
        // and advances the loop's own `i` so that the value is not then read as an option.
        auto takeValue = [&](std::string& into) {
            if (hasInlineValue)
            {
                into = value;
                return true;
            }
            if (i + 1 >= args.size())
            {
                message = "Option " + arg + " needs a value (see --help).";
                return false;
            }
            into = args[++i];
            return true;
        };
        // Makes "--verbose=no" an error; otherwise the value would be dropped and the switch
        // turned on.
        auto noValue = [&]() {
            if (hasInlineValue)
            {
                message = "Option " + arg + " takes no value.";
                return false;
            }
            return true;
        };

        // Holds values that still need converting or checking; plain text options are written
        // straight into their field.
        std::string v;
        if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on after --help, so a bad argument later in the list still makes the
            // whole call fail.
            if (!noValue())
                return false;
            cl.help = true;
        }
        else if (arg == "--list-devices")
        {
            if (!noValue())
                return false;
            cl.listDevices = true;
        }
        else if (arg == "--no-io")
        {
            if (!noValue())
                return false;
            cl.noIo = true;
        }
        else if (arg == "--no-window")
        {
            if (!noValue())
                return false;
            cl.noWindow = true;
        }
        else if (arg == "--verbose")
        {
            if (!noValue())
                return false;
            cl.verbose = true;
        }
        else if (arg == "--save-settings")
        {
            if (!noValue())
                return false;
            cl.saveSettings = true;
        }
        else if (arg == "--screenshot")
        {
            if (!takeValue(cl.screenshotPath))
                return false;
            // "--screenshot=" gets past takeValue with an empty text, which could not be told
            // apart from the option not being given.
            if (cl.screenshotPath.empty())
            {
                message = "Option --screenshot needs a file name.";
                return false;
            }
        }
        else if (arg == "--page")
        {
            if (!takeValue(cl.screenshotPage))
                return false;
            if (cl.screenshotPage != "play" && cl.screenshotPage != "edit")
            {
                message = "Invalid --page \"" + cl.screenshotPage + "\": expected play or edit.";
                return false;
            }
        }
        else if (arg == "--theme")
        {
            if (!takeValue(cl.screenshotTheme))
                return false;
            if (cl.screenshotTheme != "light" && cl.screenshotTheme != "dark")
            {
                message = "Invalid --theme \"" + cl.screenshotTheme + "\": expected light or dark.";
                return false;
            }
        }
        else if (arg == "--size")
        {
            if (!takeValue(v) || !ParseScreenshotSize(v, cl.screenshotWidth, cl.screenshotHeight, message))
                return false;
        }
        else if (arg == "--settings")
        {
            if (!takeValue(cl.settingsPath))
                return false;
        }
        else if (arg == "--seconds")
        {
            if (!takeValue(v))
                return false;
            // strtod reports an out-of-range number through errno but never clears it, so a value
            // left by an earlier call would look like a failure here.
            errno = 0;
            char* end = nullptr;
            const double s = std::strtod(v.c_str(), &end);
            // The test on `end` refuses trailing text such as "10s", and isfinite refuses "inf"
            // and "nan", which strtod accepts. Zero is refused because runSeconds uses it for no
            // time limit.
            if (v.empty() || errno != 0 || *end != '\0' || !std::isfinite(s) || s <= 0.0)
            {
                message = "Invalid --seconds \"" + v + "\": expected a positive number of seconds.";
                return false;
            }
            cl.runSeconds = s;
        }
        else if (arg == "--audio-api")
        {
            if (!takeValue(cl.overrides.audioApi))
                return false;
            // Set only once the value was accepted. The flag, not the text, marks the option as
            // given, so an empty name can also replace the one in the settings.
            cl.hasAudioApi = true;
        }
        else if (arg == "--input")
        {
            if (!takeValue(cl.overrides.inputDevice))
                return false;
            cl.hasInput = true;
        }
        else if (arg == "--output")
        {
            if (!takeValue(cl.overrides.outputDevice))
                return false;
            cl.hasOutput = true;
        }
        else if (arg == "--input-channel")
        {
            if (!takeValue(v) || !ParseInputChannel(v, cl.overrides.inputChannel, message))
                return false;
            cl.hasInputChannel = true;
        }
        else if (arg == "--rate")
        {
            if (!takeValue(v) || !ParseSampleRate(v, cl.overrides.sampleRate, message))
                return false;
            cl.hasRate = true;
        }
        else if (arg == "--buffer")
        {
            if (!takeValue(v) || !ParseBufferSize(v, cl.overrides.bufferSize, message))
                return false;
            cl.hasBuffer = true;
        }
        else if (arg == "--midi-in")
        {
            if (!takeValue(v))
                return false;
            cl.overrides.midiInputs = SplitMidiInputList(v);
            cl.hasMidiIn = true;
        }
        else
        {
            message = "Unknown option \"" + args[i] + "\" (see --help).";
            return false;
        }
    }
    // When an option is repeated, the later value has replaced the earlier one by now.
    out = cl;
    return true;
}

void ApplyOverrides(const CommandLine& cl, AppSettings& settings)
{
    // Without these flags, the untouched fields of `overrides` would overwrite the loaded settings
    // with AppSettings' defaults. A new preference option needs its flag set in the parser and
    // tested here.
    if (cl.hasAudioApi)
        settings.audioApi = cl.overrides.audioApi;
    if (cl.hasInput)
        settings.inputDevice = cl.overrides.inputDevice;
    if (cl.hasOutput)
        settings.outputDevice = cl.overrides.outputDevice;
    if (cl.hasInputChannel)
        settings.inputChannel = cl.overrides.inputChannel;
    if (cl.hasRate)
        settings.sampleRate = cl.overrides.sampleRate;
    if (cl.hasBuffer)
        settings.bufferSize = cl.overrides.bufferSize;
    if (cl.hasMidiIn)
        settings.midiInputs = cl.overrides.midiInputs;
}

std::string CommandLineHelp()
{
    // The defaults quoted here are plain text and do not follow AppSettings; change both together.
    // The spliced-in helper texts must end with a newline, since the next option's line follows
    // them directly.
    return "Usage: Tubrix-app [options]\n"
           "Plays the Tubrix amplifier through the computer's audio device, with MIDI control.\n"
           "\n"
           "  --list-devices        list the audio APIs, devices and MIDI input ports, then exit\n"
           + AudioApiHelp() +
           "  --input NAME          input device (default: the API's default input)\n"
           "  --output NAME         output device (default: the API's default output)\n"
           "  --input-channel N     input channel that feeds the amp, from 1 (default 1)\n"
           "  --rate HZ             sample rate (default 48000)\n"
           "  --buffer FRAMES       frames per block (default 256)\n"
           + BufferLatencyHelp() +
           "  --verbose             show the audio and MIDI libraries' own messages\n"
           "  --midi-in LIST        MIDI input ports to open: comma-separated names or prefixes,\n"
           "                        \"all\" (the default) or \"none\"\n"
           "  --no-io               open no device: a clock drives the amp with silence\n"
           "  --screenshot FILE     render the editor window to a PNG file and exit\n"
           "  --page play|edit      the page the screenshot shows (default: the design's)\n"
           "  --theme light|dark    the theme of the screenshot (default: the preferences')\n"
           "  --size WxH            the screenshot's size in pixels (default 1392x783)\n"
           "  --no-window           play without opening the editor window\n"
           + SettingsFileHelp() +
           "  --save-settings       store the effective preferences in the preferences file\n"
           "  --seconds N           stop by itself after N seconds\n"
           "  --help                show this text\n";
}
