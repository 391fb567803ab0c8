/*
 * Works out where presets live and which design to start with. The user folder is derived from the
 * documents folder, the factory folder from the location of the running module, and
 * DefaultDesignPath looks in a given factory folder before falling back to the embedded design. No
 * folder is created here, and an empty text stands for an unknown folder.
 */
#include "design/preset_folders.h"

#include <filesystem>

#include "design/design_file.h"
#include "platform/system/module_path.h"
#include "platform/system/user_folders.h"
#include "platform/system/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// '/' everywhere, and the system's own separator ('\\' on Windows).
bool IsSeparator(char c)
{
    return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}

// Trailing separators are dropped first, so "a/Resources/" gives "Resources"; a text of separators
// alone gives the empty text.
std::string LastComponent(const std::string& folder)
{
    std::string trimmed = folder;
    while (!trimmed.empty() && IsSeparator(trimmed.back()))
        trimmed.pop_back();
    std::size_t start = trimmed.size();
    while (start > 0 && !IsSeparator(trimmed[start - 1]))
        --start;
    return trimmed.substr(start);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}

} // namespace

std::string UserPresetDirectory()
{
    const std::string documents = UserDocumentsDirectory();
    if (documents.empty())
        return {};
    return Join(Join(documents, "Tubrix"), "Presets");
}

std::string FactoryPresetDirectoryFor(const std::string& moduleFile, bool isPluginLibrary)
{
    std::string folder = ParentFolder(moduleFile);
    // Without a known module folder the result would be relative to whatever the host's working folder is.
    if (folder.empty())
        return {};
    // For a library in Contents/<architecture>/ this climbs to Contents and enters Resources. The
    // check below then finds Resources already in place and adds no second one, as it also does
    // for a program lying directly in such a folder.
    if (isPluginLibrary)
        folder = Join(ParentFolder(folder), "Resources");
    if (LastComponent(folder) != "Resources")
        folder = Join(folder, "Resources");
    return Join(folder, "Presets");
}

std::string FactoryPresetDirectory()
{
    const ModuleLocation module = ThisModuleLocation();
    return FactoryPresetDirectoryFor(module.file, !module.isMainProgram);
}

std::string DefaultDesignPath(const std::string& factoryFolder)
{
    if (!factoryFolder.empty())
    {
        const fs::path candidate = PathFromUtf8(factoryFolder) / "Default.tbx";
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(candidate, ec);
        // A missing file, a link or a folder of that name all lead to the embedded address.
        if (!ec && fs::is_regular_file(status))
            return Utf8FromPath(candidate);
    }
    return kFactoryDefaultAddress;
}
