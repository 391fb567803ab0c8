/*
 * Feeds argument lists to ParseCommandLine and checks the resulting CommandLine, or the message
 * when the arguments are refused. ApplyOverrides then lays the options that were given over
 * settings that already hold values. A successful parse starts from fresh values, while a refused
 * one leaves the caller's object as it was. The help text is checked against the option names and
 * against the audio APIs that RtAudio was compiled with.
 */
#include "platform/app/command_line.h"

#include <gtest/gtest.h>

#include <RtAudio.h>

#include <cctype>

TEST(CommandLine, OverridesApplyOverTheFileOnlyWhereGiven)
{
    CommandLine cl;
    std::string message;
    // Values are accepted both as the next argument and after an equals sign. The MIDI list is
    // split at the comma, and the blank after it is dropped.
    ASSERT_TRUE(ParseCommandLine({"--audio-api", "alsa", "--rate=44100", "--input-channel", "2", "--midi-in",
                                  "Keystation, nano"},
                                 cl, message))
        << message;
    // These two stand for values read from the settings file; no option above names them, so they
    // must come through ApplyOverrides unchanged.
    AppSettings s;
    s.outputDevice = "from the file";
    s.bufferSize = 512;
    ApplyOverrides(cl, s);
    EXPECT_EQ(s.audioApi, "alsa");
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.inputChannel, 2);
    EXPECT_EQ(s.midiInputs, (std::vector<std::string>{"Keystation", "nano"}));
    EXPECT_EQ(s.outputDevice, "from the file");
    EXPECT_EQ(s.bufferSize, 512);
}

TEST(CommandLine, FlagsOfThisRun)
{
    CommandLine cl;
    std::string message;
    ASSERT_TRUE(ParseCommandLine({"--no-io", "--screenshot", "out.png", "--seconds", "2.5"}, cl, message));
    EXPECT_TRUE(cl.noIo);
    EXPECT_EQ(cl.screenshotPath, "out.png");
    EXPECT_DOUBLE_EQ(cl.runSeconds, 2.5);
    EXPECT_FALSE(cl.verbose);
    // The same object is parsed into again on purpose: `noIo` from the first call must be gone
    // afterwards.
    ASSERT_TRUE(ParseCommandLine({"--list-devices", "--verbose"}, cl, message));
    EXPECT_TRUE(cl.listDevices);
    EXPECT_TRUE(cl.verbose);
    EXPECT_FALSE(cl.noIo) << "each parse starts afresh";
    // A plain flag refuses a value, even one that reads like consent.
    EXPECT_FALSE(ParseCommandLine({"--verbose=yes"}, cl, message));
}

TEST(CommandLine, TheScreenshotsPageThemeAndSize)
{
    CommandLine cl;
    std::string message;
    ASSERT_TRUE(ParseCommandLine({"--screenshot", "edit.png", "--page", "edit", "--theme=dark", "--size", "1044x587"},
                                 cl, message))
        << message;
    EXPECT_EQ(cl.screenshotPage, "edit");
    EXPECT_EQ(cl.screenshotTheme, "dark");
    EXPECT_EQ(cl.screenshotWidth, 1044);
    EXPECT_EQ(cl.screenshotHeight, 587);
    // Reusing the object shows that the page, theme and size of the parse before do not linger;
    // empty text and 0 mean that nothing was asked for.
    ASSERT_TRUE(ParseCommandLine({"--screenshot", "play.png"}, cl, message));
    EXPECT_EQ(cl.screenshotPage, "") << "the design's own page";
    EXPECT_EQ(cl.screenshotTheme, "") << "the preferences' theme";
    EXPECT_EQ(cl.screenshotWidth, 0) << "the editor's own size";
}

TEST(CommandLine, BadArgumentsAreRefusedWithAClearMessage)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* expected;
    };
    // Numbers must be valid to their last character: "48000Hz" and the size with a trailing blank
    // are refused, not cut short. "PLAY" shows that page names are case-sensitive, and --rate
    // without a value that the end of the list is handled.
    const Case cases[] = {
        {{"--rate", "abc"}, "Invalid sample rate \"abc\""},
        {{"--rate", "48000Hz"}, "Invalid sample rate \"48000Hz\""},
        {{"--rate", "100"}, "Invalid sample rate \"100\""},
        {{"--rate"}, "Option --rate needs a value"},
        {{"--buffer", "-64"}, "Invalid buffer size \"-64\""},
        {{"--input-channel", "x"}, "Invalid input channel \"x\""},
        {{"--seconds", "0"}, "Invalid --seconds \"0\""},
        {{"--no-io=1"}, "Option --no-io takes no value."},
        {{"--screenshot", ""}, "Option --screenshot needs a file name."},
        {{"--volume", "11"}, "Unknown option \"--volume\""},
        {{"--page", "PLAY"}, "Invalid --page \"PLAY\": expected play or edit."},
        {{"--theme", "blue"}, "Invalid --theme \"blue\": expected light or dark."},
        {{"--size", "1392"}, "Invalid --size \"1392\""},
        {{"--size", "1392x-783"}, "Invalid --size \"1392x-783\""},
        {{"--size", "99x783"}, "Invalid --size \"99x783\""},
        {{"--size", "8193x783"}, "Invalid --size \"8193x783\""},
        {{"--size", "1392x783 "}, "Invalid --size \"1392x783 \""},
    };
    for (const auto& c : cases)
    {
        CommandLine cl;
        // Set to the opposite of what a fresh parse gives, so a parser that reset the object
        // before it found the error would be caught below.
        cl.noIo = true;
        std::string message;
        EXPECT_FALSE(ParseCommandLine(c.args, cl, message)) << c.args[0];
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_TRUE(cl.noIo) << "a refused command line must not change the result";
    }
}

TEST(CommandLine, HelpListsEveryOption)
{
    const std::string help = CommandLineHelp();
    for (const char* option : {"--list-devices", "--audio-api", "--input", "--output", "--input-channel", "--rate",
                               "--buffer", "--midi-in", "--no-io", "--screenshot", "--page", "--theme", "--size",
                               "--verbose", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The audio APIs the help names are the ones this build can open (each system's help is its own).
TEST(CommandLine, HelpNamesEveryAudioApiOfThisBuild)
{
    const std::string help = CommandLineHelp();
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    // Without at least one API the loop at the end would check nothing and the test would pass.
    ASSERT_FALSE(apis.empty());
    // Looks for the word with a space before it and something other than a letter or digit after
    // it, trying each occurrence in turn. "ds" inside "needs" therefore does not count, while
    // "jack" in " jack, pulse" does. A word at the very end of the text is not counted either.
    const auto namesWord = [&help](const std::string& word) {
        for (auto at = help.find(word); at != std::string::npos; at = help.find(word, at + 1))
        {
            const auto end = at + word.size();
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold for bytes outside ASCII.
            if (at > 0 && help[at - 1] == ' ' && end < help.size() && !std::isalnum(static_cast<unsigned char>(help[end])))
                return true;
        }
        return false;
    };
    for (RtAudio::Api api : apis)
        EXPECT_TRUE(namesWord(RtAudio::getApiName(api))) << RtAudio::getApiName(api);
}
