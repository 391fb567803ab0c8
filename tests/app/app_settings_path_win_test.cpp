// Where the program keeps its preferences on Windows: the per-user local application-data folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/app/app_settings.h"

TEST(SettingsIniPath, LiesInTheLocalApplicationDataFolder)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)));
    char utf8[4 * MAX_PATH] = {};
    ASSERT_GT(WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof utf8, nullptr, nullptr), 0);
    EXPECT_EQ(DefaultSettingsIniPath(), std::string(utf8) + "/Tubrix/settings.ini");
}
