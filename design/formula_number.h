#pragma once

#include <cstdint>

// Number reading for formulas and scripts. Both always use the "C" locale, so a host that switched
// the process to a decimal-comma locale cannot change what a design file means.

// Reads a double by the C library's rules (decimal, hexadecimal after 0x, inf, nan) from a
// NUL-terminated text. Returns the number of bytes consumed; 0 when no number stands at `text`.
std::uint64_t ReadCDouble(const char* text, double& value);

enum class Int32ReadResult {
    Ok,          // a number filled the whole text
    NoDigits,    // no number could be read
    OutOfRange,  // the number lies outside the 32-bit signed range
    TrailingText // a number was read but characters follow it
};

// Reads a base-10 32-bit integer by the C library's rules (leading whitespace and one sign accepted)
// from `text` of `length` bytes, which must be followed by a NUL byte. `value` is set for Ok and
// TrailingText.
Int32ReadResult ReadCInt32(const char* text, std::uint64_t length, std::int32_t& value);
