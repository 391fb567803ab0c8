// The update check against a loopback HTTPS server: answers, limits, TLS checks, deadline, abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "loopback_https_server.h"
#include "platform/net/https_get.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"

namespace
{
// Exercises the update check and HttpsGet against one loopback server that the whole suite shares.
// Tests of FetchLatestVersion and RunUpdateCheck steer the request through the process-wide
// configuration, which UsePath fills, while tests of HttpsGet build their own request with Request
// and hand it over directly. The suite set-up has to start the server before a test can read its
// ports or CA file. The configuration found before a fixture test is put back after it. The host
// and path checks at the end need no server and so stand outside the fixture.
LoopbackHttpsServer* server = nullptr;

class UpdateCheckFetch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new LoopbackHttpsServer();
        ASSERT_TRUE(server->Start()) << "the loopback HTTPS server did not start";
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        // The pointer is set before Start runs and so is non-null even after a failed start; the
        // port is therefore checked as well.
        ASSERT_NE(server->goodPort, 0);
        original = GetUpdateCheckConfig();
    }
    void TearDown() override { SetUpdateCheckConfig(original); }

    // Builds a new configuration on each call, so nothing set for the previous case carries over.
    // A port of 0 selects the server's good port.
    static void UsePath(const std::string& path, int port = 0)
    {
        UpdateCheckConfig config;
        config.enabled = true;
        config.host = "127.0.0.1";
        config.port = static_cast<std::uint16_t>(port != 0 ? port : server->goodPort);
        config.path = path;
        config.caFile = server->caFile;
        SetUpdateCheckConfig(config);
    }

    // Leaves the time-outs and the body limit at their defaults; a test that needs other limits
    // sets them on the returned copy.
    static HttpsGetRequest Request(const std::string& path, int port)
    {
        HttpsGetRequest request;
        request.host = "127.0.0.1";
        request.port = static_cast<std::uint16_t>(port);
        request.path = path;
        request.userAgent = "Tubrix/1.0";
        request.caFile = server->caFile;
        return request;
    }

    UpdateCheckConfig original;
};

struct FetchCase
{
    const char* path;
    bool ok;
    // A std::string and not a const char*, because the /len32 row builds its text at run time and
    // a bare pointer into that temporary would dangle.
    std::string version;
};

TEST_F(UpdateCheckFetch, AnswersOfTheServer)
{
    // The limits are tested on both sides: 1024 bytes pass and 1025 fail, 32 characters pass and
    // 33 fail. The 32 are "1.0." (4), 27 zeros and the final "4".
    const FetchCase cases[] = {
        {"/newer", true, "1.0.4"},
        {"/equal", true, "1.0.3"},
        {"/older", true, "1.0.2"},
        {"/missing", false, ""},
        {"/error", false, ""},       // a good document behind status 500
        {"/redirect", false, ""},    // 302 to a good document: not followed
        {"/exact1024", true, "1.0.4"},
        {"/over1025", false, ""},
        {"/unannounced", false, ""}, // no length announced, 4096 bytes sent
        {"/badjson", false, ""},
        {"/nokey", false, ""},
        {"/notstring", false, ""},
        {"/notobject", false, ""},
        {"/empty", false, ""},
        {"/len32", true, "1.0." + std::string(27, '0') + "4"}, // 32 characters
        {"/len33", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        UsePath(c.path);
        std::string out;
        EXPECT_EQ(FetchLatestVersion(out), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(out, c.version);
        }
    }
}

TEST_F(UpdateCheckFetch, SendsTheUserAgentAndThePath)
{
    UsePath("/equal");
    std::string out;
    ASSERT_TRUE(FetchLatestVersion(out));
    const auto lines = server->Requests();
    // Each line is the path, a space and the user agent. The line is searched for, not compared
    // with the whole list, because the shared server may also have recorded requests of other
    // tests.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/equal Tubrix/1.0"), lines.end());
}

struct WorkerCase
{
    const char* path;
    bool available;
    const char* latest;
};

TEST_F(UpdateCheckFetch, WorkerStoresOnlyANewerVersion)
{
    // The order matters: /newer leaves a stored version behind, and the data is not reset between
    // cases. The empty text expected after /equal thus also shows that a run without a newer
    // version clears the earlier result.
    const WorkerCase cases[] = {
        {"/newer", true, "1.0.4"},
        {"/equal", false, ""},
        {"/older", false, ""},
        {"/missing", false, ""},
        {"/len33", false, ""}, // parses as a newer version, but is too long
    };
    UpdateCheckData& data = TheUpdateCheckData();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        UsePath(c.path);
        // Cleared before each run, so the flag seen afterwards was set by this run, including the
        // runs whose fetch fails.
        data.done.store(false);
        RunUpdateCheck();
        EXPECT_TRUE(data.done.load());
        std::lock_guard<std::mutex> lock(data.updateMutex);
        EXPECT_EQ(data.updateAvailable, c.available);
        EXPECT_EQ(data.latestVersion, c.latest);
    }
}

