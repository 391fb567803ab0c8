#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// Integer members are range-checked on their full 64-bit value: narrowing first would let
// 4294967297 pass as 1.
inline bool IsJsonIntegerInRange(const nlohmann::json& value, std::int64_t lo, std::int64_t hi)
{
    if (value.is_number_unsigned())
    {
        const std::uint64_t v = value.get<std::uint64_t>();
        return hi >= 0 && v <= static_cast<std::uint64_t>(hi) && (lo < 0 || v >= static_cast<std::uint64_t>(lo));
    }
    if (value.is_number_integer())
    {
        const std::int64_t v = value.get<std::int64_t>();
        return v >= lo && v <= hi;
    }
    return false;
}

inline bool IsJsonIntegerEqualTo(const nlohmann::json& value, std::int64_t expected)
{
    return IsJsonIntegerInRange(value, expected, expected);
}

// The value saturated to the 32-bit range, so an out-of-range value still fails the caller's range test.
inline std::int32_t SaturatedJsonInt32(const nlohmann::json& value)
{
    if (value.is_number_unsigned())
    {
        const std::uint64_t v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(v);
    }
    const std::int64_t v = value.get<std::int64_t>();
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
