/*
 * Moves byte offsets between UTF-8 character starts by skipping continuation bytes; both stepping
 * functions snap their offset first, so one inside a character counts as that character's start.
 */
#include "editor/utf8_text.h"

#include <algorithm>

#include "platform/system/message_text.h"

namespace editor_utf8
{
std::uint64_t SnapBack(const std::string& text, std::uint64_t offset)
{
    std::uint64_t c = std::min<std::uint64_t>(offset, text.size());
    while (c > 0 && c < text.size() && IsContinuation(static_cast<unsigned char>(text[c])))
        --c;
    return c;
}

std::uint64_t PreviousStart(const std::string& text, std::uint64_t offset)
{
    std::uint64_t c = SnapBack(text, offset);
    // Without this return the unsigned decrement below would wrap.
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
    // Past this test from + maxBytes is below the size, so the sum cannot wrap however large
    // maxBytes is.
    if (maxBytes >= available)
        return available;
    std::uint64_t end = from + maxBytes;
    // With a three-byte character at from and maxBytes 2, end walks back to from and the result is
    // 0, though text remains.
    while (end > from && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return end - from;
}

std::string Sanitize(const std::string& text)
{
    return SanitizeUtf8(text);
}
} // namespace editor_utf8
