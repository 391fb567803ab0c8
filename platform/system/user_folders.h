#pragma once

#include <optional>
#include <string>

// The current user's documents folder: XDG_DOCUMENTS_DIR from the XDG user-dirs file, else $HOME/Documents.
// Empty when no home folder is known. Creates nothing.
std::string UserDocumentsDirectory();

// Test seam: while an override is set, UserDocumentsDirectory returns it (an empty override means "no
// documents folder") and reads no environment. std::nullopt restores the lookup.
void SetUserDocumentsDirectoryOverride(std::optional<std::string> folder);

// The value of `key` (such as "XDG_DOCUMENTS_DIR") in the text of a user-dirs file, with "$HOME" expanded;
// empty when the key is absent or its value is neither "$HOME..." nor absolute.
std::string ParseXdgUserDir(const std::string& fileText, const std::string& key, const std::string& home);
