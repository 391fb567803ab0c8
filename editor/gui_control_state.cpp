// Construction of the editor control, the setters the plug-in pushes values through, and the edit model
// that turns slider positions into DNA bytes and knob values.

#include <algorithm>
#include <cmath>
#include <utility>

#include "design/player_controls.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "editor/utf8_text.h"

namespace
{
// Limits that turn a NaN into the lower bound rather than passing it on.
double Limit(double v, double lo, double hi)
{
    // std::fmax returns the number when its other operand is a NaN, so a NaN v becomes lo here.
    // std::clamp would hand the NaN back.
    return std::fmin(std::fmax(v, lo), hi);
}
} // namespace

// Takes over callbacks and start values, then lets the script pass at the end overlay whatever the
// player controls drive.
TubrixGUIControl::TubrixGUIControl(
    const IRECT& bounds, std::string designName, std::string designDescription,
    EditorCallbacks::ActionFunction requestOpenDesign, EditorCallbacks::ActionFunction saveCurrentDesign,
    EditorCallbacks::ActionFunction saveDesignAs, EditorCallbacks::FlagFunction setPlayerView,
    EditorCallbacks::FlagFunction setAmplifierEnabled, EditorCallbacks::SectionFlagFunction setSectionEnabled,
    EditorCallbacks::IndexFunction setToneStackPosition, EditorCallbacks::IndexValueFunction setSectionBypassGain,
    EditorCallbacks::IndexFunction setOversampling, EditorCallbacks::DnaByteFunction setDnaByte,
    EditorCallbacks::StagePairFunction copyPreampStage, EditorCallbacks::PreampStageDnaFunction setPreampStageDna,
    EditorCallbacks::ToneStackDnaFunction setToneStackDna, EditorCallbacks::PowerAmpDnaFunction setPowerAmpDna,
    EditorCallbacks::IndexValueFunction setKnob, EditorCallbacks::TrimFunction setTrim, const DnaBytes& dna,
    const KnobValues& knobs, int oversamplingFactor, double inputTrim, double outputTrim, std::string script,
    std::vector<double> playerValues, EditorCallbacks::TextFunction setUserControlsScript,
    EditorCallbacks::IndexValueFunction setPlayerControlValue, EditorCallbacks::MidiCCStateFunction getMidiCCState,
    EditorCallbacks::SampleRateFunction getHostSampleRate, EditorCallbacks::TextFunction setDesignName,
    EditorCallbacks::TextFunction setDesignDescription, EditorCallbacks::ActionFunction stepToPreviousPreset,
    EditorCallbacks::ActionFunction stepToNextPreset, EditorCallbacks::IndexFunction requestPresetByIndex,
    EditorCallbacks::ActionFunction requestFactoryCollection, EditorCallbacks::ActionFunction requestUserCollection,
    EditorCallbacks::ActionFunction requestNewDesign, bool playerViewShown)
    : IControl(bounds)
{
    designNameField.text = std::move(designName);
    designDescriptionField.text = std::move(designDescription);

    callbacks.setDesignName = std::move(setDesignName);
    callbacks.setDesignDescription = std::move(setDesignDescription);
    callbacks.stepToPreviousPreset = std::move(stepToPreviousPreset);
    callbacks.stepToNextPreset = std::move(stepToNextPreset);
    callbacks.requestPresetByIndex = std::move(requestPresetByIndex);
    callbacks.requestFactoryCollection = std::move(requestFactoryCollection);
    callbacks.requestUserCollection = std::move(requestUserCollection);
    callbacks.requestNewDesign = std::move(requestNewDesign);
    callbacks.requestOpenDesign = std::move(requestOpenDesign);
    callbacks.saveCurrentDesign = std::move(saveCurrentDesign);
    callbacks.saveDesignAs = std::move(saveDesignAs);
    callbacks.setPlayerView = std::move(setPlayerView);
    callbacks.setAmplifierEnabled = std::move(setAmplifierEnabled);
    callbacks.setSectionEnabled = std::move(setSectionEnabled);
    callbacks.setToneStackPosition = std::move(setToneStackPosition);
    callbacks.setSectionBypassGain = std::move(setSectionBypassGain);
    callbacks.setOversampling = std::move(setOversampling);
    callbacks.setDnaByte = std::move(setDnaByte);
    callbacks.copyPreampStage = std::move(copyPreampStage);
    callbacks.setPreampStageDna = std::move(setPreampStageDna);
    callbacks.setToneStackDna = std::move(setToneStackDna);
    callbacks.setPowerAmpDna = std::move(setPowerAmpDna);
    callbacks.setKnob = std::move(setKnob);
    callbacks.setTrim = std::move(setTrim);
    callbacks.setUserControlsScript = std::move(setUserControlsScript);
    callbacks.setPlayerControlValue = std::move(setPlayerControlValue);
    callbacks.getMidiCCState = std::move(getMidiCCState);
    callbacks.getHostSampleRate = std::move(getHostSampleRate);

    // Both the effective and the design copies must be in place before SetUserControlsScript
    // below: it rebuilds the effective values from the design and marks plots by comparing with
    // the previous effective values.
    effectiveDna = dna;
    effectiveKnobs = knobs;
    designDna = dna;
    designKnobs = knobs;
    oversampling = oversamplingFactor;
    inputTrimDb = inputTrim;
    outputTrimDb = outputTrim;

    playerView = playerViewShown;
    // These two switches start at their resting positions, so they do not slide when the editor
    // opens.
    pageSwitch.position = playerView ? 0.f : 1.f;
    themeSwitch.position = darkTheme ? 1.f : 0.f;

    SetUserControlsScript(script, playerValues);

    SetIgnoreMouse(false);
}

