// Where the program keeps its preferences on Linux: the XDG config folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/app/app_settings.h"
#include "platform/app/command_line.h"

TEST(SettingsIniPath, FollowsXdgConfigHome)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because the setenv calls below may replace the storage that getenv's
    // pointer refers to.
    const std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(DefaultSettingsIniPath(), "/tmp/cfg/Tubrix/settings.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1); // not absolute: ignored, as XDG says
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultSettingsIniPath(), "/home/player/.config/Tubrix/settings.ini");
    // The pointer is only compared with null here, which tells a variable that was unset from one
    // that was set but empty; the copied string alone could not.
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsIniPath, TheHelpNamesThisSystemsFileAndApis)
{
    const std::string help = CommandLineHelp();
    EXPECT_NE(help.find("~/.config/Tubrix/settings.ini"), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_CONFIG_HOME/Tubrix/settings.ini"), std::string::npos) << help;
    EXPECT_NE(help.find("jack, pulse or alsa"), std::string::npos) << help;
    // These belong to the Windows help. The last entry is a single backslash, so one Windows-style
    // path anywhere in the text fails the test.
    for (const char* other : {"LOCALAPPDATA", "wasapi", "DirectSound", "\\"})
        EXPECT_EQ(help.find(other), std::string::npos) << other;
}
