#pragma once

#include <string>

// The current user's documents folder: XDG_DOCUMENTS_DIR from the XDG user-dirs file, else $HOME/Documents.
// Empty when no home folder is known. Creates nothing.
std::string UserDocumentsDirectory();

// The value of `key` (such as "XDG_DOCUMENTS_DIR") in the text of a user-dirs file, with "$HOME" expanded;
// empty when the key is absent or its value is neither "$HOME..." nor absolute.
std::string ParseXdgUserDir(const std::string& fileText, const std::string& key, const std::string& home);
