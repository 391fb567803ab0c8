#pragma once

#include <cstdint>

// One short MIDI message as the wrapper delivers it, with its frame offset inside the coming block.
struct IMidiMsg
{
    enum EStatusMsg : std::uint8_t
    {
        kNone = 0,
        kNoteOff = 8,
        kNoteOn = 9,
        kPolyAftertouch = 10,
        kControlChange = 11,
        kProgramChange = 12,
        kChannelAftertouch = 13,
        kPitchWheel = 14,
    };

    int mOffset = 0;
    std::uint8_t mStatus = 0;
    std::uint8_t mData1 = 0;
    std::uint8_t mData2 = 0;

    IMidiMsg() = default;
    IMidiMsg(int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
        : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
    {
    }

    // The high nibble of the status byte (kControlChange for 0xB0..0xBF).
    EStatusMsg StatusMsg() const { return static_cast<EStatusMsg>(mStatus >> 4); }
    // 0..15.
    int Channel() const { return mStatus & 0x0F; }

    // A control change of controller `cc` (0..127) to `value` (0..127) on `channel` (0..15).
    static IMidiMsg ControlChange(int cc, int value, int channel = 0, int offset = 0)
    {
        return IMidiMsg(offset, static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)), static_cast<std::uint8_t>(cc),
                        static_cast<std::uint8_t>(value));
    }
};
