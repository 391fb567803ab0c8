/*
 * Converts a run of bytes to space-separated decimal text and back. Parsing demands exactly the
 * requested number of values and changes the caller's vector only when the whole text fits.
 */
#include "editor/dna_clipboard.h"

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipSpace(const std::string& text, std::size_t& p)
{
    while (p < text.size() && IsSpace(text[p]))
        ++p;
}

// One value 0..255; anything larger (or a negative number other than zero) fails like a malformed one.
bool ReadByte(const std::string& text, std::size_t& p, std::uint8_t& out)
{
    SkipSpace(text, p);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
    {
        negative = text[p] == '-';
        ++p;
    }
    if (p >= text.size() || !IsDigit(text[p]))
        return false;
    unsigned value = 0;
    while (p < text.size() && IsDigit(text[p]))
    {
        value = value * 10u + static_cast<unsigned>(text[p] - '0');
        // Checking after each digit keeps the value at 255 or less before the next multiplication,
        // so long digit runs cannot overflow: "256" goes 2, 25, 256 and stops.
        if (value > 255u)
            return false;
        ++p;
    }
    // Lets "-0" through as zero.
    if (negative && value != 0u)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}
} // namespace

std::string DnaClipboardText(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ' ';
        text += std::to_string(static_cast<unsigned>(bytes[i]));
    }
    return text;
}

bool ParseDnaClipboardText(const std::string& text, std::size_t count, std::vector<std::uint8_t>& bytes)
{
    // Filled in a local vector so that a failure halfway leaves `bytes` untouched.
    std::vector<std::uint8_t> values(count);
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadByte(text, p, values[i]))
            return false;
    SkipSpace(text, p);
    // Surplus values or stray text after the last value make the parse fail.
    if (p != text.size())
        return false;
    bytes = std::move(values);
    return true;
}
