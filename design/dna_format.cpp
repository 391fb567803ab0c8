/*
 * Turns one DNA byte into display text by finding its row in the parameter table, mapping the byte
 * onto that row's range and printing the number with its unit. FormatDnaValue does the mapping and
 * picks the unit and decimals; Compose builds the text in a local buffer and copies it out only
 * when the number fits. The caller's buffer is emptied first, so later failures leave an empty
 * string.
 */
#include "design/dna_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/dna_parameter_table.h"

namespace {

constexpr std::size_t kOutSize = 32;

// Numbers are written with to_chars so that a host's decimal-comma locale never changes the text.
bool Compose(double x, int decimals, bool forceSign, const char* unit, char* out)
{
    char text[128];
    char* p = text;
    char* const end = text + sizeof text - 1;
    // Zero gets a plus as well, giving +0.00, while negative zero keeps the minus that to_chars
    // writes.
    if (forceSign && !std::signbit(x))
        *p++ = '+';
    const auto result = std::to_chars(p, end, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return false;
    p = result.ptr;
    if (unit != nullptr)
    {
        *p++ = ' ';
        const std::size_t unitLength = std::strlen(unit);
        const std::size_t room = static_cast<std::size_t>(end - p);
        const std::size_t take = unitLength < room ? unitLength : room;
        std::memcpy(p, unit, take);
        p += take;
    }
    *p = '\0';
    // Bounded like snprintf: longer text is cut, the buffer is always terminated.
    const std::size_t length = static_cast<std::size_t>(p - text);
    const std::size_t keep = length < kOutSize - 1 ? length : kOutSize - 1;
    std::memcpy(out, text, keep);
    out[keep] = '\0';
    return true;
}

} // namespace

bool FormatDnaValue(std::uint32_t index, std::uint8_t value, char* out)
{
    if (out == nullptr)
        return false;
    out[0] = '\0';
    if (index >= kDnaParameterTable.size())
        return false;
    const DnaParameterSpec& row = kDnaParameterTable[index];
    if (!std::isfinite(row.minimum) || !std::isfinite(row.maximum))
        return false;
    double u = static_cast<double>(value) / 255.0;
    if (row.cubic)
        u = u * u * u;
    // A linear row from 0 to 8000 Hz with byte 51 gives u = 0.2 and x = 1600, printed as 1.60 kHz.
    double x = row.minimum + (row.maximum - row.minimum) * u;
    // Finite bounds can still overflow when subtracted, so the result needs its own test.
    if (!std::isfinite(x) || row.unit == nullptr)
        return false;

    const char* unit = row.unit;
    if (std::strcmp(unit, "Hz") == 0 && x >= 1000.0)
    {
        x /= 1000.0;
        unit = "kHz";
    }
    // Chosen after the change to kHz but before rounding: 9.996 prints as 10.00, 10.04 as 10.0.
    const int decimals = std::fabs(x) < 10.0 ? 2 : 1;
    bool ok = false;
    if (std::strcmp(unit, "dB") == 0)
        ok = Compose(x, decimals, true, "dB", out);
    else if (unit[0] != '\0' && std::strcmp(unit, "%") != 0 && std::strcmp(unit, ".") != 0)
        ok = Compose(x, decimals, false, unit, out);
    else
        ok = Compose(x, decimals, false, nullptr, out);
    if (!ok)
        out[0] = '\0';
    return ok;
}
