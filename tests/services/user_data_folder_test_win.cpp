// The per-user data folder on Windows (the shell's local application-data folder), the settings file in
// it, and folder creation, under wine in the scratch prefix of the test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/theme_palette.h"
#include "platform/folders/create_folders.h"
#include "platform/folders/user_data_folder.h"
#include "platform/system/utf8_path.h"
#include "plugin/settings_file.h"
#include "temp_folder.h"

namespace
{
// Checks the folder lookup, the settings file and folder creation against the real Windows file
// system. The settings round trip uses the actual local application-data folder, not a temporary
// one, so it removes the file before and after. It also depends on the override test having
// cleared its process-wide override.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(UserDataFolder, IsTheLocalApplicationDataFolder)
{
    const std::string folder = UserDataFolder();
    ASSERT_FALSE(folder.empty());
    // Only the end is compared, because the part before it depends on the user's profile.
    EXPECT_TRUE(EndsWith(folder, "\\AppData\\Local")) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder))) << folder;
    EXPECT_EQ(GetLocalAppDataFolder(), folder);
    EXPECT_EQ(GetSettingsFilePath(), folder + "\\Brenvale.Tubrix.settings.json");
}

TEST(UserDataFolder, OverrideReplacesTheLookup)
{
    SetUserDataFolderOverride(std::string("C:\\somewhere"));
    EXPECT_EQ(UserDataFolder(), "C:\\somewhere");
    EXPECT_EQ(GetSettingsFilePath(), "C:\\somewhere\\Brenvale.Tubrix.settings.json");
    SetUserDataFolderOverride(std::string());
    // Without a folder there is no settings path either, rather than a bare file name that would
    // land in the current directory.
    EXPECT_EQ(GetSettingsFilePath(), "");
    SetUserDataFolderOverride(std::nullopt);
}

// Written where Windows keeps it and read back by a fresh load.
TEST(UserDataFolder, SettingsFileIsWrittenAndReadBack)
{
    const std::filesystem::path file = PathFromUtf8(GetSettingsFilePath());
    std::error_code ec;
    // Removed first, so the file found below must come from SaveSettings. With the error code, a
    // file that does not exist raises no exception.
    std::filesystem::remove(file, ec);
    ApplyTheme(true);
    SaveSettings();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // Binary mode keeps the bytes as stored; text mode would turn CR LF into LF and hide the '\r'
    // looked for below.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal at the end, which an open handle can block on Windows.
    in.close();
    EXPECT_EQ(text, SettingsFileText());
    EXPECT_NE(text.find("\"theme\": \"dark\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end with a single line feed";

    // Switches the theme in memory away from the saved one, so "dark" after the load can only come
    // from the file.
    ApplyTheme(false);
    LoadSettings();
    EXPECT_NE(SettingsFileText().find("\"theme\": \"dark\""), std::string::npos);
    ApplyTheme(false);
    std::filesystem::remove(file, ec);
}

TEST(CreateFolders, MakesParentsWithNonAsciiNamesAndRefusesAFile)
{
    TempFolder folder;
    // The escapes are the UTF-8 bytes of é and €. CreateFolders and PathFromUtf8 have to agree on
    // them, or the directory check would look for a different name.
    const std::string nested = folder.Path().string() + "\\Pr\xC3\xA9sets\\\xE2\x82\xAC\\c";
    EXPECT_TRUE(CreateFolders(nested));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(nested)));
    EXPECT_TRUE(CreateFolders(nested)); // existing is fine
    WriteWholeFile(folder / "file", "x");
    EXPECT_FALSE(CreateFolders(folder / "file"));
    EXPECT_FALSE(CreateFolders(folder / "file/sub"));
    EXPECT_FALSE(CreateFolders(""));
}
} // namespace
