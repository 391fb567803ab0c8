#include "plugin/design_handling.h"

#include <cmath>

#include "design/design_defaults.h"
#include "design/design_file.h"
#include "design/user_control_script.h"
#include "platform/dialogs/dialogs.h"
#include "plugin/design_handling_editor.h"
#include "plugin/fit_player_control_values.h"
#include "plugin/tubrix.h"

namespace
{
// The first entry naming the same file as path after lexical normalisation; entries.size() when none.
std::size_t FindNormalEntry(const std::vector<PresetEntry>& entries, const std::string& path)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameNormalPath(entries[i].path, path))
            return i;
    return entries.size();
}
} // namespace

bool Tubrix::OpenDesign(const std::string& path, bool showError)
{
    midiCC.ClearAllReceived();

    Design loaded;
    std::string error;
    if (!LoadDesignAt(path, loaded, error))
    {
        if (showError)
            ShowDesignFileError("open", error);
        return false;
    }

    // A script with an error keeps no player values, in the instance and in the design alike.
    std::vector<double> values = loaded.playerControlValues;
    FitPlayerControlValuesToScript(loaded.script, values);
    loaded.playerControlValues = values;
    // The fitted values may outgrow what the file held: the design is held only when it can be saved.
    if (!DesignFitsFileLimit(loaded, error))
    {
        if (showError)
            ShowDesignFileError("open", error);
        return false;
    }

    Design copy;
    int oversampling = 1;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design = std::move(loaded);
        pluginState.instance.playerControlValues = values;
        copy = pluginState.design;
        oversampling = pluginState.instance.oversampling;
        // The trims go with the snapshot published below: stored here they would play on the engines
        // of the design being replaced, before its mute starts.
    }

    const bool factory = IsInFolder(path, factoryFolder);
    const bool user = IsInFolder(path, userFolder);
    presetCollection = factory ? PresetCollection::Factory : PresetCollection::User;
    activePresetPath = factory || user ? path : std::string();
    activePresetIsFactory = factory;
    presetIndex = 0;
    ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);

    // The browser finds its selection byte for byte, so a file reached through another spelling of
    // its path takes the spelling of its list entry.
    std::string openedPath = path;
    if (!activePresetPath.empty())
    {
        const std::size_t found = FindNormalEntry(presetEntries, activePresetPath);
        if (found < presetEntries.size())
        {
            presetIndex = found;
            activePresetPath = presetEntries[found].path;
            openedPath = presetEntries[found].path;
        }
    }
    currentDesignPath = openedPath;

    {
        std::lock_guard<std::mutex> lock(designMutex);
        baselineDesign = copy;
    }
    hasBaseline = true;
    dirty = false;

    // The resource address is no folder a file dialog could start in.
    if (path != kFactoryDefaultAddress && path.find('/') != std::string::npos)
        lastFolder = FolderPartOf(path);

    if (editor)
        RefreshEditorDesign(*editor, copy, oversampling, values);

    PublishDesignSnapshot(-1, -1, true);
    SyncInstanceState();
    return true;
}

// Writes a copy of the design to path and, once that succeeds, makes path the current one.
// ConfirmDiscardChanges' continuation depends on the result: after false,
// HandleUnsavedChangesAnswer does not go on.
bool Tubrix::SaveDesign(const std::string& path)
{
    Design copy;
    {
        // The lock covers only the copy, so the slow disk write does not hold up other users of
        // the design.
        std::lock_guard<std::mutex> lock(designMutex);
        copy = pluginState.design;
    }

    // The design file layer writes a temporary file and renames it over the target, so a failed
    // save leaves the file it would have replaced as it was.
    std::string error;
    if (!SaveDesignFile(path, copy, error))
    {
        ShowDesignFileError("save", error);
        return false;
    }

    currentDesignPath = path;
    if (path.find('/') != std::string::npos)
        lastFolder = FolderPartOf(path);

    const bool factory = IsInFolder(path, factoryFolder);
    const bool user = IsInFolder(path, userFolder);
    if (factory || user)
    {
        activePresetPath = path;
        activePresetIsFactory = factory;
        presetCollection = factory ? PresetCollection::Factory : PresetCollection::User;
        // The scan must come before the search, or a newly created file would be missing from the
        // list.
        ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);
        const std::size_t found = FindNormalEntry(presetEntries, path);
        if (found < presetEntries.size())
        {
            presetIndex = found;
            activePresetPath = presetEntries[found].path;
            currentDesignPath = presetEntries[found].path;
        }
    }
    else if (activePresetPath == path)
    {
        // Reached when the active path equals path but lies in neither folder. A user preset gets
        // its index refreshed by exact spelling, and the old index stays when no entry matches.
        if (!activePresetIsFactory)
        {
            ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);
            for (std::size_t i = 0; i < presetEntries.size(); ++i)
            {
                if (presetEntries[i].path == path)
                {
                    presetIndex = i;
                    break;
                }
            }
        }
    }
    else
    {
        // Saved elsewhere, the design is no longer a preset. The factory flag has to go too,
        // because SaveCurrentDesign returns early while it is set.
        activePresetPath.clear();
        activePresetIsFactory = false;
    }

    {
        std::lock_guard<std::mutex> lock(designMutex);
        // The baseline is the copy that was written, so it matches the file.
        baselineDesign = copy;
    }
    hasBaseline = true;
    dirty = false;

    SyncInstanceState();
    return true;
}

void Tubrix::ShowDesignFileError(const std::string& verb, const std::string& reason)
{
    // Without an open editor there is no window to show the box in, and the error is dropped.
    if (IDialogs* dialogs = OpenEditorDialogs(*this))
        dialogs->ShowMessageBox(DesignFileErrorText(verb, reason), kDesignFileErrorCaption, EMsgBoxType::OK, {});
}

void Tubrix::NewDesign()
{
    midiCC.ClearAllReceived();

    Design fresh = MakeDefaultDesign();
    fresh.name = "Untitled";
    fresh.playerControlValues.clear();

    int oversampling = 1;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        pluginState.design = fresh;
        pluginState.instance.playerControlValues.clear();
        oversampling = pluginState.instance.oversampling;
        // The trims go with the snapshot published below (see OpenDesign).
    }

    currentDesignPath.clear();
    activePresetPath.clear();
    activePresetIsFactory = false;

    {
        std::lock_guard<std::mutex> lock(designMutex);
        baselineDesign = fresh;
    }
    hasBaseline = true;
    dirty = false;

    if (editor)
        RefreshEditorDesign(*editor, fresh, oversampling, {});

    PublishDesignSnapshot(-1, -1, true);
    SyncInstanceState();
}
