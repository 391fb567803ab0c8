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

// A base directory by the XDG rules: the variable when it is absolute (a relative one is invalid and must
// be ignored), else `underHome` below an absolute HOME, else nothing.
std::string XdgBaseFolder(const char* xdgValue, const char* home, const char* underHome)
{
    if (IsAbsolute(xdgValue))
        return WithoutTrailingSeparators(xdgValue);
    if (IsAbsolute(home))
        return WithoutTrailingSeparators(home) + (std::string(home) == "/" ? "" : "/") + underHome;
    return {};
}
} // namespace

std::string UserDataFolderFrom(const char* xdgDataHome, const char* home)
{
    return XdgBaseFolder(xdgDataHome, home, ".local/share");
}

std::string UserConfigFolder()
{
    return XdgBaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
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
