#include "platform/app/system_help.h"

std::string AudioApiHelp()
{
    return "  --audio-api NAME      audio API: wasapi (WASAPI) or ds (DirectSound)\n"
           "                        (default: the first that works)\n";
}

std::string SettingsFileHelp()
{
    return "  --settings FILE       preferences file (default: %LOCALAPPDATA%\\Tubrix\\settings.ini)\n";
}

std::string AudioLatencyHelp()
{
    return "                        input to output: a few blocks, plus the system's and the device's own\n"
           "                        buffering\n";
}
