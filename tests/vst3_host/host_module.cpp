// Loading a built bundle's library on Linux: Contents/x86_64-linux/<name>.so with dlopen, entered through
// ModuleEntry and left through ModuleExit.
#include "tests/vst3_host/host_objects.h"

#include <dlfcn.h>

namespace vst3host
{

Module::Module(const std::string& bundlePath)
{
    libraryPath = bundlePath + "/Contents/x86_64-linux/";
    const std::size_t slash = bundlePath.find_last_of('/');
    std::string name = bundlePath.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    libraryPath += name + ".so";
    // The library stays mapped after dlclose, as in hosts that never unload: the leak checker at exit
    // cannot walk the thread-local storage of an unmapped library.
    mHandle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!mHandle)
    {
        const char* e = dlerror();
        mError = e ? e : "dlopen failed";
        return;
    }
    using Entry = bool (*)(void*);
    using GetFactory = void* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(mHandle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory>(dlsym(mHandle, "GetPluginFactory"));
    if (!entry || !getFactory || !dlsym(mHandle, "ModuleExit"))
    {
        mError = "an entry point is missing";
        return;
    }
    if (!entry(mHandle))
    {
        mError = "ModuleEntry failed";
        return;
    }
    mEntered = true;
    mFactory = static_cast<v3_plugin_factory_cpp**>(getFactory());
    if (!mFactory)
        mError = "GetPluginFactory returned null";
}

Module::~Module()
{
    if (mFactory)
        (*mFactory)->unref(mFactory);
    if (mEntered)
        if (auto exitFn = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")))
            exitFn();
    if (mHandle)
        dlclose(mHandle);
}

void* Module::Symbol(const char* name) const
{
    return mHandle ? dlsym(mHandle, name) : nullptr;
}

} // namespace vst3host
