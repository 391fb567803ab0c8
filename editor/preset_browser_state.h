#pragma once
// What the top bar's preset browser shows; written only by TubrixGUIControl::SetPresetBrowserState.

#include <string>
#include <vector>

struct PresetBrowserState
{
    std::vector<std::string> names;
    bool factoryCollection = true;
    bool activePresetFactory = false;
    bool modified = false;
    bool folderExists = false;
    std::string shownName;
    int selected = 0; // 1-based; below 1 shows "--"
    int count = 0;
};
