#include "platform/vst3/vst3_stream.h"

namespace tubrix::vst3
{

bool ReadWholeStream(v3_bstream** stream, IByteChunk& chunk)
{
    chunk.Clear();
    if (!stream || !*stream)
        return false;
    unsigned char buffer[4096];
    for (;;)
    {
        int32_t got = 0;
        const v3_result result = v3_cpp_obj(stream)->read(stream, buffer, static_cast<int32_t>(sizeof(buffer)), &got);
        if (got < 0 || got > static_cast<int32_t>(sizeof(buffer)))
            return false; // a stream that claims more than it was asked for is not trusted
        if (got > 0)
        {
            if (chunk.Size() > kMaxStateBytes - got || chunk.PutBytes(buffer, got) == 0)
                return false;
        }
        // Hosts end a stream differently (a short read, zero bytes, or a non-OK result): each is the end.
        // A stream cut short leaves an incomplete state, which the state reader refuses.
        if (result != V3_OK || got == 0)
            return true;
    }
}

bool WriteWholeStream(v3_bstream** stream, const IByteChunk& chunk)
{
    if (!stream || !*stream)
        return false;
    const std::uint8_t* data = chunk.GetData();
    int left = chunk.Size();
    while (left > 0)
    {
        int32_t written = 0;
        const v3_result result =
            v3_cpp_obj(stream)->write(stream, const_cast<std::uint8_t*>(data), static_cast<int32_t>(left), &written);
        if (result != V3_OK || written <= 0 || written > left)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace tubrix::vst3
