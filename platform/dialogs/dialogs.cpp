#include "platform/dialogs/dialogs.h"

std::string DialogFolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithSaveExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    const std::string suffix = "." + extension;
    const auto slash = path.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leaf that is only the suffix (".tbx") is a hidden name without extension.
    if (leaf.size() > suffix.size() && leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path;
    return path + suffix;
}
