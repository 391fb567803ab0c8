/*
 * Supplies fixed --help text naming the Windows audio APIs and paths.
 */
#include "platform/app/system_help.h"

std::string AudioApiHelp()
{
    return "  --audio-api NAME      audio API: wasapi (WASAPI) or ds (DirectSound)\n"
           "                        (default: the first that works)\n";
}

std::string SettingsFileHelp()
{
    // The variable is printed by name, not expanded, and each doubled backslash shows as one.
    return "  --settings FILE       preferences file (default: %LOCALAPPDATA%\\Tubrix\\settings.ini)\n";
}

std::string AudioLatencyHelp()
{
    return "                        input to output at 256 frames, 48000 Hz: about 11 ms (two blocks),\n"
           "                        plus the driver's and hardware's own\n";
}
