// The Linux module entry points of a VST3 bundle's library. Hosts call ModuleEntry after loading the
// library and ModuleExit before unloading it; GetPluginFactory is the product's own (its registration).

#include <atomic>

#include "platform/vst3/vst3_api.h"

namespace
{
std::atomic<int> gModuleEntries{0};
}

TUBRIX_VST3_EXPORT bool ModuleEntry(void*)
{
    ++gModuleEntries;
    return true;
}

TUBRIX_VST3_EXPORT bool ModuleExit()
{
    // An unbalanced exit is answered as a failure rather than counted below zero.
    int entries = gModuleEntries.load();
    while (entries > 0 && !gModuleEntries.compare_exchange_weak(entries, entries - 1))
    {
    }
    return entries > 0;
}
