#include "platform/folders/user_data_folder.h"

#include <mutex>

#include <windows.h>
#include <shlobj.h>

#include "platform/system/windows_text.h"

namespace
{
std::mutex overrideMutex;
std::optional<std::string> folderOverride;

// The current value of a shell folder, UTF-8; empty when the system gives none.
std::string ShellFolder(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return Utf8FromWide(folder);
}
} // namespace

// Windows keeps small per-user files in the local application-data folder, both the settings and the
// stand-alone program's preferences.
std::string UserConfigFolder()
{
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

std::string UserDataFolder()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (folderOverride)
            return *folderOverride;
    }
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

void SetUserDataFolderOverride(std::optional<std::string> folder)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    folderOverride = std::move(folder);
}
