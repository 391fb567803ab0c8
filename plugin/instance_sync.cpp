/*
 * Keeps the preset members of the plug-in, their copy in the saved instance record and the
 * editor's preset browser in step. UpdateDirtyState compares the working design with the baseline
 * and, when the result flips, calls SyncInstanceState, which copies the members into the record
 * and then pushes a fresh browser view if an editor is open. Both methods lock designMutex
 * themselves, so a caller must not hold it.
 */
#include "plugin/instance_sync.h"

#include <filesystem>
#include <system_error>

#include "design/design_file.h"
#include "design/design_json.h"
#include "plugin/design_handling_editor.h"
#include "plugin/tubrix.h"
#include "platform/system/utf8_path.h"

std::string PathLeafName(const std::string& path)
{
    if (path.empty())
        return {};
    return Utf8FromPath(PathFromUtf8(path).filename());
}

std::string ShownDesignFileName(const std::string& currentDesignPath)
{
    if (currentDesignPath.empty())
        return {};
    // The built-in default has a special address and not a file path, so its shown name is fixed
    // here.
    if (currentDesignPath == kFactoryDefaultAddress)
        return "Default.tbx";
    return PathLeafName(currentDesignPath);
}

PresetBrowserView MakePresetBrowserView(const std::vector<PresetEntry>& entries, PresetCollection collection,
                                        bool activePresetIsFactory, const std::string& activePresetPath, bool dirty,
                                        bool folderExists, const std::string& currentDesignPath)
{
    PresetBrowserView view;
    view.names.reserve(entries.size());
    for (const PresetEntry& entry : entries)
        view.names.push_back(entry.name);
    view.factoryCollection = collection == PresetCollection::Factory;
    view.activePresetFactory = activePresetIsFactory;
    view.modified = dirty;
    view.folderExists = folderExists;
    view.count = static_cast<int>(entries.size());
    view.selected = -1;
    if (!activePresetPath.empty())
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            if (entries[i].path == activePresetPath)
            {
                // Counted from one: the first entry gives 1, while -1 stays when no listed path
                // equals the active one, as when the active preset belongs to the other
                // collection.
                view.selected = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    view.shownName = ShownDesignFileName(currentDesignPath);
    return view;
}

void Tubrix::UpdateDirtyState()
{
    // Until a baseline exists there is nothing to compare with, and the flag keeps its value.
    if (!hasBaseline)
        return;
    Design working;
    Design baseline;
    {
        // Both designs are copied so that the two JSON conversions run after the lock is released.
        std::lock_guard<std::mutex> lock(designMutex);
        working = pluginState.design;
        baseline = baselineDesign;
    }
    // Compared as documents, so an edit undone by hand counts as no change.
    const bool differs = DesignToJson(baseline) != DesignToJson(working);
    if (differs != dirty)
    {
        dirty = differs;
        SyncInstanceState();
    }
}

void Tubrix::SyncInstanceState()
{
    {
        std::lock_guard<std::mutex> lock(designMutex);
        InstanceState& instance = pluginState.instance;
        instance.factoryCollection = presetCollection == PresetCollection::Factory;
        instance.activePresetFactory = activePresetIsFactory;
        // Only the file name is kept; OnRestoreState joins it to the local preset folder, so the
        // state does not depend on where that folder lies.
        instance.activePresetFilename = PathLeafName(activePresetPath);
        instance.currentDesignPath = currentDesignPath;
        instance.presetModified = dirty;
        instance.hasPresetBaseline = hasBaseline;
        if (hasBaseline)
            instance.presetBaseline = baselineDesign;
    }

    if (!editor)
        return;

    const std::string& folder = presetCollection == PresetCollection::User ? userFolder : factoryFolder;
    std::error_code ec;
    // The error_code form makes a folder that cannot be examined count as missing instead of
    // throwing.
    presetFolderExists = !folder.empty() && std::filesystem::is_directory(PathFromUtf8(folder), ec);

    PushPresetBrowserView(*editor, MakePresetBrowserView(presetEntries, presetCollection, activePresetIsFactory,
                                                         activePresetPath, dirty, presetFolderExists,
                                                         currentDesignPath));
}
