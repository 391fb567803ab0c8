// The plug-in side of the editor's callbacks: each changes the working design (or an instance setting)
// under designMutex, releases it, hands the change to the audio thread and re-checks the unsaved-change
// flag. Structural changes publish with the structural flag, which silences the output while the audio
// thread takes them.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "design/design_file.h"
#include "design/user_control_script.h"
#include "editor/level_meter_control.h"
#include "editor/tubrix_gui_control.h"
#include "plugin/fit_player_control_values.h"
#include "plugin/settings_file.h"
#include "plugin/tubrix.h"

namespace
{
// Turns amplitude decibels into a linear factor: 0 dB gives 1, 20 dB gives 10, and -120 dB, the
// lowest output trim, still gives 0.000001 and not zero.
double GainFromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Writes bytes over dna[first ..], noting whether any differed.
template <std::size_t N>
bool WriteBlock(std::array<std::uint8_t, 73>& dna, std::size_t first, const std::array<std::uint8_t, N>& bytes)
{
    bool changed = false;
    for (std::size_t i = 0; i < N; ++i)
    {
        // The comparison must come before the write below. After the first difference the short
        // circuit skips further comparisons, but the copying goes on to the end of the block.
        changed = changed || dna[first + i] != bytes[i];
        dna[first + i] = bytes[i];
    }
    return changed;
}
} // namespace

// Growth past the design file limit is refused; the editor gets back the text that stays.
bool Tubrix::SetDesignText(std::string Design::*field, const std::string& text,
                           void (TubrixGUIControl::*showInEditor)(const std::string&))
{
    Design before;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        before = pluginState.design;
    }
    Design after = before;
    after.*field = text;
    if (!DesignEditFitsFileLimit(before, after))
    {
        if (editor)
            (editor->*showInEditor)(before.*field);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design.*field = after.*field;
    }
    UpdateDirtyState();
    return true;
}

void Tubrix::SetDesignName(const std::string& name)
{
    SetDesignText(&Design::name, name, &TubrixGUIControl::SetDesignName);
}

void Tubrix::SetDesignDescription(const std::string& description)
{
    SetDesignText(&Design::description, description, &TubrixGUIControl::SetDesignDescription);
}

void Tubrix::SetPlayerView(bool playerView)
{
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.instance.playerView = playerView;
    }
    // The theme switch comes here too, so that the settings file keeps the new theme.
    SaveSettings();
    // The idle tick repaints a meter only when its level moves visibly, so at a steady level it
    // would keep its old look after a switch unless it is marked here.
    if (inputMeter)
        inputMeter->SetDirty(false);
    if (outputMeter)
        outputMeter->SetDirty(false);
}

void Tubrix::SetAmplifierEnabled(bool enabled)
{
    // The audio thread reads the flag every block and mutes a change by itself; a restore's mark still
    // waiting is void once the player switches.
    restoredAmplifierSwitch.store(0);
    amplifierEnabled.exchange(enabled);
    // The instance copy is what a saved state and a newly opened editor read. It lies outside the
    // design, so switching the amplifier cannot make the preset count as modified and no dirty
    // check follows.
    std::lock_guard<std::mutex> lock(designMutex);
    pluginState.instance.amplifierEnabled = enabled;
}

void Tubrix::SetSectionEnabled(int section, bool on)
{
    if (section < 0 || section > 5)
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        bool& flag = pluginState.design.sections[static_cast<std::size_t>(section)];
        changed = flag != on;
        flag = on;
    }
    // Setting a section to the state it already has still publishes, but without the structural
    // flag, so the output is not muted for nothing.
    PublishDesignSnapshot(-1, -1, changed);
    UpdateDirtyState();
}

void Tubrix::SetToneStackPosition(int position)
{
    {
        std::lock_guard<std::mutex> lock(designMutex);
        // Out-of-range positions are pulled to the nearest end, 0 to 1 and 9 to 4, where the
        // section setters drop a bad index.
        pluginState.design.toneStackPosition = std::clamp(position, 1, 4);
    }
    PublishDesignSnapshot(-1, -1);
    UpdateDirtyState();
}

void Tubrix::SetSectionBypassGain(int section, double db)
{
    // The finite test cannot be left to std::clamp: both of its comparisons are false for a NaN,
    // which would pass through into the design. A finite 75 dB is stored as 60.
    if (section < 0 || section > 5 || !std::isfinite(db))
        return;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design.bypassGainDb[static_cast<std::size_t>(section)] = std::clamp(db, -60.0, 60.0);
    }
    PublishDesignSnapshot(-1, -1);
    UpdateDirtyState();
}

void Tubrix::SetOversampling(int factor)
{
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8)
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        changed = pluginState.instance.oversampling != factor;
        pluginState.instance.oversampling = factor;
    }
    // Oversampling belongs to the instance and not to the design, so the unsaved-change flag is
    // left alone. An unchanged factor publishes nothing.
    if (changed)
        PublishDesignSnapshot(-1, -1, true);
}

void Tubrix::SetDnaByte(int index, std::uint8_t value)
{
    if (index < 0 || index > 72)
        return;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design.dna[static_cast<std::size_t>(index)] = value;
    }
    // A single byte passes its own index and goes out without the structural flag; the block
    // setters below pass -1 and do ask for the mute.
    PublishDesignSnapshot(index, -1);
    UpdateDirtyState();
}

void Tubrix::CopyPreampStage(int destination, int source)
{
    if (destination < 0 || destination > 3 || source < 0 || source > 3 || destination == source)
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        auto& dna = pluginState.design.dna;
        std::array<std::uint8_t, 11> bytes{};
        // Stage n occupies the eleven bytes from 11 * n: copying stage 2 to stage 0 reads bytes 22
        // to 32 and writes bytes 0 to 10.
        std::copy_n(dna.begin() + 11 * source, 11, bytes.begin());
        changed = WriteBlock(dna, static_cast<std::size_t>(11 * destination), bytes);
    }
    // Rewriting identical bytes ends here, because publishing with the structural flag would mute
    // the output without any change to hear.
    if (!changed)
        return;
    PublishDesignSnapshot(-1, -1, true);
    UpdateDirtyState();
}

