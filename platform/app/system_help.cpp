#include "platform/app/system_help.h"

std::string AudioApiHelp()
{
    return "  --audio-api NAME      audio API: jack, pulse or alsa (default: the first that works)\n";
}

std::string SettingsFileHelp()
{
    return "  --settings FILE       preferences file (default: ~/.config/Tubrix/settings.ini, or\n"
           "                        $XDG_CONFIG_HOME/Tubrix/settings.ini when that is set)\n";
}
