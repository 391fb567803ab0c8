#pragma once

#include <string>

// Writes bytes to path so that path holds either its old content or the complete new one,
// never a part: the bytes go to a temporary file in the same folder, which is flushed to disk,
// closed and then renamed over path. On failure the temporary file is removed, path is left as
// it was, and error names the step that failed.
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error);

// Creates folder and its missing parents; an existing folder is no error.
bool CreateFolders(const std::string& folder);
