// Where the program keeps its preferences on Windows: the per-user local application-data folder, also
// when the user's name is not ASCII.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/app_settings.h"
#include "platform/app/command_line.h"

namespace
{
std::string Utf8(const wchar_t* wide)
{
    char utf8[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}
} // namespace

TEST(SettingsIniPath, LiesInTheLocalApplicationDataFolder)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)));
    EXPECT_EQ(DefaultSettingsIniPath(), Utf8(folder) + "\\Tubrix\\settings.ini") << "Windows' own separators";
}

// A profile folder such as C:\Users\Jürgen Ødegård: the folders are created with their own names (not the
// UTF-8 bytes read in the ANSI code page) and the file is written and read back.
TEST(SettingsIniPath, ANonAsciiProfileFolderIsCreatedAndWritten)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring profile = std::wstring(temp) + L"tubrix-J\u00FCrgen \u00D8deg\u00E5rd-" +
                                 std::to_wstring(GetCurrentProcessId());
    std::filesystem::remove_all(profile);
    const std::wstring file = profile + L"\\AppData\\Local\\Tubrix\\settings.ini";
    const std::string path = Utf8(file.c_str());

    AppSettings s;
    s.inputDevice = "Eingang \xC3\xBC";
    std::string message;
    ASSERT_TRUE(SaveSettingsIni(path, s, message)) << message;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the file lies under the profile's own name";
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    AppSettings r;
    bool missing = true;
    std::vector<std::string> notes;
    LoadSettingsIni(path, r, missing, notes);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_EQ(r.inputDevice, "Eingang \xC3\xBC");

    // Nothing was made under a misspelled name beside it.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(temp)))
        if (entry.path().filename().wstring().rfind(L"tubrix-J", 0) == 0)
            ++entries;
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(profile);
}

TEST(SettingsIniPath, TheHelpNamesThisSystemsFileAndApis)
{
    const std::string help = CommandLineHelp();
    EXPECT_NE(help.find("%LOCALAPPDATA%\\Tubrix\\settings.ini"), std::string::npos) << help;
    EXPECT_NE(help.find("wasapi (WASAPI) or ds (DirectSound)"), std::string::npos) << help;
    for (const char* other : {"~/.config", "XDG", "jack", "pulse", "alsa"})
        EXPECT_EQ(help.find(other), std::string::npos) << other;
}
