#pragma once
// The clipboard text of a DNA block: its bytes in decimal, separated by single spaces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string DnaClipboardText(const std::uint8_t* bytes, std::size_t count);

// Reads exactly count byte values (unsigned decimal, each after white space; a leading '+' is taken, a '-'
// only before zero) followed by nothing but white space. False, with bytes untouched, on anything else.
bool ParseDnaClipboardText(const std::string& text, std::size_t count, std::vector<std::uint8_t>& bytes);
