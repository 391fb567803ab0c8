/*
 * Walks UTF-8 text by byte offset and turns foreign bytes into valid text. The three cursor
 * functions limit an offset to the text's size and move it over continuation bytes; PreviousStart
 * and NextStart first snap back, so an offset inside a character counts as that character.
 * CutLength expects a start that is already on a boundary, while Sanitize makes no assumption and
 * checks each sequence against the encoding's rules.
 */
#include "editor/utf8_text.h"

#include <algorithm>

namespace editor_utf8
{
std::uint64_t SnapBack(const std::string& text, std::uint64_t offset)
{
    std::uint64_t c = std::min<std::uint64_t>(offset, text.size());
    // An offset equal to the size is kept as it is: the end is a valid caret place and has no byte
    // to test.
    while (c > 0 && c < text.size() && IsContinuation(static_cast<unsigned char>(text[c])))
        --c;
    return c;
}

std::uint64_t PreviousStart(const std::string& text, std::uint64_t offset)
{
    std::uint64_t c = SnapBack(text, offset);
    if (c == 0)
        return 0;
    --c;
    while (c > 0 && IsContinuation(static_cast<unsigned char>(text[c])))
        --c;
    return c;
}

std::uint64_t NextStart(const std::string& text, std::uint64_t offset)
{
    std::uint64_t c = SnapBack(text, offset);
    if (c >= text.size())
        return text.size();
    ++c;
    while (c < text.size() && IsContinuation(static_cast<unsigned char>(text[c])))
        ++c;
    return c;
}

std::uint64_t CutLength(const std::string& text, std::uint64_t from, std::uint64_t maxBytes)
{
    if (from >= text.size())
        return 0;
    const std::uint64_t available = text.size() - from;
    if (maxBytes >= available)
        return available;
    // Here end lies below the size, so text[end] can be read. With "a" followed by a two-byte
    // character and maxBytes 2, end moves from 2 to 1 and only the "a" is taken.
    std::uint64_t end = from + maxBytes;
    while (end > from && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return end - from;
}

namespace
{
// Length of the well-formed sequence starting at i, or 0.
std::size_t SequenceLength(const std::string& s, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        n = 3;
        // The narrowed second-byte range after E0 and F0 refuses overlong forms; after F4 it stops
        // at U+10FFFF.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    }
    else
        return 0;
    if (i + n > s.size())
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (!IsContinuation(at(i + k)))
            return 0;
    return n;
}
} // namespace

std::string Sanitize(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0)
        {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives.
            ++i;
        }
        else
        {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}
} // namespace editor_utf8
