#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths travel through the program as UTF-8 text. A std::filesystem::path made from a plain std::string
// reads it in the system's narrow encoding, which on Windows is the ANSI code page, not UTF-8: these two
// convert through char8_t instead, so a non-ASCII name stays the same name on every system.

inline std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The same path written with the system's own separators: a '/' becomes '\' on Windows, where both
// separate; elsewhere the text stays as it is.
inline std::string WithNativeSeparators(std::string_view utf8)
{
    try
    {
        return Utf8FromPath(PathFromUtf8(utf8).make_preferred());
    }
    catch (...)
    {
        return std::string(utf8); // text that is no path on this system is shown as it came
    }
}
