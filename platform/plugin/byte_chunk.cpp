/*
 * Appends and reads go through PutBytes and GetBytes, which check the whole range before they
 * touch memory, so a refused call leaves the chunk as it was. Strings are built from a length and
 * a byte run, and PutStr undoes the first part when the second fails.
 */
#include "platform/plugin/byte_chunk.h"

#include <cstring>
#include <limits>
#include <new>

int IByteChunk::PutBytes(const void* data, int size) noexcept
{
    if (size < 0 || (size > 0 && data == nullptr))
        return 0;
    // Summed in 64 bits, because an int sum could overflow before it is compared with the limits.
    const std::int64_t newSize = static_cast<std::int64_t>(mBytes.size()) + size;
    if (newSize > std::numeric_limits<int>::max() || (mLimit >= 0 && newSize > mLimit))
        return 0;
    try
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
    }
    catch (...)
    {
        return 0;
    }
    // Appending nothing to an empty chunk also returns 0, so 0 does not prove a failure there.
    return static_cast<int>(mBytes.size());
}

int IByteChunk::GetBytes(void* data, int size, int startPos) const noexcept
{
    if (size < 0 || startPos < 0)
        return -1;
    const std::int64_t end = static_cast<std::int64_t>(startPos) + size;
    if (end > static_cast<std::int64_t>(mBytes.size()))
        return -1;
    if (size > 0)
        std::memcpy(data, mBytes.data() + startPos, static_cast<std::size_t>(size));
    return static_cast<int>(end);
}

int IByteChunk::PutStr(std::string_view text) noexcept
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 4))
        return 0;
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    const int before = Size();
    if (Put(&length) == 0)
        return 0;
    if (PutBytes(text.data(), length) == 0 && length > 0)
    {
        // Removes the length already written, so no prefix without its text stays behind.
        mBytes.resize(static_cast<std::size_t>(before));
        return 0;
    }
    return Size();
}

int IByteChunk::GetStr(std::string& text, int startPos) const noexcept
{
    std::int32_t length = 0;
    const int pos = Get(&length, startPos);
    if (pos < 0 || length < 0)
        return -1;
    // For "abc" stored at 0, the length ends at 4 and the text at 7.
    const std::int64_t end = static_cast<std::int64_t>(pos) + length;
    if (end > static_cast<std::int64_t>(mBytes.size()))
        return -1;
    try
    {
        text.assign(reinterpret_cast<const char*>(mBytes.data()) + pos, static_cast<std::size_t>(length));
    }
    catch (...)
    {
        return -1;
    }
    return static_cast<int>(end);
}

int IByteChunk::Resize(int size) noexcept
{
    if (size < 0 || (mLimit >= 0 && size > mLimit))
        return Size();
    try
    {
        mBytes.resize(static_cast<std::size_t>(size), 0);
    }
    catch (...)
    {
    }
    return Size();
}
