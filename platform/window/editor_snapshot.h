#pragma once
// The editor's picture without a window: the plug-in's editor is built, painted off-screen and written to
// a PNG file (the stand-alone program's --screenshot).

#include <functional>
#include <string>

class IPlugAPIBase;

// Opens plug's editor off-screen at its editor size, paints it once, writes path, and closes the editor
// again (OnUIClose before the controls go). False with a reason in error.
// beforePaint, when given, runs with the editor open and before the paint (the program uses it to let the
// idle timer fill in what the editor computes there).
bool WriteEditorSnapshot(IPlugAPIBase& plug, const std::string& path, std::string* error = nullptr,
                         const std::function<void()>& beforePaint = {});