TubrixGUIControl::~TubrixGUIControl() = default;

void TubrixGUIControl::OnResize()
{
    if (IGraphics* g = GetUI())
        SetTargetAndDrawRECTs(IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
}

// Values pushed in from outside: the limits match those of SetTrim, but no callback is called, so
// the change is not reported back.
void TubrixGUIControl::SetTrims(double inputDb, double outputDb)
{
    inputTrimDb = Limit(inputDb, -24.0, 24.0);
    outputTrimDb = Limit(outputDb, -120.0, 24.0);
    SetDirty(false);
}

// Parses the script, fits the player values to its controls and recomputes the effective values.
// When the script has an error, the values are kept as passed and the design values apply
// unchanged.
void TubrixGUIControl::SetUserControlsScript(const std::string& text, const std::vector<double>& values)
{
    // The caller may pass the editor's own string or an equal text. Both skip the copy and the
    // scroll request, so a script that comes back unchanged does not ask for the view to move.
    if (&text != &scriptEditor.text && text != scriptEditor.text)
    {
        scriptEditor.text = text;
        scriptEditor.scrollToCaretPending = true;
    }
    // The old wrapping no longer describes this text: a click must not find lines past its end.
    scriptEditor.lines.clear();
    // The caret is a byte offset carried over from the old text, so it has to be fitted to the new
    // text before anything indexes with it.
    scriptEditor.caret = editor_utf8::SnapBack(scriptEditor.text, scriptEditor.caret);

    userControlScript = ParseUserControlScript(scriptEditor.text);
    playerControlValues = values;

    if (userControlScript.error.empty())
        FitPlayerValuesToScript();
    RecomputeEffectiveValues();
    SetDirty(false);
}

// Makes the list match the controls one to one: surplus values go, missing ones start at 0 for a
// switch and 50 otherwise, and each is limited to its range. With two knobs and a three-position
// switch, {120} becomes {100, 50, 0}.
void TubrixGUIControl::FitPlayerValuesToScript()
{
    const std::vector<UserControl>& controls = userControlScript.controls;
    if (playerControlValues.size() > controls.size())
        playerControlValues.resize(controls.size());
    for (std::size_t i = playerControlValues.size(); i < controls.size(); ++i)
        playerControlValues.push_back(controls[i].kind == UserControlKind::Switch ? 0.0 : 50.0);
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        double& v = playerControlValues[i];
        if (controls[i].kind == UserControlKind::Switch)
        {
            // Positions count from 0, so three positions allow 0 to 2: 1.6 rounds to 2 and 7 is
            // cut to 2. A position count of 0 leaves 0 as the one allowed value.
            const double last = static_cast<double>(std::max(controls[i].positionCount - 1, 0));
            v = Limit(std::round(v), 0.0, last);
        }
        else
        {
            v = Limit(v, 0.0, 100.0);
        }
    }
}

// Rebuilds the effective values from the design each time, so repeated script passes never pile up
// on each other. Changing designDna, designKnobs, designSections, the script or the player values
// has no effect on the effective state until this runs.
void TubrixGUIControl::RecomputeEffectiveValues()
{
    const DnaBytes previousDna = effectiveDna;
    const KnobValues previousKnobs = effectiveKnobs;

    effectiveDna = designDna;
    effectiveKnobs = designKnobs;
    effectiveSections = designSections;
    dnaScriptDriven.fill(false);
    knobScriptDriven.fill(false);

    if (userControlScript.error.empty())
    {
        for (const UserControl& control : userControlScript.controls)
        {
            for (const ControlMapping& mapping : control.mappings)
            {
                // As an unsigned number a negative index becomes huge, -1 turning into 4294967295,
                // so the single upper bound below rejects both ends.
                const auto index = static_cast<std::uint32_t>(mapping.targetIndex);
                if (mapping.targetKind == MappingTargetKind::Dna && index < 73u)
                    dnaScriptDriven[index] = true;
                else if (mapping.targetKind == MappingTargetKind::Knob && index < 7u)
                    knobScriptDriven[index] = true;
            }
        }
        // The result is collected in a local record. If ApplyPlayerControls returns false, the
        // effective values stay those of the design, while the script-driven flags set above
        // remain.
        AmpSettings applied;
        std::string message;
        if (ApplyPlayerControls(userControlScript, playerControlValues, designDna, designKnobs, designSections,
                                applied, message))
        {
            effectiveDna = applied.dna;
            effectiveKnobs = applied.knobs;
            effectiveSections = applied.sections;
        }
    }

    // Has to come last: it compares the finished effective values with the copies taken at the
    // top.
    MarkPlotsDirty(previousDna, previousKnobs);
}

