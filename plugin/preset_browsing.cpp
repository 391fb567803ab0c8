/*
 * Moves between presets and collections. The Request methods and StepPreset pass their action to
 * ConfirmDiscardChanges; the actions end in LoadPreset or NewDesign. Since a rescan can change
 * positions, a choice is carried across the confirmation as a path and looked up again afterwards.
 * The paths that load nothing still call SyncInstanceState, except where a request is dropped at
 * once.
 */
#include "plugin/tubrix.h"

// Preset lists are rescanned before every use: files come and go while the instance lives.

void Tubrix::StepPreset(int direction)
{
    ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);
    if (presetEntries.empty())
    {
        SyncInstanceState();
        return;
    }
    const std::size_t n = presetEntries.size();
    // The list may have shrunk since the index was stored; the modulo keeps the start inside it
    // when the active path is not found.
    std::size_t start = presetIndex % n;
    if (!activePresetPath.empty())
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            if (presetEntries[i].path == activePresetPath)
            {
                start = i;
                break;
            }
        }
    }
    // Adding n before subtracting keeps the unsigned value from wrapping below zero: with 5
    // presets, stepping back from 0 gives 4. A direction of 0 also steps back.
    const std::size_t target = direction < 1 ? (start + n - 1) % n : (start + 1) % n;
    // The entry is chosen now: a save on the way ("Yes") may switch the list or reorder it.
    const PresetCollection collection = presetCollection;
    const std::string path = presetEntries[target].path;
    ConfirmDiscardChanges([this, collection, path] { LoadPresetByPath(collection, path); });
}

void Tubrix::LoadPreset(PresetCollection collection, std::size_t index)
{
    ScanPresetCollection(collection, factoryFolder, userFolder, presetEntries);
    if (index >= presetEntries.size())
    {
        SyncInstanceState();
        return;
    }
    const std::string path = presetEntries[index].path;
    // The active preset, baseline and dirty flag change only after a successful open, so a failed
    // one leaves them describing the previous design.
    if (OpenDesign(path, false))
    {
        presetCollection = collection;
        presetIndex = index;
        activePresetPath = path;
        activePresetIsFactory = collection == PresetCollection::Factory;
        {
            // The baseline is copied from the state as it stands after opening, under the mutex
            // that guards the design.
            std::lock_guard<std::mutex> lock(designMutex);
            baselineDesign = pluginState.design;
        }
        hasBaseline = true;
        dirty = false;
    }
    // Whatever list the open scanned, the browser shows this one.
    ScanPresetCollection(collection, factoryFolder, userFolder, presetEntries);
    SyncInstanceState();
}

// Finds the path's present position in a fresh scan; if the file has gone, nothing is loaded and
// only the instance state is synced.
void Tubrix::LoadPresetByPath(PresetCollection collection, const std::string& path)
{
    ScanPresetCollection(collection, factoryFolder, userFolder, presetEntries);
    for (std::size_t i = 0; i < presetEntries.size(); ++i)
    {
        if (presetEntries[i].path == path)
        {
            LoadPreset(collection, i);
            return;
        }
    }
    SyncInstanceState();
}

void Tubrix::RequestPresetByIndex(int index)
{
    // The index refers to the list as last scanned, so there is no rescan before it is turned into
    // a path.
    if (index < 0 || static_cast<std::size_t>(index) >= presetEntries.size())
        return;
    const PresetCollection collection = presetCollection;
    const std::string path = presetEntries[static_cast<std::size_t>(index)].path;
    ConfirmDiscardChanges([this, collection, path] { LoadPresetByPath(collection, path); });
}

void Tubrix::RequestPresetCollection(PresetCollection collection)
{
    if (presetCollection == collection)
        return;
    ConfirmDiscardChanges([this, collection] { SwitchPresetCollection(collection); });
}

void Tubrix::SwitchPresetCollection(PresetCollection collection)
{
    presetCollection = collection;
    ScanPresetCollection(collection, factoryFolder, userFolder, presetEntries);
    // Collection and index are set before loading, so they stay switched even if the first preset
    // fails to open.
    presetIndex = 0;
    if (!presetEntries.empty())
        LoadPreset(collection, 0);
    else
        NewDesign();
}

void Tubrix::RequestNewDesign()
{
    ConfirmDiscardChanges([this] { StartNewUserDesign(); });
}

void Tubrix::StartNewUserDesign()
{
    presetCollection = PresetCollection::User;
    ScanPresetCollection(PresetCollection::User, factoryFolder, userFolder, presetEntries);
    presetIndex = 0;
    NewDesign();
}
