#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A growable block of bytes for host state. Values are appended and read little-endian whatever the
// machine. Every append returns the new size, or 0 when nothing was appended (the size limit was reached or
// memory ran out); every read takes a start position and returns the position after the value, or -1 when
// the value does not lie wholly inside the chunk (nothing is read then). No operation throws.
class IByteChunk
{
public:
    IByteChunk() = default;

    // Appends the sizeof(T) bytes of an integer or floating-point value.
    template <typename T>
    int Put(const T* value) noexcept
    {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof(T)];
        ToLittleEndian(value, bytes);
        return PutBytes(bytes, static_cast<int>(sizeof(T)));
    }

    template <typename T>
    int Get(T* value, int startPos) const noexcept
    {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof(T)];
        const int pos = GetBytes(bytes, static_cast<int>(sizeof(T)), startPos);
        if (pos >= 0)
            FromLittleEndian(bytes, value);
        return pos;
    }

    // An i32 byte length, then the bytes (no terminator).
    int PutStr(std::string_view text) noexcept;
    int GetStr(std::string& text, int startPos) const noexcept;

    int PutBytes(const void* data, int size) noexcept;
    int GetBytes(void* data, int size, int startPos) const noexcept;

    // Appends every byte of another chunk.
    int PutChunk(const IByteChunk& other) noexcept { return PutBytes(other.GetData(), other.Size()); }

    int Size() const noexcept { return static_cast<int>(mBytes.size()); }
    const std::uint8_t* GetData() const noexcept { return mBytes.data(); }
    std::uint8_t* GetData() noexcept { return mBytes.data(); }
    // New bytes are zero. Returns the new size, or the old one when the request is refused.
    int Resize(int size) noexcept;
    void Clear() noexcept { mBytes.clear(); }

    // Appends that would grow the chunk past `limit` bytes fail (negative: no limit). Lets a wrapper cap
    // what a host accepts, and lets tests provoke a failed append.
    void SetSizeLimit(int limit) noexcept { mLimit = limit; }

    bool operator==(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
    template <typename T>
    static void ToLittleEndian(const T* value, unsigned char* bytes) noexcept
    {
        using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                     std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                        std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        static_assert(sizeof(U) == sizeof(T));
        U u;
        __builtin_memcpy(&u, value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<unsigned char>((static_cast<std::uint64_t>(u) >> (8 * i)) & 0xFF);
    }

    template <typename T>
    static void FromLittleEndian(const unsigned char* bytes, T* value) noexcept
    {
        using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                     std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                        std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        std::uint64_t u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        const U narrow = static_cast<U>(u);
        __builtin_memcpy(value, &narrow, sizeof(T));
    }

    std::vector<std::uint8_t> mBytes;
    int mLimit = -1;
};