void TubrixGUIControl::SetDesignName(const std::string& name)
{
    designNameField.text = name;
    designNameField.caret = editor_utf8::SnapBack(designNameField.text, designNameField.caret);
    SetDirty(false);
}

void TubrixGUIControl::SetDesignDescription(const std::string& description)
{
    designDescriptionField.text = description;
    designDescriptionField.caret = editor_utf8::SnapBack(designDescriptionField.text, designDescriptionField.caret);
    SetDirty(false);
}

void TubrixGUIControl::SetSectionsEnabled(const SectionFlags& flags)
{
    designSections = flags;
    effectiveSections = flags;
    // A script may switch sections: what the strip shows is the effective state, not the design's.
    RecomputeEffectiveValues();
    SetDirty(false);
}

void TubrixGUIControl::SetAmplifierEnabled(bool enabled)
{
    amplifierEnabled = enabled;
    // A pushed state jumps to its end position; leaving the position alone would make OnIdle
    // animate towards it. SetPlayerView does the same for the page switch.
    powerSwitch.position = enabled ? 1.f : 0.f;
    SetDirty(false);
}

void TubrixGUIControl::SetSectionBypassGains(const std::array<double, 6>& gains)
{
    sectionBypassGains = gains;
    SetDirty(false);
}

void TubrixGUIControl::SetDna(const DnaBytes& dna)
{
    // The new bytes go into the design copy. Written to effectiveDna alone, they would be lost at
    // the next recomputation.
    designDna = dna;
    RecomputeEffectiveValues();
    SetDirty(false);
}

void TubrixGUIControl::SetKnobs(const KnobValues& knobs)
{
    designKnobs = knobs;
    RecomputeEffectiveValues();
    SetDirty(false);
}

void TubrixGUIControl::SetOversampling(int factor)
{
    oversampling = factor;
    SetDirty(false);
}

void TubrixGUIControl::SetToneStackPosition(int position)
{
    // Positions count from 1, so 0 becomes 1 and 5 becomes 4.
    toneStackPosition = std::clamp(position, 1, 4);
    SetDirty(false);
}

void TubrixGUIControl::SetPlayerView(bool shown)
{
    playerView = shown;
    pageSwitch.position = shown ? 0.f : 1.f;
    SetDirty(false);
}

void TubrixGUIControl::SetPresetBrowserState(const std::vector<std::string>& names, bool factoryCollection,
                                             bool activePresetFactory, bool modified, bool folderExists,
                                             int selected, int count, const std::string& shownName)
{
    presetBrowser.names = names;
    presetBrowser.factoryCollection = factoryCollection;
    presetBrowser.activePresetFactory = activePresetFactory;
    presetBrowser.modified = modified;
    presetBrowser.folderExists = folderExists;
    presetBrowser.selected = selected;
    presetBrowser.count = count;
    SetDirty(false);
    if (presetBrowser.shownName != shownName)
    {
        presetBrowser.shownName = shownName;
        SetDirty(false);
    }
}

// Maps a byte to the plots that depend on it. Bytes 0 to 43 are four preamp stages of 11 bytes, 44
// to 59 belong to the tone stack and 60 to 72 to the power amp. Other indices are ignored.
void TubrixGUIControl::MarkPlotsDirtyForDna(int i)
{
    if (i < 0 || i > 72)
        return;
    if (i < 44)
    {
        // The offset within the stage decides. Byte 25 has offset 3 and marks both preamp plots;
        // byte 21 has offset 10 and marks neither.
        const int k = i % 11;
        if (k <= 3 || k == 9)
            PlotDirty(PlotId::PreampLinear) = true;
        if (k >= 3 && k <= 8)
            PlotDirty(PlotId::PreampNonLinear) = true;
    }
    else if (i <= 59)
    {
        PlotDirty(PlotId::ToneStack) = true;
    }
    else
    {
        // Byte 60 marks both power amp plots, 61 to 66 only the transfer curve and 67 to 72 only
        // the frequency response.
        if (i == 60 || i >= 67)
            PlotDirty(PlotId::PowerAmpLinear) = true;
        if (i <= 66)
            PlotDirty(PlotId::PowerAmpNonLinear) = true;
    }
}

