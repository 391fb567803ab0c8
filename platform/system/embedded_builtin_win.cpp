#include "platform/system/embedded_builtin.h"

#include <windows.h>

#include "platform/system/module_path.h"
#include "platform/system/windows_text.h"

namespace {

// An RCDATA resource of `module`, or null data; one under 8 bytes counts as missing (no real resource of
// ours is that small, and a stub left by a broken resource script is).
EmbeddedResource LoadWinResource(HMODULE module, std::string_view name)
{
    const std::wstring wideName = WideFromUtf8(name);
    if (module == nullptr || wideName.empty())
        return {};
    HRSRC found = FindResourceW(module, wideName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr)
        return {};
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr || size < 8)
        return {};
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr)
        return {};
    return {static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(size)};
}

} // namespace

EmbeddedResource FindBuiltInResource(std::string_view name)
{
    // The resources live in the module that holds this code (the plug-in DLL, not the host's program).
    return LoadWinResource(static_cast<HMODULE>(const_cast<void*>(ThisModuleHandle())), name);
}
