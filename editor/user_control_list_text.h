#pragma once
// Fitting a control's name into the room its row leaves for it.

#include <functional>
#include <string>

// name when it fits in room; else its longest prefix of whole UTF-8 characters followed by "..." that fits;
// else "..." alone when that fits; else nothing. measure gives a text's drawn width. Widths grow with the
// prefix, so the prefix is found by a binary search: a few measurements even for a very long name.
std::string ShortenNameToWidth(const std::string& name, float room,
                               const std::function<float(const std::string&)>& measure);
