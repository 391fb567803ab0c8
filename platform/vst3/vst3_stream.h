#pragma once

#include "platform/plugin/byte_chunk.h"
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// A state larger than this is refused rather than read into memory: no design comes near it.
inline constexpr int kMaxStateBytes = 64 * 1024 * 1024;

// Reads the host's stream from its current position to its end into `chunk` (which is cleared first).
// False when the stream fails or holds more than kMaxStateBytes.
bool ReadWholeStream(v3_bstream** stream, IByteChunk& chunk);
// Writes every byte of `chunk`; false when the stream takes less.
bool WriteWholeStream(v3_bstream** stream, const IByteChunk& chunk);

} // namespace tubrix::vst3
