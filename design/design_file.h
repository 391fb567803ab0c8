#pragma once

#include <cstddef>
#include <string>

#include "design/design.h"

// Stands for the embedded factory design wherever a design path is expected. Openers compare the whole path
// with it before they treat a path as a file.
inline constexpr const char* kFactoryDefaultAddress = "tubrix-resource://Default.tbx";

// Design files larger than this are refused unread: every preset scan reads every file.
inline constexpr std::size_t kMaxDesignFileBytes = 1024 * 1024;

// Reads a .tbx file (a leading UTF-8 byte order mark is accepted). On failure `out` is untouched.
bool LoadDesignFile(const std::string& path, Design& out, std::string& error);

// Validates, then writes the design in the pretty form (2-space indent, one final line feed, no byte order
// mark). The old content stays whole until the new one is complete.
bool SaveDesignFile(const std::string& path, const Design& design, std::string& error);

// The text of a design file for `design`, without validation; throws the JSON library's exception for a
// text that is not valid UTF-8.
std::string DesignFileText(const Design& design);

// Reads the embedded factory design. On failure `out` is untouched.
bool LoadFactoryDefaultDesign(Design& out, std::string& error);

// Reads the design a path stands for: the embedded design at kFactoryDefaultAddress, else a design file.
bool LoadDesignAt(const std::string& path, Design& out, std::string& error);
