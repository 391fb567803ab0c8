/*
 * Asks the dynamic loader which module holds the address of a local function, and takes that
 * module's file from the link map or, for the main program, from /proc/self/exe. ParentFolder
 * works on the text alone and does not look at the file system.
 */
#include "platform/system/module_path.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// Any function of this file stands for the module: the static library is linked into exactly one module.
void ModuleAnchor() {}

std::string RealPath(const char* path)
{
    char resolved[PATH_MAX];
    if (path == nullptr || ::realpath(path, resolved) == nullptr)
        return {};
    return resolved;
}

std::string ProgramFile()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

ModuleLocation ThisModuleLocation()
{
    ModuleLocation location;
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&ModuleAnchor), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) !=
            0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0')
    {
        location.file = RealPath(map->l_name);
        // When the path cannot be resolved, for instance because the library was deleted after
        // loading, the loader's own name for it is kept.
        if (location.file.empty())
            location.file = map->l_name;
        location.isMainProgram = false;
        return location;
    }
    // The main program's link map carries no name; the kernel knows its file.
    location.file = ProgramFile();
    location.isMainProgram = true;
    return location;
}

const void* ThisModuleHandle()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

std::string ParentFolder(const std::string& path)
{
    // One character always stays, so "/" remains the root: "/a/b//" is cut to "/a/b" and gives
    // "/a", while "/a" gives "/".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}
