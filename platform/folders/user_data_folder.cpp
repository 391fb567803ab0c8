#include "platform/folders/user_data_folder.h"

#include <cstdlib>
#include <mutex>

namespace
{
std::mutex overrideMutex;
std::optional<std::string> folderOverride;

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::string UserDataFolderFrom(const char* xdgDataHome, const char* home)
{
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and must be ignored.
    if (IsAbsolute(xdgDataHome))
        return WithoutTrailingSeparators(xdgDataHome);
    if (IsAbsolute(home))
        return WithoutTrailingSeparators(home) + (std::string(home) == "/" ? ".local/share" : "/.local/share");
    return {};
}

std::string UserDataFolder()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (folderOverride)
            return *folderOverride;
    }
    return UserDataFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void SetUserDataFolderOverride(std::optional<std::string> folder)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    folderOverride = std::move(folder);
}
