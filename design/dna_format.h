#pragma once

#include <cstdint>

// Physical value of DNA byte `index` holding `value`, with its unit, into `out` (at least 32 bytes).
// Every failure but a null `out` leaves the empty text there and returns false.
bool FormatDnaValue(std::uint32_t index, std::uint8_t value, char* out);
