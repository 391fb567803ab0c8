// The editor follows the MIDI controllers bound to player controls: once per idle tick it reads every
// controller's latest value and change stamp and moves the bound controls as the audio thread does.

#include <cstdint>

#include "design/controller_value.h"
#include "editor/tubrix_gui_control.h"

void TubrixGUIControl::PollMidiControllers()
{
    if (!callbacks.getMidiCCState || !userControlScript.error.empty())
        return;
    bool changed = false;
    for (int cc = 0; cc < 128; ++cc)
    {
        const std::uint64_t state = callbacks.getMidiCCState(cc);
        const std::uint64_t stamp = state >> 8;
        const std::uint64_t v = state & 0x7Fu;
        std::uint64_t& seen = midiCcStamps[static_cast<std::size_t>(cc)];
        if (stamp == 0 || stamp == seen)
            continue;
        seen = stamp;
        for (std::size_t i = 0; i < userControlScript.controls.size() && i < playerControlValues.size(); ++i)
        {
            const UserControl& control = userControlScript.controls[i];
            if (!control.hasMidiCc || control.midiCc != cc)
                continue;
            const double value = ControlValueFromCC(control, v);
            if (value == playerControlValues[i])
                continue;
            playerControlValues[i] = value;
            changed = true;
            if (callbacks.setPlayerControlValue)
                callbacks.setPlayerControlValue(static_cast<int>(i), value);
        }
    }
    if (changed)
    {
        RecomputeEffectiveValues();
        SetDirty(false);
    }
}