// Works on effective values, so a byte moved by a player control marks its plots, and a design
// change hidden behind the script does not.
void TubrixGUIControl::MarkPlotsDirty(const DnaBytes& previousDna, const KnobValues& previousKnobs)
{
    for (int i = 0; i < 73; ++i)
        if (previousDna[static_cast<std::size_t>(i)] != effectiveDna[static_cast<std::size_t>(i)])
            MarkPlotsDirtyForDna(i);
    // Plain inequality: a NaN knob compares unequal and marks its plot.
    auto changed = [&](int k) {
        return previousKnobs[static_cast<std::size_t>(k)] != effectiveKnobs[static_cast<std::size_t>(k)];
    };
    // Knobs 1 to 3 mark the tone stack, 5 and 6 the power amp response; changes of knobs 0 and 4
    // mark no plot here.
    if (changed(1) || changed(2) || changed(3))
        PlotDirty(PlotId::ToneStack) = true;
    if (changed(5) || changed(6))
        PlotDirty(PlotId::PowerAmpLinear) = true;
}

void TubrixGUIControl::InvalidatePlotLayer(PlotId plot)
{
    const int p = PlotIndex(plot);
    // A plot may not have a layer yet, in which case there is nothing to invalidate.
    if (p >= 0 && p < kPlotCount && plotLayers[static_cast<std::size_t>(p)])
        plotLayers[static_cast<std::size_t>(p)]->Invalidate();
}

// Converts a pointer position into a percentage of the slider's width. On a slider from 100 to
// 300, x = 150 gives 25 percent, which SetDnaSliderValue stores as byte 64. Positions beyond the
// ends stick to 0 or 100.
void TubrixGUIControl::SetDnaFromPosition(int row, float x)
{
    if (row < 0 || static_cast<std::size_t>(row) >= hitRects.dnaSliderRects.size())
        return;
    const IRECT& r = hitRects.dnaSliderRects[static_cast<std::size_t>(row)];
    // If the rectangle has no width, the division yields a NaN or an infinity, and Limit still
    // turns that into 0 or 1.
    const double t = Limit((static_cast<double>(x) - r.L) / (static_cast<double>(r.R) - r.L), 0.0, 1.0);
    SetDnaSliderValue(row, t * 100.0);
}

// Writes the byte to the design, refreshes the effective values and reports the change through
// setDnaByte.
void TubrixGUIControl::SetDnaSliderValue(int row, double percent)
{
    if (row < 0 || static_cast<std::size_t>(row) >= hitRects.dnaSliderIndices.size())
        return;
    // With stage 2 selected, a row holding index 14 addresses byte 25: offset 3 plus 22. A row
    // with a negative index changes nothing.
    int i = hitRects.dnaSliderIndices[static_cast<std::size_t>(row)];
    if (i < 0)
        return;
    // Preamp rows always address the selected stage, whatever stage they were drawn for.
    if (i < 44)
        i = (i % 11) + 11 * selectedStage;
    if (i > 72)
        return;
    // Spreads 0 to 100 over 0 to 255, with halves rounded up: 50 percent gives 127.5 and so 128.
    const auto b = static_cast<std::uint8_t>(std::round(Limit(percent, 0.0, 100.0) * 255.0 / 100.0));
    const auto index = static_cast<std::size_t>(i);
    // Many pointer positions fall on the same byte; during a drag these repeats end here without a
    // callback or a repaint.
    if (b == effectiveDna[index])
        return;
    designDna[index] = b;
    RecomputeEffectiveValues();
    // Shown at once, even where the script drives the byte, until the next recomputation.
    effectiveDna[index] = b;
    // Needed besides the recomputation: where the script drives this byte, the recomputation
    // restores its old value, sees no difference and marks nothing.
    MarkPlotsDirtyForDna(i);
    if (callbacks.setDnaByte)
        callbacks.setDnaByte(i, b);
    SetDirty(false);
}

// Counterpart of SetDnaSliderValue for the seven knobs, with out-of-range knob numbers ignored and
// a NaN value taken as 0.
void TubrixGUIControl::SetKnobValue(int knob, double value)
{
    if (knob < 0 || knob > 6)
        return;
    const double v = Limit(value, 0.0, 100.0);
    const auto k = static_cast<std::size_t>(knob);
    if (v == effectiveKnobs[k])
        return;
    designKnobs[k] = v;
    // Must run before the next line, since it overwrites effectiveKnobs and would discard the
    // value shown for a script-driven knob.
    RecomputeEffectiveValues();
    effectiveKnobs[k] = v;
    if (callbacks.setKnob)
        callbacks.setKnob(knob, v);
    SetDirty(false);
}
