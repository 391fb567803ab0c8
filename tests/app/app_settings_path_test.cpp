// Where the program keeps its preferences on Linux: the XDG config folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/app/app_settings.h"

TEST(SettingsIniPath, FollowsXdgConfigHome)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(DefaultSettingsIniPath(), "/tmp/cfg/Tubrix/settings.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1); // not absolute: ignored, as XDG says
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultSettingsIniPath(), "/home/player/.config/Tubrix/settings.ini");
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
