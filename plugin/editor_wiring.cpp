// The two functions the platform uses to open the editor window: one makes the drawing context, the
// other fills it with the background, the editor control and the two level meters. Also the write-back of
// a restored state into an open editor.

#include <algorithm>
#include <mutex>

#include "editor/level_meter_control.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "plugin/tubrix.h"

IGraphics* Tubrix::MakeGraphics()
{
    int width = GetEditorWidth();
    int height = GetEditorHeight();
    // One unusable dimension replaces both, so a stored width is never paired with the fallback
    // height.
    if (width <= 0 || height <= 0)
    {
        width = 1392;
        height = 783;
    }
    RegisterGraphicsResources();
    // No pointer to the context is kept here; the caller gets the only one and hands it back
    // through LayoutUI.
    return new IGraphics(width, height, 1.f);
}

void Tubrix::LayoutUI(IGraphics* graphics)
{
    if (!graphics)
        return;
    const float w = static_cast<float>(graphics->Width());
    const float h = static_cast<float>(graphics->Height());
    const IRECT bounds(0.f, 0.f, w, h);

    graphics->AttachPanelBackground(IPattern(ThemePalette.windowBackground.Color()));
    graphics->LoadFont("MonoFont_Large", "iosevka-latin-400-normal.ttf");
    graphics->LoadFont("MonoFont_Bold", "iosevka-latin-700-normal.ttf");
    // This name is bound to the same file as MonoFont_Large, so text asking for Roboto-Regular is
    // drawn in Iosevka.
    graphics->LoadFont("Roboto-Regular", "iosevka-latin-400-normal.ttf");

    TubrixGUIControl* control = nullptr;
    {
        // Held while the control is built, so that all its starting values come from one state.
        // Callbacks that take designMutex must not fire inside this block, since the same thread
        // cannot lock it twice.
        std::lock_guard<std::mutex> lock(designMutex);
        const Design& d = pluginState.design;
        const InstanceState& in = pluginState.instance;
        control = new TubrixGUIControl(
            bounds, d.name, d.description, [this] { RequestOpenDesign(); }, [this] { SaveCurrentDesign(); },
            [this] { SaveDesignAs(); }, [this](bool shown) { SetPlayerView(shown); },
            [this](bool on) { SetAmplifierEnabled(on); }, [this](int s, bool on) { SetSectionEnabled(s, on); },
            [this](int p) { SetToneStackPosition(p); }, [this](int s, double db) { SetSectionBypassGain(s, db); },
            [this](int f) { SetOversampling(f); }, [this](int i, std::uint8_t b) { SetDnaByte(i, b); },
            [this](int to, int from) { CopyPreampStage(to, from); },
            [this](int s, const std::array<std::uint8_t, 11>& b) { SetPreampStageDna(s, b); },
            [this](const std::array<std::uint8_t, 16>& b) { SetToneStackDna(b); },
            [this](const std::array<std::uint8_t, 13>& b) { SetPowerAmpDna(b); },
            [this](int k, double v) { SetKnob(k, v); }, [this](bool input, double db) { SetTrim(input, db); }, d.dna,
            d.knobs, in.oversampling, d.inputGainDb, d.outputGainDb, d.script, in.playerControlValues,
            [this](const std::string& text) { SetUserControlsScript(text); },
            [this](int c, double v) { SetPlayerControlValue(c, v); },
            [this](int cc) { return GetMidiCCState(cc); }, [this] { return GetHostSampleRate(); },
            [this](const std::string& name) { SetDesignName(name); },
            [this](const std::string& text) { SetDesignDescription(text); }, [this] { StepPreset(-1); },
            [this] { StepPreset(+1); }, [this](int index) { RequestPresetByIndex(index); },
            [this] { RequestPresetCollection(PresetCollection::Factory); },
            [this] { RequestPresetCollection(PresetCollection::User); }, [this] { RequestNewDesign(); },
            in.playerView);
        // Has to be set before SyncInstanceState runs, because that method skips the preset
        // browser while there is no editor.
        editor = control;

        // The constructor arguments above do not include the section switches, tone-stack
        // position, amplifier switch and bypass gains, so they are sent one by one under the same
        // lock.
        control->SetSectionsEnabled(d.sections);
        control->SetToneStackPosition(std::clamp(d.toneStackPosition, 1, 4));
        control->SetAmplifierEnabled(in.amplifierEnabled);
        control->SetSectionBypassGains(d.bypassGainDb);
    }

    // Gives the new control its preset browser view. It locks designMutex itself and therefore
    // stands after the block above.
    SyncInstanceState();
    graphics->AttachControl(control);

    // Both meters share one source, which returns the input and output levels as a pair; the index
    // passed to each, 0 or 1, decides which half the idle tick shows.
    auto levels = [this] { return GetLevelMeterValues(); };
    inputMeter = new TubrixLevelMeterControl(bounds, 0, levels);
    graphics->AttachControl(inputMeter);
    outputMeter = new TubrixLevelMeterControl(bounds, 1, levels);
    graphics->AttachControl(outputMeter);
}

void Tubrix::PushStateToEditor()
{
    // With no editor there is nothing to refresh, as LayoutUI reads the same state when a window
    // is opened.
    if (!editor)
        return;
    // One lock spans all the setters, so the editor cannot receive a mixture of two states. The
    // preset browser is not covered here; SyncInstanceState refreshes it.
    std::lock_guard<std::mutex> lock(designMutex);
    const Design& d = pluginState.design;
    const InstanceState& in = pluginState.instance;
    TubrixGUIControl& e = *editor;
    e.SetDesignName(d.name);
    e.SetDesignDescription(d.description);
    e.SetSectionsEnabled(d.sections);
    e.SetAmplifierEnabled(in.amplifierEnabled);
    e.SetSectionBypassGains(d.bypassGainDb);
    e.SetDna(d.dna);
    e.SetKnobs(d.knobs);
    e.SetOversampling(in.oversampling);
    // Only the shown position is limited: a stored 0 appears as 1 while the design keeps its 0.
    e.SetToneStackPosition(std::clamp(d.toneStackPosition, 1, 4));
    e.SetTrims(d.inputGainDb, d.outputGainDb);
    e.SetUserControlsScript(d.script, in.playerControlValues);
    e.SetPlayerView(in.playerView);
}
