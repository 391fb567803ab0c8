/*
 * Checks the preferences file against real files in a temporary folder that is made afresh for
 * each test. One test saves a full set of settings and loads it into a second object; the others
 * load a missing file or malformed text. Besides the return value they check the message, the
 * `missing` flag and what the load left in the settings.
 */
#include "platform/app/app_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
class SettingsIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("tubrix-app-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. A second call in the same test replaces the file.
    std::string Write(const std::string& text)
    {
        const auto path = (dir / "settings.ini").string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};
} // namespace

TEST_F(SettingsIniTest, SavedPreferencesReadBackUnchanged)
{
    AppSettings s;
    s.audioApi = "jack";
    s.inputDevice = "Scarlett 2i2";
    s.outputDevice = "system";
    s.inputChannel = 2;
    s.sampleRate = 96000;
    s.bufferSize = 128;
    s.midiInputs = {"Launch Control", "nanoKONTROL"};
    // The folder "sub" does not exist yet, so the save has to create it.
    const auto path = (dir / "sub" / "settings.ini").string();
    std::string message;
    ASSERT_TRUE(SaveSettingsIni(path, s, message)) << message;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    AppSettings r;
    // Starts as the opposite of the expected value, so the check below shows that the load set it.
    bool missing = true;
    ASSERT_TRUE(LoadSettingsIni(path, r, missing, message)) << message;
    EXPECT_FALSE(missing);
    EXPECT_EQ(r.audioApi, "jack");
    EXPECT_EQ(r.inputDevice, "Scarlett 2i2");
    EXPECT_EQ(r.outputDevice, "system");
    EXPECT_EQ(r.inputChannel, 2);
    EXPECT_EQ(r.sampleRate, 96000);
    EXPECT_EQ(r.bufferSize, 128);
    EXPECT_EQ(r.midiInputs, (std::vector<std::string>{"Launch Control", "nanoKONTROL"}));
}

TEST_F(SettingsIniTest, MissingFileKeepsDefaultsAndSaysSo)
{
    AppSettings s;
    bool missing = false;
    std::string message;
    EXPECT_TRUE(LoadSettingsIni((dir / "none.ini").string(), s, missing, message));
    EXPECT_TRUE(missing);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.inputChannel, 1);
}

TEST_F(SettingsIniTest, MalformedValueNamesTheLineAndChangesNothing)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The first text has a valid line before the bad one, which shows that earlier lines are not
    // applied either. 4294967344 is 2^32 + 48, too large for a 32-bit integer, and must be refused
    // instead of wrapping round to 48.
    const Case cases[] = {
        {"[audio]\napi = jack\nrate = fast\n", "line 3: Invalid sample rate \"fast\""},
        {"[audio]\nbuffer = 4\n", "line 2: Invalid buffer size \"4\""},
        {"[audio]\ninput_channel = 0\n", "line 2: Invalid input channel \"0\""},
        {"[audio]\nrate = 4294967344\n", "line 2: Invalid sample rate"},
        {"[audio]\njust words\n", "line 2: expected key = value."},
    };
    for (const auto& c : cases)
    {
        AppSettings s;
        bool missing = false;
        std::string message;
        EXPECT_FALSE(LoadSettingsIni(Write(c.text), s, missing, message)) << c.text;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_EQ(s.audioApi, "") << "a failed read must leave the settings alone";
    }
}
