#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The per-user settings file: the editor theme and the date of the last update notice. Both
// settings are process-wide, so every instance reads and writes the same values.
struct PluginSettings
{
    static constexpr const char* kFileName = "Brenvale.Tubrix.settings.json";
    static constexpr const char* kFormat = "com.brenvale.tubrix.settings";
    static constexpr int kSettingsVersion = 1;
};

// The per-user data folder, UTF-8; empty when the system names none.
std::string GetLocalAppDataFolder();

// Full path of the settings file; empty when the folder is empty.
std::string GetSettingsFilePath();

// Reads the file and applies it. Silent on every failure; never throws.
void LoadSettings();

// Applies a parsed settings document. Throws the JSON library's type error when "format" is
// not a string or "settingsVersion" not a number (LoadSettings catches it).
void ApplySettingsJson(const nlohmann::json& doc);

// The document SaveSettings writes, as text (indent 2, final line feed).
std::string SettingsFileText();

// Replaces the file with the current process-wide values. Silent on every failure.
void SaveSettings();
