#pragma once

#include <string>

// Creates folder and its missing parents; an existing folder is no error. False when the folder
// text is empty or the folder does not exist afterwards.
bool CreateFolders(const std::string& folder);
