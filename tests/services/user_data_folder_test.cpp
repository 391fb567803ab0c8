// The per-user data folder rule and folder creation.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders/create_folders.h"
#include "platform/folders/user_data_folder.h"
#include "temp_folder.h"

namespace
{
// Checks how the data folder is chosen, how an override replaces that choice, and how folders are
// created on disk. UserDataFolderFrom receives both values as arguments, so its table leaves the
// environment alone, whereas the override is process-wide and has to be removed again at the end
// of its test.
TEST(UserDataFolder, FollowsTheBaseDirectoryRules)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    // A trailing slash is dropped before anything is appended, so a home of "/" gives
    // "/.local/share" and not "//.local/share". A relative home gives no folder at all.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data"},
        {"/x/data/", "/home/u", "/x/data"},
        {"relative/data", "/home/u", "/home/u/.local/share"}, // relative XDG_DATA_HOME is ignored
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u/", "/home/u/.local/share"},
        {nullptr, "/", "/.local/share"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {nullptr, "home/u", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(UserDataFolderFrom(c.xdgDataHome, c.home), c.folder);
    }
}

TEST(UserDataFolder, OverrideReplacesTheLookup)
{
    SetUserDataFolderOverride(std::string("/tmp/somewhere"));
    EXPECT_EQ(UserDataFolder(), "/tmp/somewhere");
    // An empty string is still an override and yields no folder; only nullopt brings the normal
    // lookup back.
    SetUserDataFolderOverride(std::string());
    EXPECT_EQ(UserDataFolder(), "");
    SetUserDataFolderOverride(std::nullopt);
}

TEST(CreateFolders, MakesParentsAndRefusesAFile)
{
    TempFolder folder;
    EXPECT_TRUE(CreateFolders(folder / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    EXPECT_TRUE(CreateFolders(folder / "a/b/c")); // existing is fine
    WriteWholeFile(folder / "file", "x");
    EXPECT_FALSE(CreateFolders(folder / "file"));
    EXPECT_FALSE(CreateFolders(folder / "file/sub"));
    EXPECT_FALSE(CreateFolders(""));
}
} // namespace
