/*
 * Keeps a controller's latest value and its message count in one atomic word, so a reader gets
 * both from a single load and can notice a repeated value. The received flags are separate, and
 * folding uses only controllers whose flag is set.
 */
#include "plugin/midi_cc_table.h"


void MidiCCTable::Receive(int controller, int value)
{
    if (controller < 0 || controller >= kControllers)
        return;
    auto& slot = slots[controller];
    std::uint64_t old = slot.load(std::memory_order_relaxed);
    std::uint64_t next;
    do
    {
        // Clearing the low byte first keeps the old value out of the count: 0x17F followed by
        // value 5 becomes 0x205.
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

void FoldHeldControllerValues(const UserControlScript& script, const MidiCCTable& table, std::vector<double>& values)
{
    if (!script.error.empty())
        return;
    for (std::size_t j = 0; j < script.controls.size() && j < values.size(); ++j)
    {
        const UserControl& control = script.controls[j];
        if (control.hasMidiCc && table.Received(control.midiCc))
            values[j] = ControlValueFromCC(control, table.Word(control.midiCc) & 127u);
    }
}
