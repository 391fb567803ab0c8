#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "design/controller_value.h"
#include "design/user_control_script.h"

// The last value of every MIDI controller, written by the audio thread's MIDI intake and read by the
// audio thread's mapping, the publisher, the state save and the editor's poll.
struct MidiCCTable
{
    static constexpr int kControllers = 128;

    // Per controller: bits 0-6 the last value, bit 7 always 0, bits 8-63 a change count (one more per
    // message, also for a repeated value). 0 = never received. Changed only by compare-and-swap.
    std::array<std::atomic<std::uint64_t>, kControllers> slots{};
    // Audio thread only: the slot word the mapping handled last.
    std::array<std::uint64_t, kControllers> lastSeen{};
    // Set by the audio thread when a controller's value reached a bound player control of the applied
    // snapshot; cleared by the UI and host threads. Held values then win over stored ones.
    std::array<std::atomic<std::uint8_t>, kControllers> received{};

    // Audio thread: one control-change message. Controllers above 127 are ignored.
    void Receive(int controller, int value);
    std::uint64_t Word(int controller) const
    {
        return (controller >= 0 && controller < kControllers) ? slots[controller].load(std::memory_order_acquire) : 0;
    }
    bool Received(int controller) const
    {
        return controller >= 0 && controller < kControllers &&
               received[controller].load(std::memory_order_acquire) != 0;
    }
    void SetReceived(int controller)
    {
        if (controller >= 0 && controller < kControllers)
            received[controller].store(1, std::memory_order_release);
    }
    void ClearReceived(int controller)
    {
        if (controller >= 0 && controller < kControllers)
            received[controller].store(0, std::memory_order_release);
    }
    void ClearAllReceived();
    // Constructor use only: every slot, seen word and flag back to 0.
    void ClearAll();
};

// Puts the value of every controller that holds a bound control of `script` into `values` (a script with
// an error moves nothing).
void FoldHeldControllerValues(const UserControlScript& script, const MidiCCTable& table, std::vector<double>& values);
