/*
 * Compares and splits paths by their text alone, and gives the error text and dialogs that design
 * handling uses. Folder and file tests share one normalisation, so different spellings of a path
 * agree.
 */
#include <filesystem>

#include "platform/dialogs/graphics_dialogs.h"
#include "plugin/design_handling.h"
#include "plugin/tubrix.h"
#include "platform/system/utf8_path.h"

namespace
{
// Lexically normal, without a trailing separator (the root keeps its own).
std::filesystem::path NormalFolder(const std::filesystem::path& folder)
{
    std::filesystem::path normal = folder.lexically_normal();
    // "/a/b/" has an empty filename and becomes "/a/b"; "/" has no relative part and is kept.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}
} // namespace

bool IsInFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.empty())
        return false;
    try
    {
        const std::filesystem::path file = PathFromUtf8(path).lexically_normal();
        // A path ending in a separator, such as "/a/b/", names no file.
        if (!file.has_filename())
            return false;
        // "/p/x/../a.tbx" lies in "/p/", but "/p/sub/a.tbx" does not.
        return NormalFolder(file.parent_path()) == NormalFolder(PathFromUtf8(folder));
    }
    catch (...)
    {
        return false;
    }
}

bool SameNormalPath(const std::string& a, const std::string& b)
{
    try
    {
        return PathFromUtf8(a).lexically_normal() == PathFromUtf8(b).lexically_normal();
    }
    catch (...)
    {
        // A path that can't be converted matches nothing.
        return false;
    }
}

std::string FolderPartOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // "/p/a.tbx" gives "/p/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DesignFileErrorText(const std::string& verb, const std::string& reason)
{
    return "Could not " + verb + " Tubrix design:\n" + reason;
}

IDialogs* OpenEditorDialogs(const Tubrix& plug)
{
    return DialogsOfGraphics(plug.GetUI());
}
