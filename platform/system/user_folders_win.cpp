/*
 * Returns the override when one is set, read under its mutex, and otherwise asks the shell for the
 * personal folder; a failed query gives an empty string.
 */
#include "platform/system/user_folders.h"

#include <mutex>

#include <windows.h>
#include <shlobj.h>

#include "platform/system/windows_text.h"

namespace {

std::mutex gOverrideMutex;
std::optional<std::string> gDocumentsOverride;

} // namespace

void SetUserDocumentsDirectoryOverride(std::optional<std::string> folder)
{
    const std::lock_guard lock(gOverrideMutex);
    gDocumentsOverride = std::move(folder);
}

std::string UserDocumentsDirectory()
{
    {
        const std::lock_guard lock(gOverrideMutex);
        if (gDocumentsOverride)
            return *gDocumentsOverride;
    }
    wchar_t folder[MAX_PATH] = {};
    // Without CSIDL_FLAG_CREATE the query creates no folder.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return Utf8FromWide(folder);
}
