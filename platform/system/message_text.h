#pragma once

// Messages (message boxes, the status line, the console) quote what the user gave only in short: a design
// with a million-digit number or a broken byte in a name must not turn into a megabyte of text, or into
// bytes that text drawing and the Windows conversion have to cope with.

#include <cstddef>
#include <string>
#include <string_view>

// How many characters (code points) of someone else's text one message quotes.
inline constexpr std::size_t kMessageExcerptLength = 40;
// How many characters a whole message from a library (which may quote input itself) keeps.
inline constexpr std::size_t kLibraryMessageLength = 300;

// text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// The first maxLength characters of text, sanitised, with "…" appended when something was left out.
std::string MessageExcerpt(std::string_view text, std::size_t maxLength = kMessageExcerptLength);

// The last maxLength characters of text, sanitised, with "…" in front when something was left out.
std::string MessageExcerptOfEnd(std::string_view text, std::size_t maxLength = kMessageExcerptLength);

// A library's exception text, wording kept: the input it quotes ("last read: '…'", "parsing '…'") is cut
// to an excerpt, and the whole to kLibraryMessageLength characters.
std::string LibraryMessageText(std::string_view what);
