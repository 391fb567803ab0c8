/*
 * Writes settings files into a temporary folder and checks what LoadSettingsIni makes of them,
 * with one round trip through SaveSettingsIni. The loader reports in three ways that the tests
 * check together: the settings it fills, a flag for a file that does not exist, and a list of
 * notes about lines it ignored. A bad line must cost nothing but itself, so settings from other
 * lines, or the defaults, stay in force. Further tests cover text encodings, broken input and the
 * bound on the number of notes.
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
        // The process id keeps parallel test processes out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("tubrix-app-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Replaces the one settings.ini in the test's folder and returns its path, so loops can call
    // it once per case. Binary mode keeps line ends, zero bytes and byte-order marks exactly as
    // given, and the temporary stream is closed before the function returns.
    std::string Write(const std::string& text)
    {
        const auto path = (dir / "settings.ini").string();
        std::ofstream(path, std::ios::binary) << text;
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
    // The folder "sub" does not exist yet, so saving has to create it.
    const auto path = (dir / "sub" / "settings.ini").string();
    std::string message;
    ASSERT_TRUE(SaveSettingsIni(path, s, message)) << message;
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    AppSettings r;
    // Starts at the opposite of the expected result, so the check below passes only if the loader
    // sets the flag.
    bool missing = true;
    std::vector<std::string> notes;
    LoadSettingsIni(path, r, missing, notes);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(notes.empty()) << notes.front();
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
    std::vector<std::string> notes;
    LoadSettingsIni((dir / "none.ini").string(), s, missing, notes);
    EXPECT_TRUE(missing);
    // A file that does not exist is reported through the flag alone and is not a problem worth a
    // note.
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.inputChannel, 1);
}

// Each kind of bad line costs only itself: it is named once, and the good lines around it still apply.
TEST_F(SettingsIniTest, EachBadLineIsNamedOnceAndTheGoodLinesStillApply)
{
    struct Case
    {
        std::string bad;      // the line between the good ones
        const char* expected; // what the one note says after the path
    };
    const Case cases[] = {
        {"rate = 0", " line 4 ignored: Invalid sample rate \"0\": expected a whole number of Hz from 8000 to 384000."},
        {"rate = fast", " line 4 ignored: Invalid sample rate \"fast\""},
        {"rate = 4294967344", " line 4 ignored: Invalid sample rate \"4294967344\""},
        {"buffer = x", " line 4 ignored: Invalid buffer size \"x\": expected a whole number of frames from 16 to 8192."},
        {"buffer = 4", " line 4 ignored: Invalid buffer size \"4\""},
        {"input_channel = -3", " line 4 ignored: Invalid input channel \"-3\": expected a channel number from 1 to 256."},
        {"input_channel = 0", " line 4 ignored: Invalid input channel \"0\""},
        {"just words", " line 4 ignored: expected key = value."},
        {"[audio", " line 4 ignored: expected key = value."},
        {std::string("\x93\xC7\x00\xFF\x1B[2J\x01\x7F", 10), " line 4 ignored: expected key = value."},
    };
    for (const auto& c : cases)
    {
        // The good lines before and after the bad one, and the key the bad line tried to set, keep their
        // values: 44100 Hz and 128 frames come from the file, channel 1 is the default.
        const std::string path = Write("# preferences\n[audio]\noutput = Speakers\n" + c.bad +
                                       "\nrate = 44100\nbuffer = 128\n[midi]\ninputs = nano\n");
        AppSettings s;
        bool missing = true;
        std::vector<std::string> notes;
        LoadSettingsIni(path, s, missing, notes);
        EXPECT_FALSE(missing);
        // An ASSERT, because the checks below index notes[0].
        ASSERT_EQ(notes.size(), 1u) << c.bad;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // note begins with the path.
        EXPECT_EQ(notes[0].rfind(path, 0), 0u) << notes[0];
        EXPECT_NE(notes[0].find(c.expected), std::string::npos) << notes[0];
        // The note must stay one line whatever bytes the bad line held.
        EXPECT_EQ(notes[0].find('\n'), std::string::npos) << notes[0];
        EXPECT_EQ(s.outputDevice, "Speakers") << c.bad;
        EXPECT_EQ(s.sampleRate, 44100) << c.bad;
        EXPECT_EQ(s.bufferSize, 128) << c.bad;
        EXPECT_EQ(s.inputChannel, 1) << c.bad;
        EXPECT_EQ(s.midiInputs, std::vector<std::string>{"nano"}) << c.bad;
    }
}

TEST_F(SettingsIniTest, ABadValueKeepsWhatAnEarlierLineSet)
{
    AppSettings s;
    bool missing = false;
    std::vector<std::string> notes;
    LoadSettingsIni(Write("[audio]\nrate = 96000\nrate = 0\nbuffer = 64\n"), s, missing, notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(" line 3 ignored: "), std::string::npos) << notes[0];
    EXPECT_EQ(s.sampleRate, 96000);
    EXPECT_EQ(s.bufferSize, 64);
}

TEST_F(SettingsIniTest, ReadingNeverRewritesTheFile)
{
    const std::string text = "[audio]\nrate = 0\nbuffer = x\nwhat\n";
    const std::string path = Write(text);
    AppSettings s;
    bool missing = false;
    std::vector<std::string> notes;
    LoadSettingsIni(path, s, missing, notes);
    // One note each for the rate, the buffer and the line without an equals sign.
    EXPECT_EQ(notes.size(), 3u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(SettingsIniTest, AFileOfRandomBytesGivesTheDefaultsAndABoundedListOfNotes)
{
    // 300 lines of bytes that are no settings at all (no '=' among them, none a comment).
    std::string junk;
    // A fixed seed and a linear congruential generator give the same bytes on every run; the
    // unsigned arithmetic wraps by definition.
    unsigned state = 12345;
    for (int line = 0; line < 300; ++line)
    {
        // The fixed first byte keeps a line from starting like a comment or a section, and the
        // file from starting with a byte-order mark.
        junk += '\x80';
        for (int i = 0; i < 40; ++i)
        {
            state = state * 1103515245u + 12345u;
            // The byte comes from bits 16 to 23, because the lowest bits of such a generator
            // repeat after very few steps.
            char c = static_cast<char>((state >> 16) & 0xFF);
            // A newline would split the line and upset the count of 300; an equals sign could turn
            // it into a key and a value.
            if (c == '\n' || c == '=')
                c = '\xAA';
            junk += c;
        }
        junk += '\n';
    }
    AppSettings s;
    bool missing = false;
    std::vector<std::string> notes;
    LoadSettingsIni(Write(junk), s, missing, notes);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.bufferSize, 256);
    // One note for each named line up to the limit, then a single closing note that counts the
    // rest.
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(kMaxSettingsIniProblemsNamed) + 1);
    EXPECT_NE(notes[0].find(" line 1 ignored: expected key = value."), std::string::npos) << notes[0];
    EXPECT_NE(notes.back().find(": " + std::to_string(300 - kMaxSettingsIniProblemsNamed) + " more bad lines ignored."),
              std::string::npos)
        << notes.back();
}

// What Windows' Notepad saves: UTF-8 with or without a byte-order mark, and "Unicode" (UTF-16 with one).
TEST_F(SettingsIniTest, NotepadsEncodingsAreReadAsText)
{
    // "Eingang ü 🎸" (U+00FC; U+1F3B8, a surrogate pair in UTF-16), with Windows' line ends.
    const std::string name = "Eingang \xC3\xBC \xF0\x9F\x8E\xB8";
    const std::string text = "[audio]\r\ninput = " + name + "\r\nrate = 44100\r\n";
    // Decodes the UTF-8 text into code points, encodes them as UTF-16 units and writes those in
    // the chosen byte order behind the matching byte-order mark. It relies on `text` being
    // well-formed UTF-8, since it reads the continuation bytes without checking them.
    const auto utf16 = [&](bool bigEndian) {
        std::u16string units;
        for (std::size_t i = 0; i < text.size();)
        {
            const auto b = static_cast<unsigned char>(text[i]);
            char32_t c = b;
            // The lead byte tells how many continuation bytes follow, and the shifted mask keeps
            // its payload bits. For ü, C3 BC: one extra byte, C3 & 1F = 3, then (3 << 6) | 3C =
            // FC.
            int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
            c = extra == 0 ? b : b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += 1 + extra;
            if (c >= 0x10000)
            {
                // Code points above U+FFFF need two units. For U+1F3B8 the offset is F3B8: its
                // upper bits, 3C, give D83C and its lower ten, 3B8, give DFB8.
                units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            else
                units += static_cast<char16_t>(c);
        }
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : units)
        {
            const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8", text},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text},
        {"UTF-16 little-endian", utf16(false)},
        {"UTF-16 big-endian", utf16(true)},
    };
    for (const auto& c : cases)
    {
        AppSettings s;
        bool missing = false;
        std::vector<std::string> notes;
        LoadSettingsIni(Write(c.bytes), s, missing, notes);
        EXPECT_TRUE(notes.empty()) << c.what << ": " << notes.front();
        // The setting is UTF-8 whatever the file's encoding was, and the exact match also shows
        // that no carriage return stays at the end of the value.
        EXPECT_EQ(s.inputDevice, name) << c.what;
        EXPECT_EQ(s.sampleRate, 44100) << c.what;
    }
}

TEST_F(SettingsIniTest, BrokenUtf16BecomesReplacementCharacters)
{
    // "input=A", an unpaired high surrogate, "B", then a lone last byte.
    const std::string bytes = std::string("\xFF\xFE", 2) + std::string("[\0a\0u\0d\0i\0o\0]\0\n\0", 16) +
                              std::string("i\0n\0p\0u\0t\0=\0A\0\x00\xD8" "B\0r", 19);
    AppSettings s;
    bool missing = false;
    std::vector<std::string> notes;
    LoadSettingsIni(Write(bytes), s, missing, notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    // EF BF BD is U+FFFD in UTF-8. The unpaired surrogate becomes one such character without
    // swallowing the B after it, and the odd last byte becomes another. The literal is split
    // before B because B is a hex digit and would extend the escape.
    EXPECT_EQ(s.inputDevice, "A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
}
