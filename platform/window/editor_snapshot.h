#pragma once
// The editor's picture without a window: the plug-in's editor is built, painted off-screen and written to
// a PNG file (the stand-alone program's --screenshot).

#include <string>

class IPlugAPIBase;

// Opens plug's editor off-screen at its editor size, paints it once, writes path, and closes the editor
// again (OnUIClose before the controls go). False with a reason in error.
bool WriteEditorSnapshot(IPlugAPIBase& plug, const std::string& path, std::string* error = nullptr);
