#pragma once

#include <string>
#include <vector>

#include "design/preset_collection.h"

// What the editor's preset browser shows, computed from the plug-in's preset fields.
struct PresetBrowserView
{
    std::vector<std::string> names; // display names, in list order
    bool factoryCollection = true;
    bool activePresetFactory = false;
    bool modified = false;
    bool folderExists = false;
    int selected = -1; // 1-based position of the active preset in the list, -1 when it is not there
    int count = 0;
    std::string shownName; // the current design's file name, empty for a new design
};

// The shown name: empty for no path, "Default.tbx" for the embedded design, else the path's
// last element.
std::string ShownDesignFileName(const std::string& currentDesignPath);

PresetBrowserView MakePresetBrowserView(const std::vector<PresetEntry>& entries, PresetCollection collection,
                                        bool activePresetIsFactory, const std::string& activePresetPath, bool dirty,
                                        bool folderExists, const std::string& currentDesignPath);

// The last element of path (file name with extension); empty for an empty path.
std::string PathLeafName(const std::string& path);
