#pragma once

#include <cstdint>
#include <string>

#include "platform/plugin/plugin_config.h"

// The first twelve bytes of the host state chunk, all little-endian; the compact plug-in-state JSON text
// of `length` bytes follows.
struct StateChunkHeader
{
    static constexpr std::uint32_t kMagic = static_cast<std::uint32_t>(FourCharCode("TSTA")); // bytes "ATST"
    static constexpr std::int32_t kVersion = 1;
    static constexpr int kSize = 12;

    std::uint32_t magic = kMagic;
    std::int32_t version = kVersion;
    std::int32_t length = 0;
};

// A restored path may come from a project made on another machine. A design path is used as a save
// target only when it is an absolute file path here; the resource address and relative or foreign paths
// (drive-letter or backslash paths on Linux, paths without a drive on Windows) count as no path.
bool IsUsableSavePath(const std::string& path);

// A restored active-preset name is accepted only as a plain file name: not empty, no separator, not
// "." or "..", no NUL. Anything else is dropped (no active preset).
bool IsPlainFileName(const std::string& name);
