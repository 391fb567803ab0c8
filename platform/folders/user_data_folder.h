#pragma once

#include <optional>
#include <string>

// The per-user data folder (XDG data home): where small per-user files such as the settings live.

// The rule on its own: XDG_DATA_HOME when it is an absolute path, else HOME followed by
// "/.local/share" when HOME is an absolute path, else the empty text. Null means unset.
std::string UserDataFolderFrom(const char* xdgDataHome, const char* home);

// The folder for the current process, UTF-8, without a trailing separator; empty when the
// environment names none. Creates nothing.
std::string UserDataFolder();

// The per-user config folder (XDG config home) by the same rule: XDG_CONFIG_HOME when absolute, else
// HOME followed by "/.config", else empty. Creates nothing.
std::string UserConfigFolder();

// Test seam: while an override is set, UserDataFolder returns it (an empty override means
// "no folder") and reads no environment. std::nullopt restores the lookup.
void SetUserDataFolderOverride(std::optional<std::string> folder);
