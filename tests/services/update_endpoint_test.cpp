// The build's update endpoint: reserved names are never asked for, and the loopback stand-in a test
// rig can name through the environment.
#include <gtest/gtest.h>

#include <cstdlib>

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

class LoopbackEnvironment : public ::testing::Test
{
protected:
    void TearDown() override
    {
        unsetenv("TUBRIX_UPDATE_TEST_PORT");
        unsetenv("TUBRIX_UPDATE_TEST_CA");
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
        TearDown();
        if (c.port != nullptr)
            setenv("TUBRIX_UPDATE_TEST_PORT", c.port, 1);
        if (c.ca != nullptr)
            setenv("TUBRIX_UPDATE_TEST_CA", c.ca, 1);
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
