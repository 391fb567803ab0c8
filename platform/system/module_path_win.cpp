#include "platform/system/module_path.h"

#include <windows.h>

#include "platform/system/windows_text.h"

namespace {

// Any function of this file stands for the module: the static library is linked into exactly one module.
void ModuleAnchor() {}

HMODULE ModuleOfThisCode()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module))
        return nullptr;
    return module;
}

// The file name of a module, however long: the buffer grows until the name fits.
std::wstring ModuleFileName(HMODULE module)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
        {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

ModuleLocation ThisModuleLocation()
{
    ModuleLocation location;
    const HMODULE module = ModuleOfThisCode();
    if (module == nullptr)
        return location;
    location.file = Utf8FromWide(ModuleFileName(module));
    location.isMainProgram = module == GetModuleHandleW(nullptr);
    return location;
}

const void* ThisModuleHandle()
{
    return ModuleOfThisCode();
}

std::string ParentFolder(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && IsSeparator(trimmed.back()))
        trimmed.pop_back();
    const std::size_t separator = trimmed.find_last_of("\\/");
    if (separator == std::string::npos)
        return {};
    // A drive's root keeps its separator ("C:\"), as "/" does on Linux.
    if (separator == 0 || (separator == 2 && trimmed[1] == ':'))
        return trimmed.substr(0, separator + 1);
    return trimmed.substr(0, separator);
}
