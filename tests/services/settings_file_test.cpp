// The per-user settings file: what is applied, what is written, and where.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/theme_palette.h"
#include "platform/folders/user_data_folder.h"
#include "platform/system/file_replace.h"
#include "plugin/settings_file.h"
#include "plugin/update_check.h"
#include "temp_folder.h"

namespace
{

// Each test points the user data folder at a fresh temporary folder, sets the theme and the notice
// date, and then saves or loads the settings file there. Theme, notice date and folder override
// are process-wide, so they are reset before and after every test. Loading is checked through that
// shared state, saving through the bytes and the folder's contents. Failed reads must leave the
// state alone, and failed writes must leave the disk alone.
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserDataFolderOverride(folder.Path().string());
        ApplyTheme(false);
        SetNoticeDate("");
    }
    void TearDown() override
    {
        ApplyTheme(false);
        // nullopt takes the override away, whereas an empty string is itself an override meaning
        // that there is no folder.
        SetUserDataFolderOverride(std::nullopt);
        SetNoticeDate("");
    }

    static void SetNoticeDate(const std::string& date)
    {
        UpdateCheckData& data = TheUpdateCheckData();
        // The date is guarded by updateMutex, so the helpers take it for both reading and writing.
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.lastNoticeDate = date;
    }
    static std::string NoticeDate()
    {
        UpdateCheckData& data = TheUpdateCheckData();
        std::lock_guard<std::mutex> lock(data.updateMutex);
        return data.lastNoticeDate;
    }
    std::string SettingsPath() const { return folder / "Brenvale.Tubrix.settings.json"; }

    TempFolder folder;
};

TEST_F(SettingsFile, LivesDirectlyInTheUserDataFolder)
{
    EXPECT_EQ(GetLocalAppDataFolder(), folder.Path().string());
    EXPECT_EQ(GetSettingsFilePath(), SettingsPath());
}

TEST_F(SettingsFile, SavesTheFourKeysInOrder)
{
    SaveSettings();
    // The comparison covers every byte: key order, two-space indent and the final newline. An
    // empty date is still written as a key.
    EXPECT_EQ(ReadWholeFile(SettingsPath()), "{\n"
                                             "  \"format\": \"com.brenvale.tubrix.settings\",\n"
                                             "  \"lastUpdateNoticeDate\": \"\",\n"
                                             "  \"settingsVersion\": 1,\n"
                                             "  \"theme\": \"light\"\n"
                                             "}\n");
    ApplyTheme(true);
    SetNoticeDate("2026-12-21");
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(SettingsPath()), "{\n"
                                             "  \"format\": \"com.brenvale.tubrix.settings\",\n"
                                             "  \"lastUpdateNoticeDate\": \"2026-12-21\",\n"
                                             "  \"settingsVersion\": 1,\n"
                                             "  \"theme\": \"dark\"\n"
                                             "}\n");
}

// One row of the load test: the file's text, the theme before loading, and the theme and notice
// date expected afterwards.
struct LoadCase
{
    const char* what;
    const char* text;
    bool startDark;
    bool dark;
    const char* date;
};

