// Version texts and the newer-than rule against the running version.
#include <gtest/gtest.h>

#include "plugin/update_check.h"

namespace
{
// Pins which texts count as versions and how they compare with the running one, 1.0.3. The two
// tests share their malformed texts: what ParseVersionNumber refuses, IsNewerVersion reports as
// not newer. The largest component is 4294967295, the limit of 32 bits, and leading zeros do not
// count against it.
TEST(VersionNumber, ParsesOneToFourDecimalComponents)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<std::uint32_t> parts;
    };
    const Case cases[] = {
        {"1.0.3", true, {1, 0, 3}},
        {"2", true, {2}},
        {"01.00.03", true, {1, 0, 3}},
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"4294967295", true, {4294967295u}},
        {"0004294967295", true, {4294967295u}},
        {"", false, {}},
        {"1..4", false, {}},
        {"1.0.", false, {}},
        {".1", false, {}},
        {".", false, {}},
        {"1.0.4-beta", false, {}},
        {" 1.0.4", false, {}},
        {"1.0.4 ", false, {}},
        {"+1", false, {}},
        {"1.2.3.4.5", false, {}},
        {"4294967296", false, {}},
        {"1.99999999999999999999", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts with content that no case expects, so a refused text must also empty the list and
        // not just return false.
        std::vector<std::uint32_t> parts{7, 7};
        EXPECT_EQ(ParseVersionNumber(c.text, parts), c.ok);
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(VersionNumber, NewerThanTheRunningVersion)
{
    struct Case
    {
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.4", true},   {"1.0.3.0", false}, {"1.1", true},       {"1.0", false},
        {"2", true},       {"01.00.03", false}, {"1.0.3", false},   {"1.0.2", false},
        {"0.9.9.9", false}, {"1.0.3.1", true},  {"1..4", false},    {"1.0.4-beta", false},
        {" 1.0.4", false}, {"1.2.3.4.5", false}, {"4294967296", false}, {"1.0.", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latest);
        EXPECT_EQ(IsNewerVersion(c.latest, kRunningVersion), c.newer);
    }
    // An unreadable running version also gives false, even though the other text is valid.
    EXPECT_FALSE(IsNewerVersion("1.0.4", "not a version"));
}
} // namespace
