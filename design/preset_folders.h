#pragma once

#include <string>

// The user's preset folder, <documents>/Tubrix/Presets, or the empty text when there is no documents folder.
std::string UserPresetDirectory();

// The factory preset folder of this installation: Contents/Resources/Presets of the plug-in bundle, or
// Resources/Presets beside the stand-alone program.
std::string FactoryPresetDirectory();

// The rule behind FactoryPresetDirectory, for the module file at `moduleFile`. A plug-in library lies in the
// bundle's Contents/<architecture>/ folder, so its presets are found from that folder's parent. Empty when
// `moduleFile` names no folder.
std::string FactoryPresetDirectoryFor(const std::string& moduleFile, bool isPluginLibrary);

// The start design: Default.tbx in the factory folder when it is a regular file (links do not count), else
// the embedded design's address.
std::string DefaultDesignPath(const std::string& factoryFolder);
