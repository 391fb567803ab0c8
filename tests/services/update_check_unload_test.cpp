// Unloading while the worker waits on a server that never answers: the join returns promptly.
#include <gtest/gtest.h>

#include <chrono>

#include "loopback_https_server.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"

namespace
{
TEST(UpdateCheckUnload, AbortEndsAWaitingWorker)
{
    UpdateCheckData& data = TheUpdateCheckData();
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Start());

    UpdateCheckConfig config;
    config.enabled = true;
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(server.goodPort);
    config.path = "/stall"; // holds the connection for 8 s without a byte
    config.caFile = server.caFile;
    config.stallTimeout = std::chrono::milliseconds(30000);
    config.deadline = std::chrono::milliseconds(30000);
    SetUpdateCheckConfig(config);

    StartUpdateCheck();
    ASSERT_TRUE(data.started.load());
    // Let the request reach the server before the unload.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests().empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(server.Requests().empty());

    const auto before = std::chrono::steady_clock::now();
    StopUpdateCheck();
    const auto waited = std::chrono::steady_clock::now() - before;

    // Without the abort the worker would wait for the server's 8 s hold (or the 30 s limits).
    EXPECT_LT(waited, std::chrono::seconds(4));
    EXPECT_TRUE(data.done.load());
    std::lock_guard<std::mutex> lock(data.updateMutex);
    EXPECT_FALSE(data.updateAvailable);
}
} // namespace