TEST_F(UpdateCheckFetch, RefusesServersThatAreNotTheTrustedHost)
{
    struct Case
    {
        const char* what;
        int port;
        bool withTestCa;
    };
    // The first three cases supply the test CA, so a missing CA cannot be what refuses them. The
    // last one uses the good port and differs from the successful request below only in lacking
    // the CA.
    const Case cases[] = {
        {"certificate from an untrusted CA", server->untrustedPort, true},
        {"certificate for another host name", server->wrongHostPort, true},
        {"plain HTTP", server->plainPort, true},
        {"test CA not in the system store", server->goodPort, false},
    };
    const std::atomic<bool> noAbort{false};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HttpsGetRequest request = Request("/newer", c.port);
        if (!c.withTestCa)
            request.caFile.clear();
        const HttpsGetResult result = HttpsGet(request, noAbort);
        EXPECT_EQ(result.outcome, HttpsGetOutcome::Failed);
        EXPECT_TRUE(result.body.empty());
    }
    // The same request against the trusted host succeeds, so the refusals above are the checks'.
    EXPECT_EQ(HttpsGet(Request("/newer", server->goodPort), noAbort).outcome, HttpsGetOutcome::Done);
}

TEST_F(UpdateCheckFetch, CapStopsTheBodyAtTheLimit)
{
    const std::atomic<bool> noAbort{false};
    // The request sets no body limit, so the default of 1024 applies. The server announces no
    // length, which means the limit has to count the bytes as they arrive: of the 4096 sent, 1024
    // are kept.
    HttpsGetRequest request = Request("/unannounced", server->goodPort);
    const HttpsGetResult result = HttpsGet(request, noAbort);
    EXPECT_EQ(result.outcome, HttpsGetOutcome::BodyTooLarge);
    EXPECT_EQ(result.body.size(), 1024u);
}

TEST_F(UpdateCheckFetch, DeadlineEndsStalledAndTricklingServers)
{
    struct Case
    {
        const char* path;
        int stallMs;
        int deadlineMs;
        HttpsGetOutcome outcome;
    };
    // For /stall the smaller limit decides the outcome: a deadline of 1000 ms against a stall
    // limit of 5000 ms gives DeadlinePassed, a stall limit of 1000 ms against a deadline of 20000
    // ms gives Failed.
    const Case cases[] = {
        // No answer at all: the overall deadline ends it.
        {"/stall", 5000, 1000, HttpsGetOutcome::DeadlinePassed},
        // No answer at all: the receive time-out ends it before a long deadline.
        {"/stall", 1000, 20000, HttpsGetOutcome::Failed},
        // A byte every 200 ms keeps every per-phase time-out happy; only the deadline ends it.
        {"/trickle", 5000, 1000, HttpsGetOutcome::DeadlinePassed},
    };
    const std::atomic<bool> noAbort{false};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        HttpsGetRequest request = Request(c.path, server->goodPort);
        request.stallTimeout = std::chrono::milliseconds(c.stallMs);
        request.deadline = std::chrono::milliseconds(c.deadlineMs);
        EXPECT_EQ(HttpsGet(request, noAbort).outcome, c.outcome);
    }
}

TEST_F(UpdateCheckFetch, AbortFlagEndsARunningRequest)
{
    std::atomic<bool> abort{false};
    HttpsGetRequest request = Request("/stall", server->goodPort);
    // Both limits are far beyond the 300 ms pause, so neither can end the request before the flag
    // does.
    request.stallTimeout = std::chrono::milliseconds(30000);
    request.deadline = std::chrono::milliseconds(30000);
    HttpsGetResult result;
    std::thread worker([&] { result = HttpsGet(request, abort); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort.store(true);
    // The join comes before the result is read: the worker writes it without a lock and also holds
    // references to locals of this test.
    worker.join();
    EXPECT_EQ(result.outcome, HttpsGetOutcome::Aborted);
}

// Each text would move a boundary in the address or the request: "host.example:99" brings its own
// port, and "/a\r\nHost: x" would start another header line. BadRequest, as opposed to Failed,
// shows that the text itself was refused and not that a connection went wrong. In the second loop
// the host is valid, so only the path can be the reason.
TEST(HttpsGetRequestChecks, RefusesHostsAndPathsThatChangeTheAddress)
{
    const char* hosts[] = {"", "evil.example/x", "user@host.example", "host.example:99", "-x", "host example"};
    const std::atomic<bool> noAbort{false};
    for (const char* host : hosts)
    {
        SCOPED_TRACE(host);
        HttpsGetRequest request;
        request.host = host;
        request.path = "/downloads/latest_version.json";
        EXPECT_EQ(HttpsGet(request, noAbort).outcome, HttpsGetOutcome::BadRequest);
    }
    const char* paths[] = {"", "downloads", "/a b", "/a#b", "/a\\b", "/a\r\nHost: x"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        HttpsGetRequest request;
        request.host = "127.0.0.1";
        request.path = path;
        EXPECT_EQ(HttpsGet(request, noAbort).outcome, HttpsGetOutcome::BadRequest);
    }
}
} // namespace
