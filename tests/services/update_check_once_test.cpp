// StartUpdateCheck asks once per process, however many instances start at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "loopback_https_server.h"
#include "plugin/update_check.h"
#include "plugin/update_check_config.h"

namespace
{
// Counts the requests that reach a loopback server when StartUpdateCheck is called while disabled,
// from eight threads at once, and again after the check is done. The claim lives in process-wide
// data, so the test needs a process in which no check has started, and the disabled call has to
// come first.
TEST(UpdateCheckOncePerProcess, ManyStartsMakeOneRequest)
{
    UpdateCheckData& data = TheUpdateCheckData();
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.Start());

    // Disabled: nothing is started and nothing is claimed.
    UpdateCheckConfig config = GetUpdateCheckConfig();
    config.enabled = false;
    SetUpdateCheckConfig(config);
    StartUpdateCheck();
    EXPECT_FALSE(data.started.load());

    config.enabled = true;
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(server.goodPort);
    config.path = "/once";
    config.caFile = server.caFile;
    SetUpdateCheckConfig(config);

    std::vector<std::thread> constructors;
    for (int i = 0; i < 8; ++i)
        constructors.emplace_back([] { StartUpdateCheck(); });
    for (auto& t : constructors)
        t.join();
    // Waits for the result before StopUpdateCheck, which would abort a check still running. The 20
    // s bound turns a check that never finishes into a failed assertion instead of a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!data.done.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    StartUpdateCheck(); // a later instance
    StopUpdateCheck();

    ASSERT_TRUE(data.done.load());
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        EXPECT_TRUE(data.updateAvailable);
        EXPECT_EQ(data.latestVersion, "2.0");
    }
    const auto lines = server.Requests();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("/once Tubrix/1.0")), 1);
}
} // namespace
