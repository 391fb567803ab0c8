/*
 * Turns SIGINT and SIGTERM into a store to the caller's flag, whose address is kept before the
 * handlers go in so that the first signal finds it.
 */
#include "platform/app/stop_request.h"

#include <csignal>

namespace
{
std::atomic<bool>* gFlag = nullptr;

void OnSignal(int)
{
    if (gFlag)
        gFlag->store(true);
}
} // namespace

void InstallStopRequestHandlers(std::atomic<bool>& flag)
{
    gFlag = &flag;
    struct sigaction sa = {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
