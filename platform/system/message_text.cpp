#include "platform/system/message_text.h"

#include <array>
#include <vector>

namespace
{
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

constexpr bool IsContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// Length of the well-formed sequence starting at i, or 0 (overlong forms, surrogates and values past
// U+10FFFF are not well-formed).
std::size_t SequenceLength(std::string_view s, std::size_t i)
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
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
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

// Calls take(begin, length) for each character of text (length 0 for a byte that is not well-formed)
// until take returns false.
template <typename Take>
void ForEachCharacter(std::string_view text, Take take)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const std::size_t n = SequenceLength(text, i);
        if (!take(i, n))
            return;
        i += n == 0 ? 1 : n;
    }
}

void AppendCharacter(std::string& out, std::string_view text, std::size_t begin, std::size_t length)
{
    if (length == 0)
        out += kReplacement;
    else
        out.append(text.substr(begin, length));
}

// Finds the quoted input after marker: [begin, end) of what lies between the quotes.
bool FindQuoted(std::string_view what, std::string_view marker, std::size_t& begin, std::size_t& end)
{
    const std::size_t at = what.find(marker);
    if (at == std::string_view::npos)
        return false;
    begin = at + marker.size();
    // The quoted text may hold quotes itself: it ends at the quote before the parser's "; expected …"
    // (which quotes a token of its own), or else at the quote that ends the message.
    end = what.rfind("'; expected ");
    if (end != std::string_view::npos && end >= begin)
        return true;
    end = what.size() - 1;
    return what.size() > begin && what.back() == '\'';
}
} // namespace

std::string SanitizeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachCharacter(text, [&](std::size_t begin, std::size_t length) {
        AppendCharacter(out, text, begin, length);
        return true;
    });
    return out;
}

std::string MessageExcerpt(std::string_view text, std::size_t maxLength)
{
    std::string out;
    std::size_t count = 0;
    bool cut = false;
    ForEachCharacter(text, [&](std::size_t begin, std::size_t length) {
        if (count == maxLength)
        {
            cut = true;
            return false;
        }
        AppendCharacter(out, text, begin, length);
        ++count;
        return true;
    });
    if (cut)
        out += kEllipsis;
    return out;
}

std::string MessageExcerptOfEnd(std::string_view text, std::size_t maxLength)
{
    // Only the tail is decoded; a sequence cut by the starting point shows as replacement characters,
    // which the ellipsis in front of them explains.
    const std::size_t bytesNeeded = maxLength * 4;
    const std::size_t start = text.size() > bytesNeeded ? text.size() - bytesNeeded : 0;
    std::string_view tail = text.substr(start);
    std::size_t skip = 0;
    if (start > 0)
        while (skip < tail.size() && skip < 3 && IsContinuation(static_cast<unsigned char>(tail[skip])))
            ++skip;
    tail.remove_prefix(skip);
    std::vector<std::array<std::size_t, 2>> characters;
    ForEachCharacter(tail, [&](std::size_t begin, std::size_t length) {
        characters.push_back({begin, length});
        return true;
    });
    const bool cut = start > 0 || characters.size() > maxLength;
    const std::size_t first = characters.size() > maxLength ? characters.size() - maxLength : 0;
    std::string out;
    if (cut)
        out += kEllipsis;
    for (std::size_t k = first; k < characters.size(); ++k)
        AppendCharacter(out, tail, characters[k][0], characters[k][1]);
    return out;
}

std::string LibraryMessageText(std::string_view what)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string shortened;
    // Where the parser stopped is at the end of what it read; a number it could not hold starts it.
    if (FindQuoted(what, "last read: '", begin, end))
        shortened = std::string(what.substr(0, begin)) + MessageExcerptOfEnd(what.substr(begin, end - begin)) +
                    std::string(what.substr(end));
    else if (FindQuoted(what, "parsing '", begin, end))
        shortened = std::string(what.substr(0, begin)) + MessageExcerpt(what.substr(begin, end - begin)) +
                    std::string(what.substr(end));
    else
        shortened = what;
    return MessageExcerpt(shortened, kLibraryMessageLength);
}
