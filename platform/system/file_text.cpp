/*
 * Chooses the decoding from the leading byte-order mark alone, then turns UTF-16 units into code
 * points and those into UTF-8; unmarked bytes are not validated.
 */
#include "platform/system/file_text.h"

namespace
{
// Expects no surrogate and nothing above 0x10FFFF, which the caller guarantees, so four bytes are
// enough.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian)
{
    constexpr char32_t kReplacement = 0xFFFD;
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    // Comparing at + 1 rather than subtracting from size() keeps empty input from wrapping around.
    for (; at + 1 < bytes.size(); at += 2)
    {
        const char32_t c = unit(at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size())
        {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half; the loop's own step skips the high one.
                at += 2;
                continue;
            }
        }
        // An unpaired high surrogate uses up only its own unit, so the unit after it is still
        // decoded.
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
    }
    if (at < bytes.size())
        AppendUtf8(out, kReplacement);
    return out;
}
} // namespace

std::string Utf8TextFromFileBytes(std::string_view bytes)
{
    // substr clamps to the length, so shorter or empty input just compares unequal.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return Utf8FromUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return Utf8FromUtf16(bytes.substr(2), true);
    return std::string(bytes);
}
