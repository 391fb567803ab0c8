#include "plugin/midi_cc_table.h"

#include <algorithm>
#include <cmath>

void MidiCCTable::Receive(int controller, int value)
{
    if (controller < 0 || controller >= kControllers)
        return;
    auto& slot = slots[controller];
    std::uint64_t old = slot.load(std::memory_order_relaxed);
    std::uint64_t next;
    do
    {
        next = (static_cast<std::uint64_t>(value) & 127u) | ((old & ~std::uint64_t{255}) + 256u);
    } while (!slot.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));
}

void MidiCCTable::ClearAllReceived()
{
    for (auto& flag : received)
        flag.store(0, std::memory_order_release);
}

void MidiCCTable::ClearAll()
{
    for (auto& slot : slots)
        slot.store(0, std::memory_order_relaxed);
    lastSeen.fill(0);
    ClearAllReceived();
}

double SliderValueFromCC(std::uint64_t v)
{
    return std::round(static_cast<double>(v & 127u) * 100.0 / 127.0);
}

double SwitchValueFromCC(std::uint64_t v, std::int32_t positionCount)
{
    if (positionCount < 1)
        return 0.0;
    const std::int64_t n = positionCount;
    const std::int64_t position = std::min<std::int64_t>(static_cast<std::int64_t>(v & 127u) * n / 128, n - 1);
    return static_cast<double>(position);
}
