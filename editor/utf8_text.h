#pragma once
// The editor's texts stay valid UTF-8 (a design with a broken sequence could not be saved): caret and
// cut positions always fall on code-point starts, and foreign bytes are replaced before they get in.

#include <cstdint>
#include <string>

namespace editor_utf8
{
// True for the bytes 10xxxxxx that continue a sequence.
constexpr bool IsContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// The code-point start at or before offset (offset first limited to the text's size).
std::uint64_t SnapBack(const std::string& text, std::uint64_t offset);
// The start of the code point before offset (0 stays 0).
std::uint64_t PreviousStart(const std::string& text, std::uint64_t offset);
// The start of the code point after the one at offset (the size stays the size).
std::uint64_t NextStart(const std::string& text, std::uint64_t offset);
// The length of the longest prefix of text from `from`, at most maxBytes long, that ends on a code-point
// start of text.
std::uint64_t CutLength(const std::string& text, std::uint64_t from, std::uint64_t maxBytes);
// text with every byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string Sanitize(const std::string& text);
} // namespace editor_utf8
