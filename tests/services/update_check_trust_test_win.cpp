// WinHTTP's certificate and host-name checks against the loopback server: with the throwaway CA trusted in
// the scratch prefix's store, only the host its certificate names passes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "loopback_https_server.h"
#include "platform/net/https_get.h"

namespace
{
// Sends the same request to three ports that must be refused and then to the good one. Request
// names no CA file, so trust can come only from the certificate store, and the final success shows
// that the refusals are not the result of a server that does not answer.
HttpsGetRequest Request(const std::string& path, int port)
{
    HttpsGetRequest request;
    request.host = "127.0.0.1";
    request.port = static_cast<std::uint16_t>(port);
    request.path = path;
    request.userAgent = "Tubrix/1.0";
    return request;
}

TEST(UpdateCheckTrustOnWindows, OnlyTheTrustedHostPasses)
{
    const std::atomic<bool> noAbort{false};
    {
        LoopbackHttpsServer server;
        // Stops here if the CA is not trusted, since the refusals below could then pass for the
        // wrong reason.
        ASSERT_TRUE(server.Start()) << "the loopback HTTPS server is not up or its CA could not be trusted";
        struct Case
        {
            const char* what;
            int port;
        };
        const Case cases[] = {
            {"certificate from an untrusted CA", server.untrustedPort},
            {"certificate for another host name", server.wrongHostPort},
            {"plain HTTP", server.plainPort},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const HttpsGetResult result = HttpsGet(Request("/newer", c.port), noAbort);
            EXPECT_EQ(result.outcome, HttpsGetOutcome::Failed) << result.detail;
            EXPECT_TRUE(result.body.empty());
        }
        const HttpsGetResult good = HttpsGet(Request("/newer", server.goodPort), noAbort);
        EXPECT_EQ(good.outcome, HttpsGetOutcome::Done) << good.detail;
        EXPECT_EQ(good.status, 200);
    }
}
} // namespace
