/*
 * Holds the process-wide update check configuration behind a mutex, starting from built-in values
 * that a loopback endpoint from the environment can redirect.
 */
#include "plugin/update_check_config.h"

#include <mutex>

#include "platform/net/update_endpoint.h"

namespace
{
std::mutex configMutex;

UpdateCheckConfig& Config()
{
    static UpdateCheckConfig config;
    return config;
}
} // namespace

UpdateCheckConfig::UpdateCheckConfig()
    : enabled(UpdateCheckEnabledByDefault()), host(BuiltInUpdateHost()), webAddress(BuiltInMakerWebAddress())
{
    LoopbackUpdateEndpoint loopback;
    if (LoopbackUpdateEndpointFromEnvironment(loopback))
    {
        host = "127.0.0.1";
        port = loopback.port;
        caFile = loopback.caFile;
    }
}

UpdateCheckConfig GetUpdateCheckConfig()
{
    // The returned copy is made before the lock is released, so later changes do not reach it.
    std::lock_guard<std::mutex> lock(configMutex);
    return Config();
}

void SetUpdateCheckConfig(const UpdateCheckConfig& config)
{
    std::lock_guard<std::mutex> lock(configMutex);
    Config() = config;
}
