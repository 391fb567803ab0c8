#include "plugin/settings_file.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "design/json_integer.h"
#include "editor/theme_palette.h"
#include "platform/folders/create_folders.h"
#include "platform/system/file_replace.h"
#include "platform/folders/user_data_folder.h"
#include "plugin/update_check.h"
#include "platform/system/utf8_path.h"

namespace
{
// "settingsVersion" read as an integer. The full value is checked first: a plain narrowing
// would let 4294967297 pass as 1.
bool IsVersionOne(const nlohmann::json& version)
{
    if (version.is_number_integer())
        return IsJsonIntegerEqualTo(version, 1);
    if (version.is_number_float())
    {
        const double v = version.get<double>();
        return v >= 1.0 && v < 2.0; // an integer read truncates toward zero
    }
    // Not a number: the same type error the library raises for a typed read.
    (void)version.get<int>();
    return false;
}
} // namespace

std::string GetLocalAppDataFolder()
{
    return UserDataFolder();
}

std::string GetSettingsFilePath()
{
    const std::string folder = GetLocalAppDataFolder();
    if (folder.empty())
        return {};
    return Utf8FromPath(PathFromUtf8(folder) / PluginSettings::kFileName);
}

void ApplySettingsJson(const nlohmann::json& doc)
{
    if (!doc.is_object())
        return;
    const std::string format = doc.value("format", std::string());
    const auto version = doc.find("settingsVersion");
    const bool versionOk = version != doc.end() && IsVersionOne(*version);
    if (format != PluginSettings::kFormat || !versionOk)
        return;

    const auto theme = doc.find("theme");
    if (theme != doc.end() && theme->is_string())
    {
        const auto& text = theme->get_ref<const std::string&>();
        if (text == "dark")
            ApplyTheme(true);
        else if (text == "light")
            ApplyTheme(false);
    }

    const auto date = doc.find("lastUpdateNoticeDate");
    if (date != doc.end() && date->is_string())
    {
        UpdateCheckData& data = TheUpdateCheckData();
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.lastNoticeDate = date->get<std::string>();
    }
}

void LoadSettings()
{
    try
    {
        const std::string path = GetSettingsFilePath();
        if (path.empty())
            return;
        // Only a regular file: a FIFO would block the host's thread, a folder cannot be read.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec))
            return;
        std::ifstream in(PathFromUtf8(path), std::ios::binary);
        if (!in)
            return;
        const nlohmann::json doc = nlohmann::json::parse(in);
        ApplySettingsJson(doc);
    }
    catch (...)
    {
        // A malformed or unreadable file is ignored; the current values stay.
    }
}

std::string SettingsFileText()
{
    nlohmann::json doc = nlohmann::json::object();
    doc["format"] = PluginSettings::kFormat;
    doc["settingsVersion"] = PluginSettings::kSettingsVersion;
    doc["theme"] = darkTheme ? "dark" : "light";
    {
        UpdateCheckData& data = TheUpdateCheckData();
        std::lock_guard<std::mutex> lock(data.updateMutex);
        doc["lastUpdateNoticeDate"] = data.lastNoticeDate;
    }
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void SaveSettings()
{
    try
    {
        const std::string path = GetSettingsFilePath();
        if (path.empty())
            return;
        const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
        if (!CreateFolders(folder))
            return;
        // Through a temporary file renamed over the old one: a crash or a full disk never leaves a
        // half-written settings file.
        AtomicReplaceFile(path, SettingsFileText());
    }
    catch (...)
    {
        // Settings are a convenience: a failed write changes nothing and shows nothing.
    }
}