TEST_F(SettingsFile, LoadAppliesOnlyAValidDocument)
{
    // Format and version decide whether anything is applied; after that, theme and date stand on
    // their own. So "Dark" sets no dark theme but its date is still taken, and a theme or date of
    // the wrong type leaves the earlier value. 4294967297 is 2 to the power of 32 plus 1, which
    // would pass as version 1 if cut down to 32 bits.
    const LoadCase cases[] = {
        {"dark, no date", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":"dark"})", false,
         true, ""},
        {"light from dark, with date",
         R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":"light","lastUpdateNoticeDate":"2026-01-02"})",
         true, false, "2026-01-02"},
        {"version 2", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":2,"theme":"dark","lastUpdateNoticeDate":"x"})",
         false, false, ""},
        {"format one character off",
         R"({"format":"com.brenvale.tubrix.setting5","settingsVersion":1,"theme":"dark"})", false, false, ""},
        {"version as text", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":"1","theme":"dark"})",
         false, false, ""},
        {"format not a text", R"({"format":7,"settingsVersion":1,"theme":"dark"})", false, false, ""},
        {"no format", R"({"settingsVersion":1,"theme":"dark"})", false, false, ""},
        {"no version", R"({"format":"com.brenvale.tubrix.settings","theme":"dark"})", false, false, ""},
        {"version that wraps to 1", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":4294967297,"theme":"dark"})",
         false, false, ""},
        {"theme in other letter case",
         R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":"Dark","lastUpdateNoticeDate":"2026-03-04"})",
         false, false, "2026-03-04"},
        {"theme not a text, date not a text",
         R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":true,"lastUpdateNoticeDate":20260304})",
         true, true, ""},
        {"not an object", R"(["com.brenvale.tubrix.settings",1,"dark"])", false, false, ""},
        {"malformed", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":"dark")", false, false,
         ""},
        {"trailing text", R"({"format":"com.brenvale.tubrix.settings","settingsVersion":1,"theme":"dark"} x)", false,
         false, ""},
        {"empty file", "", false, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The starting theme is set anew for each row, because a row that applies nothing can only
        // be recognised by the state it started with.
        ApplyTheme(c.startDark);
        SetNoticeDate("");
        WriteWholeFile(SettingsPath(), c.text);
        LoadSettings();
        EXPECT_EQ(darkTheme, c.dark);
        // The whole palette follows, not only the flag.
        EXPECT_EQ(ThemePalette, c.dark ? kDarkTheme : kLightTheme);
        EXPECT_EQ(NoticeDate(), c.date);
    }
}

TEST_F(SettingsFile, SavedFileLoadsBackInANewProcess)
{
    ApplyTheme(true);
    SetNoticeDate("2026-12-20");
    SaveSettings();
    // Changing both values between save and load stands in for a new process: what is seen
    // afterwards must come from the file.
    ApplyTheme(false);
    SetNoticeDate("");
    LoadSettings();
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(NoticeDate(), "2026-12-20");
}

TEST_F(SettingsFile, MissingOrUnreadableFileChangesNothing)
{
    ApplyTheme(true);
    SetNoticeDate("2026-05-06");
    LoadSettings(); // no file yet
    // A folder exists at the path but can't be read as a file, which is a different failure from
    // the missing file above.
    std::filesystem::create_directory(SettingsPath()); // a folder by the file's name
    LoadSettings();
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(NoticeDate(), "2026-05-06");

    // Saving cannot replace that folder; it stays as it was and nothing else appears.
    SaveSettings();
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(SettingsFile, SaveCreatesTheFolderAndReplacesTheWholeFile)
{
    // Two folder levels are missing here, and the save has to create both.
    SetUserDataFolderOverride(folder / "data/home");
    WriteWholeFile(folder / "unrelated", "x");
    SaveSettings();
    const std::string path = folder / "data/home/Brenvale.Tubrix.settings.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    // The old content is much longer than the new. The save must start the file afresh, since the
    // old leading spaces would fail the check on the first two bytes.
    WriteWholeFile(path, std::string(5000, ' ') + "{}");
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(path).substr(0, 2), "{\n");
    // One entry shows that no temporary file is left; "unrelated" lies higher up and isn't
    // counted.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "data/home"), {}), 1);
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldFileWhole)
{
    ApplyTheme(true);
    SaveSettings();
    const std::string before = ReadWholeFile(SettingsPath());
    // The theme differs from the saved one, so a write that went through despite the fault would
    // change the bytes.
    ApplyTheme(false);
    // Each pass switches on one of the last three faults by itself, so every one has to keep the
    // old file whole without help from another.
    for (const FileReplaceFaults faults : {FileReplaceFaults{false, true, false, false},
                                           FileReplaceFaults{false, false, true, false},
                                           FileReplaceFaults{false, false, false, true}})
    {
        SetFileReplaceFaultsForTesting(&faults);
        SaveSettings();
        // The hook was given the address of the loop variable, so it's cleared before that
        // variable goes away and before later saves.
        SetFileReplaceFaultsForTesting(nullptr);
        EXPECT_EQ(ReadWholeFile(SettingsPath()), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

TEST_F(SettingsFile, FolderThatCannotBeCreatedWritesNothing)
{
    // A plain file can't have a folder below it, so creating blocker/data has to fail.
    WriteWholeFile(folder / "blocker", "a file where the folder should be");
    SetUserDataFolderOverride(folder / "blocker/data");
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(folder / "blocker"), "a file where the folder should be");
}

TEST_F(SettingsFile, NoFolderTouchesNoDisk)
{
    // With an empty folder the settings path is empty too, and load and save must both return
    // without falling back to another place.
    SetUserDataFolderOverride(std::string());
    EXPECT_EQ(GetSettingsFilePath(), "");
    ApplyTheme(true);
    LoadSettings();
    SaveSettings();
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

} // namespace
