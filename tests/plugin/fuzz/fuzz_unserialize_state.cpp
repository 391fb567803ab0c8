// Fuzz target: random state chunks into one instance. A refused chunk must leave the instance as it was;
// an accepted one must restore and save again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "design/plugin_state.h"
#include "plugin/tubrix.h"

namespace
{
Tubrix& Instance()
{
    static std::unique_ptr<Tubrix> plug = [] {
        auto p = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
        // No disk access per input.
        p->factoryFolder.clear();
        p->userFolder.clear();
        return p;
    }();
    return *plug;
}

[[noreturn]] void Fail()
{
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tubrix& plug = Instance();
    IByteChunk chunk;
    if (size > 0 && chunk.PutBytes(data, static_cast<int>(size)) == 0)
        return 0;
    const PluginState before = plug.pluginState;
    const int pos = plug.HostSetState(chunk, 0);
    if (pos < 0)
    {
        if (!(plug.pluginState == before))
            Fail();
        return 0;
    }
    if (pos > chunk.Size() || pos < 12)
        Fail();
    if (!plug.HostRestoreDone())
        Fail();
    IByteChunk saved;
    if (!plug.HostGetState(saved))
        Fail();
    if (plug.HostSetState(saved, 0) != saved.Size())
        Fail();
    plug.DrainRetiredSnapshots();
    return 0;
}
