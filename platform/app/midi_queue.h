#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/plugin/midi_msg.h"

// Fixed-size single-producer single-consumer queue of MIDI messages: a MIDI port's thread pushes, the audio
// callback pops. Neither side locks or allocates.
//
// A controller's position is its newest value, so a burst must never lose it: when the ring is full, a
// control change goes into a table holding one latest value per channel and controller, where a later
// message replaces an earlier one. While a controller waits in that table its later messages go there too,
// so the consumer, which empties the ring before the table, always ends on the newest value. Other messages
// are dropped when the ring is full.
class MidiQueue
{
public:
    static constexpr std::size_t kCapacity = 1024; // a power of two
    static constexpr int kChannels = 16;
    static constexpr int kControllers = 128;
    // What the queue holds at most while its producer rests: a full ring and every controller of every
    // channel. A producer that keeps sending keeps a round going, so a reader that must not wait on it
    // stops after this many and leaves the rest for its next turn.
    static constexpr std::size_t kMaxPerRound = kCapacity + kChannels * kControllers;

    // Producer. False when the message was dropped.
    bool Push(const IMidiMsg& msg) noexcept
    {
        const bool controlChange = msg.StatusMsg() == IMidiMsg::kControlChange && msg.mData1 < kControllers;
        if (controlChange)
        {
            std::atomic<std::uint16_t>& held = mHeld[HeldIndex(msg.Channel(), msg.mData1)];
            if (held.load(std::memory_order_seq_cst) != 0)
                return Hold(held, msg); // an older value waits in the table: this one replaces it
        }
        const std::size_t head = mHead.load(std::memory_order_relaxed);
        const std::size_t tail = mTail.load(std::memory_order_acquire);
        if (head - tail >= kCapacity)
            return controlChange && Hold(mHeld[HeldIndex(msg.Channel(), msg.mData1)], msg);
        mSlots[head & (kCapacity - 1)] = msg;
        mHead.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the ring's messages in order, then the held controller values. False once the queue ran
    // dry for this round; the next call starts a new round.
    bool Pop(IMidiMsg& msg) noexcept
    {
        const std::size_t tail = mTail.load(std::memory_order_relaxed);
        const std::size_t head = mHead.load(std::memory_order_acquire);
        if (tail != head)
        {
            msg = mSlots[tail & (kCapacity - 1)];
            mTail.store(tail + 1, std::memory_order_release);
            return true;
        }
        return PopHeld(msg);
    }

private:
    static constexpr std::uint16_t kHeldMark = 0x100;

    static std::size_t HeldIndex(int channel, int controller) noexcept
    {
        return static_cast<std::size_t>(channel) * kControllers + static_cast<std::size_t>(controller);
    }

    // The value first, then the channel's flag: a consumer that cleared the flag before the value arrived
    // finds the flag raised again on its next round.
    bool Hold(std::atomic<std::uint16_t>& held, const IMidiMsg& msg) noexcept
    {
        held.store(static_cast<std::uint16_t>(kHeldMark | (msg.mData2 & 0x7F)), std::memory_order_seq_cst);
        mChannelHeld[static_cast<std::size_t>(msg.Channel())].store(true, std::memory_order_seq_cst);
        return true;
    }

    bool PopHeld(IMidiMsg& msg) noexcept
    {
        while (mScan < kChannels * kControllers)
        {
            const int channel = mScan / kControllers;
            const int controller = mScan % kControllers;
            if (controller == 0)
            {
                std::atomic<bool>& flag = mChannelHeld[static_cast<std::size_t>(channel)];
                if (!flag.load(std::memory_order_seq_cst) || !flag.exchange(false, std::memory_order_seq_cst))
                {
                    mScan += kControllers;
                    continue;
                }
            }
            ++mScan;
            const std::uint16_t word = mHeld[HeldIndex(channel, controller)].exchange(0, std::memory_order_seq_cst);
            if (word != 0)
            {
                msg = IMidiMsg::ControlChange(controller, word & 0x7F, channel);
                return true;
            }
        }
        mScan = 0;
        return false;
    }

    std::array<IMidiMsg, kCapacity> mSlots{};
    alignas(64) std::atomic<std::size_t> mHead{0};
    alignas(64) std::atomic<std::size_t> mTail{0};
    // Per channel and controller: 0, or kHeldMark | the newest value that found the ring full.
    alignas(64) std::array<std::atomic<std::uint16_t>, kChannels * kControllers> mHeld{};
    std::array<std::atomic<bool>, kChannels> mChannelHeld{};
    // Consumer only: where the round's walk through the table stands.
    int mScan = 0;
};
