/*
 * Holds timestamps to exactly 20 characters in the form 2024-01-01T00:00:00Z, with each field
 * range-checked on its own, and checks that the current time is written that way in UTC.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "design/timestamp.h"

namespace {

struct TimestampCase
{
    const char* text;
    bool valid;
};

TEST(UtcTimestamp, ShapeAndFieldRanges)
{
    // The sign in "+024" and the blank in "0 Z" could slip through a lenient number parser, so
    // each digit position must hold a digit. Second 60 is refused, which rules out leap seconds.
    const TimestampCase cases[] = {
        {"2024-01-01T00:00:00Z", true},
        {"0000-01-01T00:00:00Z", true},
        {"9999-12-31T23:59:59Z", true},
        {"2024-02-31T00:00:00Z", true}, // the day is not compared with the month
        {"2024-02-30T12:00:00Z", true},
        {"2024-01-01T00:00:0Z", false},   // 19 characters
        {"2024-01-01T00:00:000Z", false}, // 21 characters
        {"", false},
        {"2024-01-01t00:00:00Z", false},
        {"2024-01-01T00:00:00z", false},
        {"2024-01-01 00:00:00Z", false},
        {"2024/01/01T00:00:00Z", false},
        {"2024-01-01T00-00:00Z", false},
        {"2024-00-01T00:00:00Z", false},
        {"2024-13-01T00:00:00Z", false},
        {"2024-01-00T00:00:00Z", false},
        {"2024-01-32T00:00:00Z", false},
        {"2024-01-01T24:00:00Z", false},
        {"2024-01-01T00:60:00Z", false},
        {"2024-01-01T00:00:60Z", false},
        {"202a-01-01T00:00:00Z", false},
        {"2024-01-01T00:00:0 Z", false},
        {"+024-01-01T00:00:00Z", false},
    };
    for (const TimestampCase& c : cases)
        EXPECT_EQ(IsValidUtcTimestamp(c.text), c.valid) << c.text;
}

TEST(UtcTimestamp, CurrentTimeIsValidAndUtc)
{
    // Clock readings on both sides bracket the call, so the test holds even if the second changes
    // in between.
    const std::time_t before = std::time(nullptr);
    const std::string now = CurrentUtcTimestamp();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(now.size(), 20u);
    ASSERT_TRUE(IsValidUtcTimestamp(now)) << now;

    std::tm parts{};
    ASSERT_NE(strptime(now.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts), nullptr);
    // timegm reads the fields as UTC; mktime would take them as local time and shift the result by
    // the zone's offset.
    const std::time_t parsed = timegm(&parts);
    EXPECT_GE(parsed, before);
    EXPECT_LE(parsed, after);
}

} // namespace
