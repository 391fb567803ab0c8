// Minimal definitions of the services the core calls, until their own implementations land: the settings
// file, the update check, the instance sync, the unsaved-change check and the editor wiring. Each keeps to
// the behaviour that needs no editor and touches no disk.

#include <filesystem>

#include "design/design_json.h"
#include "plugin/tubrix.h"

// Each stand-in steps aside as soon as the real service's header is in the tree.
#if !__has_include("plugin/settings_file.h")
void LoadSettings() {}
#endif

#if !__has_include("plugin/update_check.h")
void StartUpdateCheck() {}
#endif

void Tubrix::OnIdle() {}

IGraphics* Tubrix::MakeGraphics()
{
    return nullptr;
}

void Tubrix::LayoutUI(IGraphics*) {}

void Tubrix::PushStateToEditor() {}

void Tubrix::SyncInstanceState()
{
    std::lock_guard<std::mutex> lock(designMutex);
    InstanceState& instance = pluginState.instance;
    instance.factoryCollection = presetCollection == PresetCollection::Factory;
    instance.activePresetFactory = activePresetIsFactory;
    instance.activePresetFilename =
        activePresetPath.empty() ? std::string() : std::filesystem::path(activePresetPath).filename().string();
    instance.currentDesignPath = currentDesignPath;
    instance.presetModified = dirty;
    instance.hasPresetBaseline = hasBaseline;
    if (hasBaseline)
        instance.presetBaseline = baselineDesign;
}

void Tubrix::UpdateDirtyState()
{
    if (!hasBaseline)
        return;
    Design working;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        working = pluginState.design;
    }
    const bool differs = DesignToJson(baselineDesign) != DesignToJson(working);
    if (differs != dirty)
    {
        dirty = differs;
        SyncInstanceState();
    }
}

std::uint64_t Tubrix::GetMidiCCState(int cc) const
{
    return midiCC.Word(cc);
}

double Tubrix::GetHostSampleRate() const
{
    return requestedSampleRate.load();
}

std::pair<float, float> Tubrix::GetLevelMeterValues() const
{
    return {inputMeterDb.load(std::memory_order_relaxed), outputMeterDb.load(std::memory_order_relaxed)};
}
