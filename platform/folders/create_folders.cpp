/*
 * Creates the folder chain with non-throwing filesystem calls, then queries the result, so true
 * means a directory was found there.
 */
#include "platform/folders/create_folders.h"
#include "platform/system/utf8_path.h"

#include <filesystem>
#include <system_error>

bool CreateFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(folder), ec);
    if (ec)
        return false;
    return std::filesystem::is_directory(PathFromUtf8(folder), ec);
}
