#pragma once

#include <string>

// Whether a UTF-8 path text is an absolute file path on this system. On Linux that is a path from the
// root without a backslash (a backslash marks a path written on Windows); on Windows a path with a drive
// and a root ("C:\...", "C:/...") or a network path ("\\server\share\...").
bool IsNativeAbsolutePath(const std::string& path);
