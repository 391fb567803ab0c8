#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/plugin/midi_msg.h"

// Fixed-size single-producer single-consumer queue of MIDI messages: a MIDI port's thread pushes, the audio
// callback pops. Neither side locks or allocates; a full queue drops the newest message.
class MidiQueue
{
public:
    static constexpr std::size_t kCapacity = 1024; // a power of two

    bool Push(const IMidiMsg& msg) noexcept
    {
        const std::size_t head = mHead.load(std::memory_order_relaxed);
        const std::size_t tail = mTail.load(std::memory_order_acquire);
        if (head - tail >= kCapacity)
            return false;
        mSlots[head & (kCapacity - 1)] = msg;
        mHead.store(head + 1, std::memory_order_release);
        return true;
    }

    bool Pop(IMidiMsg& msg) noexcept
    {
        const std::size_t tail = mTail.load(std::memory_order_relaxed);
        const std::size_t head = mHead.load(std::memory_order_acquire);
        if (tail == head)
            return false;
        msg = mSlots[tail & (kCapacity - 1)];
        mTail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<IMidiMsg, kCapacity> mSlots{};
    alignas(64) std::atomic<std::size_t> mHead{0};
    alignas(64) std::atomic<std::size_t> mTail{0};
};
