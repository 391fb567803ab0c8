#include "platform/system/native_path.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

// Decided on the text itself: the standard library's path of this toolchain does not take a network
// path's "\\server" for a root name.
bool IsNativeAbsolutePath(const std::string& path)
{
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && IsSeparator(path[2]))
        return true;
    // \\server\share\...: two separators, then a server name.
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}
