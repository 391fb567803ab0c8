/*
 * Converts text between UTF-8 and the 16-bit fields of the VST3 structures. CopyUtf16 decodes one
 * character at a time through NextCodePoint and writes one or two units, while Utf16ToUtf8 goes
 * the other way. Neither direction fails on malformed input: U+FFFD takes the place of what can't
 * be decoded and conversion goes on.
 */
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{
namespace
{
// Decodes one UTF-8 character at text[i], advancing i; malformed input gives U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80)
    {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = b0 & 0x1F;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = b0 & 0x0F;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = b0 & 0x07;
    }
    else
    {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte would sit at i + extra, so this catches a sequence cut off by the
    // end of the text before any of it is read.
    if (i + static_cast<std::size_t>(extra) >= text.size())
    {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k)
    {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80)
        {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives U+FFFD and then A.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest value that needs each number of extra bytes. Anything lower is an overlong form,
    // such as C0 80 for zero. These, surrogates and values above U+10FFFF are replaced as a whole,
    // since i has already passed the full sequence.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    i += static_cast<std::size_t>(extra) + 1;
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}
} // namespace

void CopyUtf16(int16_t* field, std::size_t capacity, std::string_view utf8)
{
    if (!field || capacity == 0)
        return;
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < utf8.size())
    {
        const char32_t cp = NextCodePoint(utf8, i);
        const std::size_t units = cp >= 0x10000 ? 2 : 1;
        // One unit is kept back for the terminating zero, and a pair that doesn't fit whole is
        // dropped, so truncation never leaves half a character.
        if (out + units > capacity - 1)
            break;
        if (units == 2)
        {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
            const char32_t v = cp - 0x10000;
            field[out++] = static_cast<int16_t>(0xD800 + (v >> 10));
            field[out++] = static_cast<int16_t>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            field[out++] = static_cast<int16_t>(cp);
        }
    }
    // Zeroes the whole remainder, which both terminates the text and clears old contents.
    while (out < capacity)
        field[out++] = 0;
}

std::string Utf16ToUtf8(const int16_t* text, std::size_t capacity)
{
    std::string result;
    if (!text)
        return result;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i)
    {
        // Going through uint16_t keeps units from 0x8000 up from being sign-extended.
        char32_t cp = static_cast<uint16_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < capacity)
        {
            const char32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
            else
            {
                // The unit after an unpaired high surrogate is not consumed; the next pass reads
                // it by itself.
                cp = 0xFFFD;
            }
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            result += static_cast<char>(cp);
        }
        else if (cp < 0x800)
        {
            result += static_cast<char>(0xC0 | (cp >> 6));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            // U+20AC, for example, becomes E2 82 AC.
            result += static_cast<char>(0xE0 | (cp >> 12));
            result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            result += static_cast<char>(0xF0 | (cp >> 18));
            result += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return result;
}

} // namespace tubrix::vst3
