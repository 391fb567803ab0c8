// The Windows module entry points of a VST3 bundle's DLL. Hosts call InitDll after loading it and ExitDll
// before unloading it; GetPluginFactory is the product's own (its registration).

#include <atomic>

#include "platform/vst3/vst3_api.h"

namespace
{
std::atomic<int> gModuleEntries{0};
}

TUBRIX_VST3_EXPORT bool InitDll()
{
    ++gModuleEntries;
    return true;
}

TUBRIX_VST3_EXPORT bool ExitDll()
{
    // An unbalanced exit is answered as a failure rather than counted below zero.
    int entries = gModuleEntries.load();
    while (entries > 0 && !gModuleEntries.compare_exchange_weak(entries, entries - 1))
    {
    }
    return entries > 0;
}
