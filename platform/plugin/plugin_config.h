#pragma once

#include <cstdint>

// Four-character codes as hosts expect them: the first character in the most significant byte, so that
// the little-endian bytes of the value read back to front ("TSTA" is stored as "ATST").
constexpr std::int32_t FourCharCode(const char (&code)[5])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}

// What a plug-in tells its base at construction, in the order the fields are listed. Plain aggregate; the
// base copies every text, so the record may be a temporary.
struct IPlugConfig
{
    int nParams = 0;
    int nPresets = 1;
    const char* channelIOStr = "";
    const char* pluginName = "";
    const char* productName = "";
    const char* mfrName = "";
    int vendorVersion = 0; // 0xMMMMmmpp: major in the top 16 bits, minor and patch one byte each
    int uniqueID = 0;      // FourCharCode
    int mfrID = 0;         // FourCharCode
    int latency = 0;
    bool plugDoesMidiIn = false;
    bool plugDoesMidiOut = false;
    bool plugDoesMPE = false;
    bool plugDoesChunks = false;
    int plugType = 0; // 0 effect, 1 instrument, 2 MIDI effect
    bool plugHasUI = false;
    int plugWidth = 0;
    int plugHeight = 0;
    int plugMinWidth = 0;
    int plugMaxWidth = 0;
    int plugMinHeight = 0;
    int plugMaxHeight = 0;
    bool plugHostResize = false;
    const char* bundleID = "";
    const char* appGroupID = "";
};

// Which side of the processor a channel count refers to.
enum class ERoute
{
    kInput = 0,
    kOutput = 1,
};

// How the base's 20 ms idle timer is driven.
enum class EIdleTimerMode
{
    // A timer thread of the base ticks every 20 ms (tests and the stand-alone program).
    kThread = 0,
    // The wrapper calls IPlugAPIBase::TickIdle on its UI thread every 20 ms (a plug-in host's run loop).
    kHostDriven = 1,
};

// Per-instance information the wrapper passes to the plug-in's constructor.
struct InstanceInfo
{
    EIdleTimerMode idleTimerMode = EIdleTimerMode::kThread;
    // The base's sample rate until the host reports one.
    double sampleRate = 48000.0;
};
