/*
 * Supplies fixed --help text, indented so that descriptions share one column.
 */
#include "platform/app/system_help.h"

std::string AudioApiHelp()
{
    return "  --audio-api NAME      audio API: jack, pulse or alsa (default: the first that works)\n";
}

std::string BufferLatencyHelp()
{
    // A block lasts 256 / 48000 s, about 5.33 ms: jack's two give 10.7 ms, pulse's three plus one
    // 21.3 ms.
    return "                        input to output at 256 frames, 48000 Hz: jack about 11 ms (two blocks),\n"
           "                        pulse about 21 ms (a three-block server buffer and the block captured),\n"
           "                        alsa about 48 ms (eight periods); plus the server's and hardware's own\n";
}

std::string SettingsFileHelp()
{
    return "  --settings FILE       preferences file (default: ~/.config/Tubrix/settings.ini, or\n"
           "                        $XDG_CONFIG_HOME/Tubrix/settings.ini when that is set)\n";
}
