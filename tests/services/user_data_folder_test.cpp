// The per-user data folder rule and the replace-by-rename write.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders/replace_file.h"
#include "platform/folders/user_data_folder.h"
#include "temp_folder.h"

namespace
{
TEST(UserDataFolder, FollowsTheBaseDirectoryRules)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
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
    SetUserDataFolderOverride(std::string());
    EXPECT_EQ(UserDataFolder(), "");
    SetUserDataFolderOverride(std::nullopt);
}

std::vector<std::string> Leaves(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, ReplacesWholeAndLeavesNothingBehind)
{
    TempFolder folder;
    const std::string path = folder / "target.json";
    WriteWholeFile(path, "old content that is longer than the new one");
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(path, "new", error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(Leaves(folder.Path()), std::vector<std::string>{"target.json"});
}

TEST(ReplaceFile, FailureKeepsTheTargetAndRemovesTheTemporaryFile)
{
    TempFolder folder;
    // A folder in the target's place cannot be replaced by a file.
    const std::string path = folder / "target.json";
    std::filesystem::create_directory(path);
    WriteWholeFile(folder / "target.json/inside", "kept");
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(path, "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(folder / "target.json/inside"), "kept");
    EXPECT_EQ(Leaves(folder.Path()), std::vector<std::string>{"target.json"});

    // A folder that does not exist: nothing is created.
    EXPECT_FALSE(ReplaceFileContents(folder / "missing/target.json", "new", error));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(ReplaceFile, CreateFoldersMakesParentsAndRefusesAFile)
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
