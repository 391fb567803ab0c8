// The build's update endpoint: reserved names are never asked for, and the loopback stand-in a test
// rig can name through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "platform/net/update_endpoint.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"

namespace
{
TEST(UpdateEndpoint, ReservedTopLevelDomainsAreRecognised)
{
    struct Case
    {
        const char* host;
        bool reserved;
    };
    const Case cases[] = {
        {"updates.tubrix.example", true}, {"example", true},          {"WWW.Tubrix.EXAMPLE", true},
        {"a.example.", true},             {"no.such.invalid", true},  {"tubrix.test", true},
        {"example.com", false},           {"myexample", false},       {"tubrix.example.org", false},
        {"testing", false},               {"127.0.0.1", false},       {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReservedHostName(c.host), c.reserved) << c.host;
}

TEST(UpdateEndpoint, TheShippedDefaultChecksAndFailsWithoutAsking)
{
    const UpdateCheckConfig defaults;
    EXPECT_TRUE(defaults.enabled);
    EXPECT_TRUE(IsReservedHostName(defaults.host)) << defaults.host;
    std::string latest = "untouched";
    EXPECT_FALSE(FetchLatestVersion(latest));
    EXPECT_EQ(latest, "untouched");
}

// putenv is the one way to set a variable that both C libraries share; an empty value counts as unset
// for the endpoint, as it must for a rig that clears a variable that way.
void SetVariable(const char* name, const char* value)
{
    // The environment keeps the very string it is given, so every one stays alive to the end.
    static std::deque<std::string> storage;
    storage.push_back(std::string(name) + "=" + (value != nullptr ? value : ""));
    putenv(storage.back().data());
}

class LoopbackEnvironment : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetVariable("TUBRIX_UPDATE_TEST_PORT", nullptr);
        SetVariable("TUBRIX_UPDATE_TEST_CA", nullptr);
    }
};

TEST_F(LoopbackEnvironment, NamesOnlyAPortOnTheLoopbackAddress)
{
    struct Case
    {
        const char* port;
        const char* ca;
        bool taken;
        std::uint16_t expectedPort;
    };
    const Case cases[] = {
        {"8443", "/tmp/ca.pem", true, 8443}, {"65535", "/tmp/ca.pem", true, 65535},
        {"0", "/tmp/ca.pem", false, 0},      {"65536", "/tmp/ca.pem", false, 0},
        {"84x", "/tmp/ca.pem", false, 0},    {"", "/tmp/ca.pem", false, 0},
        {"8443", "", false, 0},              {"8443", nullptr, false, 0},
        {nullptr, "/tmp/ca.pem", false, 0},
    };
    for (const Case& c : cases)
    {
        SetVariable("TUBRIX_UPDATE_TEST_PORT", c.port);
        SetVariable("TUBRIX_UPDATE_TEST_CA", c.ca);
        LoopbackUpdateEndpoint endpoint;
        const std::string label = std::string(c.port ? c.port : "(unset)") + " / " + (c.ca ? c.ca : "(unset)");
        ASSERT_EQ(LoopbackUpdateEndpointFromEnvironment(endpoint), c.taken) << label;
        const UpdateCheckConfig config;
        if (c.taken)
        {
            EXPECT_EQ(endpoint.port, c.expectedPort) << label;
            EXPECT_EQ(config.host, "127.0.0.1") << label;
            EXPECT_EQ(config.port, c.expectedPort) << label;
            EXPECT_EQ(config.caFile, c.ca) << label;
        }
        else
        {
            EXPECT_EQ(config.host, BuiltInUpdateHost()) << label;
            EXPECT_EQ(config.port, 443) << label;
            EXPECT_EQ(config.caFile, "") << label;
        }
    }
}
} // namespace
