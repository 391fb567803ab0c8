// The built-in DNA block presets' bytes and the DNA block clipboard text, both ways.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dna_clipboard.h"
#include "editor/dna_presets.h"

using Bytes = std::vector<std::uint8_t>;

TEST(DnaBlockPresets, GiveTheTabulatedBytes)
{
    struct Case
    {
        // A reference, so each row reads the preset table itself and not a copy of it.
        const DnaBlockPreset& preset;
        const char* title;
        Bytes bytes;
    };
    // The byte lists are 11 long for a preamp stage, 16 for the tone stack and 13 for the power
    // amp. Whole vectors are compared, so a preset of the wrong length fails too.
    const Case cases[] = {
        {kPreampStagePresets[0], "Standard amplifier", {51, 128, 153, 148, 176, 38, 140, 0, 140, 209, 0}},
        {kPreampStagePresets[1], "Cold Cathode", {89, 128, 128, 148, 115, 38, 51, 102, 64, 204, 0}},
        {kToneStackPresets[0], "Default", {97, 64, 97, 122, 143, 143, 79, 112, 84, 64, 112, 97, 97, 125, 97, 135}},
        {kPowerAmpPresets[0], "Default", {122, 230, 222, 204, 179, 0, 0, 54, 217, 135, 107, 153, 107}},
        {kPowerAmpPresets[1], "Transparent without gain", {0, 255, 255, 255, 255, 0, 0, 102, 255, 135, 153, 153, 153}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_STREQ(c.preset.title, c.title);
        EXPECT_EQ(DnaBlockPresetBytes(c.preset), c.bytes);
    }
}

TEST(DnaBlockPresets, PercentToByteRoundsHalvesAwayAndLimits)
{
    struct Case
    {
        double percent;
        unsigned byte;
    };
    // The scale is 255 for 100 percent. 50 gives 127.5 and rounds up to 128, 20 gives exactly 51,
    // and 0.2 gives 0.51 and so 1. 100.2 and -3 lie outside the range and end at 255 and 0.
    const Case cases[] = {{50.0, 128}, {100.2, 255}, {-3.0, 0}, {0.0, 0}, {100.0, 255}, {20.0, 51}, {0.2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DnaPercentToByte(c.percent), c.byte) << c.percent;
}

TEST(DnaClipboardText, IsTheBytesSeparatedBySingleSpaces)
{
    const Bytes tone = {97, 64, 97, 122, 143, 143, 79, 112, 84, 64, 112, 97, 97, 125, 97, 135};
    EXPECT_EQ(DnaClipboardText(tone.data(), tone.size()),
              "97 64 97 122 143 143 79 112 84 64 112 97 97 125 97 135");
    // One, one and three digits show that numbers are not padded and that no space follows the
    // last one.
    const Bytes edge = {0, 5, 255};
    EXPECT_EQ(DnaClipboardText(edge.data(), edge.size()), "0 5 255");
}

TEST(DnaClipboardText, ParsesExactlyTheBlockOrNothing)
{
    const std::string sixteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    const Bytes sixteenBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t count;
        bool ok;
        Bytes bytes;
    };
    // A text is accepted only if it holds exactly count whole numbers from 0 to 255, with white
    // space of whatever kind and length between and around them. One sign may stand directly
    // before the digits, so "-0" passes as 0. Numbers are read as decimal even with leading zeros:
    // "010" is 10, not 8.
    const Case cases[] = {
        {"three numbers for sixteen", "1 2 3", 16, false, {}},
        {"sixteen", sixteen, 16, true, sixteenBytes},
        {"sixteen and a line break", sixteen + "\n", 16, true, sixteenBytes},
        {"sixteen and CRLF", sixteen + "\r\n", 16, true, sixteenBytes},
        {"seventeen", sixteen + " 17", 16, false, {}},
        {"tabs and line breaks between", "1\t2\r\n3\n\n4", 4, true, {1, 2, 3, 4}},
        {"leading white space", "  \t7 8", 2, true, {7, 8}},
        {"256 aborts", "1 256 3", 3, false, {}},
        {"255 is the top", "255 0", 2, true, {255, 0}},
        {"-1 aborts", "1 -1 3", 3, false, {}},
        {"-0 is zero", "-0 4", 2, true, {0, 4}},
        {"+5 is five", "+5 6", 2, true, {5, 6}},
        {"sign without digits", "+ 5 6", 2, false, {}},
        {"double sign", "+-5 6", 2, false, {}},
        {"leading zeros", "007 010", 2, true, {7, 10}},
        {"huge number", "99999999999999999999999 1", 2, false, {}},
        {"decimal point", "1.5 2", 2, false, {}},
        {"comma separated", "1,2", 2, false, {}},
        {"text after the block", "1 2 x", 2, false, {}},
        {"empty text", "", 2, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The two nines are a marker. After a failed parse they must still be there, so a caller
        // keeps its old bytes; after a good one they must be gone, which shows that the result
        // replaces the vector and is not appended to it.
        Bytes out = {9, 9};
        const bool ok = ParseDnaClipboardText(c.text, c.count, out);
        EXPECT_EQ(ok, c.ok);
        if (c.ok)
            EXPECT_EQ(out, c.bytes);
        else
            EXPECT_EQ(out, (Bytes{9, 9}));
    }
}

TEST(DnaClipboardText, RoundTripsEveryByteValue)
{
    // All 256 values go through in one block, so the count is also far larger than that of a real
    // DNA block, and the byte 0 has to survive as text.
    Bytes all(256);
    for (unsigned i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    Bytes back;
    // Stops the test if parsing fails, as back would then hold nothing to compare.
    ASSERT_TRUE(ParseDnaClipboardText(DnaClipboardText(all.data(), all.size()), all.size(), back));
    EXPECT_EQ(back, all);
}