void Tubrix::SetPreampStageDna(int stage, const std::array<std::uint8_t, 11>& bytes)
{
    if (stage < 0 || stage > 3)
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        changed = WriteBlock(pluginState.design.dna, static_cast<std::size_t>(11 * stage), bytes);
    }
    if (!changed)
        return;
    PublishDesignSnapshot(-1, -1, true);
    UpdateDirtyState();
}

void Tubrix::SetToneStackDna(const std::array<std::uint8_t, 16>& bytes)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        // The four preamp stages take 4 * 11 = 44 bytes, so the tone stack begins at 44 and its 16
        // bytes end at 59.
        changed = WriteBlock(pluginState.design.dna, 44, bytes);
    }
    if (!changed)
        return;
    PublishDesignSnapshot(-1, -1, true);
    UpdateDirtyState();
}

void Tubrix::SetPowerAmpDna(const std::array<std::uint8_t, 13>& bytes)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        // 60 + 13 = 73 fills the array exactly to its end. WriteBlock checks no bounds, so start
        // and block length must be kept in step.
        changed = WriteBlock(pluginState.design.dna, 60, bytes);
    }
    if (!changed)
        return;
    PublishDesignSnapshot(-1, -1, true);
    UpdateDirtyState();
}

void Tubrix::SetKnob(int knob, double value)
{
    if (knob < 0 || knob > 6 || !std::isfinite(value))
        return;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design.knobs[static_cast<std::size_t>(knob)] = std::clamp(value, 0.0, 100.0);
    }
    PublishDesignSnapshot(-1, knob);
    UpdateDirtyState();
}

void Tubrix::SetTrim(bool isInput, double db)
{
    if (!std::isfinite(db))
        return;
    const double v = isInput ? std::clamp(db, -24.0, 24.0) : std::clamp(db, -120.0, 24.0);
    {
        std::lock_guard<std::mutex> lock(designMutex);
        (isInput ? pluginState.design.inputGainDb : pluginState.design.outputGainDb) = v;
    }
    // The trim plays at once; the snapshot carries it too, so that a design change still on its way to
    // the audio thread cannot take it back.
    (isInput ? inputTrimGain : outputTrimGain).store(GainFromDb(v));
    PublishDesignSnapshot(-1, -1);
    UpdateDirtyState();
}

void Tubrix::SetUserControlsScript(const std::string& text)
{
    Design before;
    std::vector<double> values;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        before = pluginState.design;
        values = pluginState.instance.playerControlValues;
    }
    const UserControlScript script = ParseUserControlScript(text);
    if (script.error.empty())
        FitPlayerControlValues(script, values);
    Design after = before;
    after.script = text;
    after.playerControlValues = values;
    // A script that would take the design past the file limit (its text, or the values of the controls
    // it declares) is refused whole; the editor gets the script that stays.
    if (!DesignEditFitsFileLimit(before, after))
    {
        if (editor)
        {
            std::vector<double> kept;
            {
                std::lock_guard<std::mutex> lock(designMutex);
                kept = pluginState.instance.playerControlValues;
            }
            editor->SetUserControlsScript(before.script, kept);
        }
        return;
    }

    // Every MIDI-bound control starts again from its stored value.
    midiCC.ClearAllReceived();
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design.script = after.script;
        pluginState.instance.playerControlValues = values;
        pluginState.design.playerControlValues = values;
    }
    if (editor)
        editor->SetUserControlsScript(text, values);
    PublishDesignSnapshot(-1, -1);
    UpdateDirtyState();
}

void Tubrix::SetPlayerControlValue(int control, double value)
{
    if (!std::isfinite(value))
        return;
    bool switchChanged = false;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        std::vector<double>& values = pluginState.instance.playerControlValues;
        if (control < 0 || static_cast<std::size_t>(control) >= values.size())
            return;
        const UserControlScript script = ParseUserControlScript(pluginState.design.script);
        const auto c = static_cast<std::size_t>(control);
        // The stored values can outnumber the controls, or the script may fail to compile, as a
        // faulty script text leaves the values alone. The value is then still stored, but without
        // a mute or any change to the MIDI state.
        const bool known = script.error.empty() && c < script.controls.size();
        // Compared before the assignment below, which would otherwise make the old and new values
        // equal and hide every switch change.
        switchChanged = known && script.controls[c].kind == UserControlKind::Switch && values[c] != value;
        values[c] = value;
        // Both copies are kept equal: the unsaved-change check compares designs, while the editor
        // is filled from the instance.
        pluginState.design.playerControlValues = values;
        // A value set by hand wins over the controller's last value.
        if (known && script.controls[c].hasMidiCc)
            midiCC.ClearReceived(script.controls[c].midiCc);
    }
    PublishDesignSnapshot(-1, -1, switchChanged);
    UpdateDirtyState();
}

std::uint64_t Tubrix::GetMidiCCState(int cc) const
{
    return (cc >= 0 && cc < 128) ? midiCC.Word(cc) : 0;
}

double Tubrix::GetHostSampleRate() const
{
    return requestedSampleRate.load();
}

std::pair<float, float> Tubrix::GetLevelMeterValues() const
{
    // These are two separate relaxed loads, so the pair may come from different audio blocks,
    // which is good enough for a display.
    return {inputMeterDb.load(std::memory_order_relaxed), outputMeterDb.load(std::memory_order_relaxed)};
}
