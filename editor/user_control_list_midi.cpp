// The editor follows the MIDI controllers bound to player controls: once per idle tick it reads every
// controller's latest value and change stamp and moves the bound controls as the audio thread does.

#include <cmath>
#include <cstdint>

#include "editor/tubrix_gui_control.h"

namespace
{
// The one rule shared with the audio thread: a slider takes v x 100 / 127 rounded, halves away from zero;
// a switch of N positions takes (N x v) / 128, at most N - 1, in 64-bit integers.
double ControllerValue(const UserControl& control, std::uint64_t v)
{
    if (control.kind == UserControlKind::Switch)
    {
        const std::int64_t n = control.positionCount;
        if (n < 1)
            return 0.0;
        const std::int64_t position = (n * static_cast<std::int64_t>(v)) / 128;
        return static_cast<double>(position < n - 1 ? position : n - 1);
    }
    return std::round(static_cast<double>(v) * 100.0 / 127.0);
}
} // namespace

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
            const double value = ControllerValue(control, v);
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
