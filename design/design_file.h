#pragma once

#include <cstddef>
#include <string>

#include "design/design.h"

// Stands for the embedded factory design wherever a design path is expected. Openers compare the whole path
// with it before they treat a path as a file.
inline constexpr const char* kFactoryDefaultAddress = "tubrix-resource://Default.tbx";

// Design files larger than this are refused unread: every preset scan reads every file. It is also the
// most a design may measure (DesignFileBytesAtMost) wherever it enters or leaves, so that every design
// held or written can be read back.
inline constexpr std::size_t kMaxDesignFileBytes = 1024 * 1024;

// The message for a design over the limit.
inline constexpr const char* kDesignTooLargeText = "The design is too large: a design file holds at most "
                                                   "1048576 bytes (1 MiB); shorten its description or script";

// The size of the design's file with every number written at its widest (DNA bytes of three digits,
// doubles of 24 characters). Numbers change without asking while a design is edited (knobs, trims,
// DNA, player values) and only texts and the number of player values grow it where it enters, so a
// design within the limit by this measure stays writable whatever is done to its numbers. Bytes that are
// not UTF-8 count as their replacement characters.
std::size_t DesignFileBytesAtMost(const Design& design);

// Whether the design is within kMaxDesignFileBytes by DesignFileBytesAtMost; when not, `error` says so.
bool DesignFitsFileLimit(const Design& design, std::string& error);

// Whether a text edit from `before` to `after` may stand: `after` fits the limit, or it is no larger than
// `before` (shortening is never refused).
bool DesignEditFitsFileLimit(const Design& before, const Design& after);

// Reads a .tbx file (a leading UTF-8 byte order mark is accepted). On failure `out` is untouched.
bool LoadDesignFile(const std::string& path, Design& out, std::string& error);

// Validates and checks the size limit, then writes the design in the pretty form (2-space indent, one
// final line feed, no byte order mark). The old content stays whole until the new one is complete.
bool SaveDesignFile(const std::string& path, const Design& design, std::string& error);

// The text of a design file for `design`, without validation; throws the JSON library's exception for a
// text that is not valid UTF-8.
std::string DesignFileText(const Design& design);

// Reads the embedded factory design. On failure `out` is untouched.
bool LoadFactoryDefaultDesign(Design& out, std::string& error);

// Reads the design a path stands for: the embedded design at kFactoryDefaultAddress, else a design file.
bool LoadDesignAt(const std::string& path, Design& out, std::string& error);
