#include <gtest/gtest.h>

#include <cstring>

#include "design/dna_format.h"

namespace {

struct FormatCase
{
    std::uint32_t index;
    std::uint8_t value;
    const char* text;
};

// Values from the decoding rule: minimum + (maximum - minimum) * f(value / 255).
const FormatCase kCases[] = {
    {0, 0, "2.00 Hz"},       // 2..2500 Hz, cubic
    {0, 128, "317.9 Hz"},    // 2 + 2498 * (128/255)^3 = 317.94
    {0, 255, "2.50 kHz"},    // 2500 Hz shown in kHz
    {45, 255, "1.00 kHz"},   // exactly 1000 Hz
    {44, 0, "1.00 Hz"},      // 1..1000 Hz
    {48, 0, "10.0 Hz"},      // exactly 10 gets one decimal
    {3, 0, "-12.0 dB"},      // -12..52 dB, linear
    {3, 51, "+0.80 dB"},     // -12 + 64 * 0.2, always signed
    {70, 0, "+0.00 dB"},     // 0..12 dB
    {70, 212, "+9.98 dB"},   // 9.976: two decimals below 10, even when it rounds up to 9.98
    {60, 40, "+10.0 dB"},    // 64 * 40 / 255 = 10.04
    {5, 128, "50.2"},        // percent rows show the bare number
    {66, 51, "20.8"},        // 1 + 99 * 0.2
    {52, 0, "0.10"},         // ratio rows show the bare number
    {52, 255, "10.0"},
    {4, 0, "4.50 V"},
    {62, 255, "-600.0 V"},   // -4.5..-600 V, cubic
    {62, 0, "-4.50 V"},
    {68, 255, "19.0 kHz"},
};

TEST(FormatDnaValue, RowsGiveValueAndUnit)
{
    for (const FormatCase& c : kCases)
    {
        char out[32];
        std::memset(out, 'x', sizeof out);
        EXPECT_TRUE(FormatDnaValue(c.index, c.value, out)) << c.index;
        EXPECT_STREQ(out, c.text) << "index " << c.index << " value " << int(c.value);
    }
}

TEST(FormatDnaValue, FailuresLeaveTheEmptyText)
{
    for (std::uint32_t index : {73u, 74u, 0xFFFFFFFFu})
    {
        char out[32] = "stale";
        EXPECT_FALSE(FormatDnaValue(index, 0, out));
        EXPECT_STREQ(out, "");
    }
    EXPECT_FALSE(FormatDnaValue(0, 0, nullptr));
}

} // namespace
