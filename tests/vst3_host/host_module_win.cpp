// Loading a built bundle's library on Windows: Contents\x86_64-win\<name>.vst3 with LoadLibraryW (the
// path in UTF-16, so folder names with spaces or non-ASCII characters load), entered through InitDll and
// left through ExitDll.
#include "tests/vst3_host/host_objects.h"

#include <windows.h>

#include "platform/system/windows_text.h"

namespace vst3host
{

namespace
{
// Must run straight after the failed load, since later Windows calls can overwrite the thread's
// last error.
std::string LastErrorText()
{
    return "LoadLibraryW failed with error " + std::to_string(GetLastError());
}
} // namespace

Module::Module(const std::string& bundlePath)
{
    const std::size_t separator = bundlePath.find_last_of("/\\");
    std::string name = bundlePath.substr(separator == std::string::npos ? 0 : separator + 1);
    // The library keeps the bundle's full name, extension included: C:\p\A.vst3 gives
    // C:\p\A.vst3\Contents\x86_64-win\A.vst3. Both slash kinds are accepted as separators in the
    // given path.
    libraryPath = bundlePath + "\\Contents\\x86_64-win\\" + name;
    const std::wstring widePath = WideFromUtf8(libraryPath);
    HMODULE module = LoadLibraryW(widePath.c_str());
    if (!module)
    {
        mError = LastErrorText();
        return;
    }
    // Stored before the entry points are checked, so that the destructor unloads the library after
    // an early return as well.
    mHandle = module;
    using Entry = bool (*)();
    using GetFactory = void* (*)();
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
    auto getFactory = reinterpret_cast<GetFactory>(reinterpret_cast<void*>(GetProcAddress(module, "GetPluginFactory")));
    // ExitDll is looked up before InitDll runs, so a library that could not be left again is never
    // entered.
    if (!entry || !getFactory || !GetProcAddress(module, "ExitDll"))
    {
        mError = "an entry point is missing";
        return;
    }
    if (!entry())
    {
        mError = "InitDll failed";
        return;
    }
    mEntered = true;
    mFactory = static_cast<v3_plugin_factory_cpp**>(getFactory());
    if (!mFactory)
        mError = "GetPluginFactory returned null";
}

// The order matters: the factory's code lies in the library, so its reference goes first, then
// ExitDll runs, then the library is unloaded. ExitDll is called only if InitDll succeeded.
Module::~Module()
{
    if (mFactory)
        (*mFactory)->unref(mFactory);
    if (mEntered)
        if (auto exitFn = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(
                GetProcAddress(static_cast<HMODULE>(mHandle), "ExitDll"))))
            exitFn();
    if (mHandle)
        FreeLibrary(static_cast<HMODULE>(mHandle));
}

void* Module::Symbol(const char* name) const
{
    return mHandle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name)) : nullptr;
}

} // namespace vst3host
