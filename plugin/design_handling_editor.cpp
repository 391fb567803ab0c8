#include "plugin/design_handling_editor.h"

// The editor control is not part of the build yet, so there is no editor to write into and the
// plug-in never holds a non-null editor pointer. These become the setter calls once it is.

void RefreshEditorDesign(TubrixGUIControl&, const Design&, int, const std::vector<double>&) {}

void PushPresetBrowserView(TubrixGUIControl&, const PresetBrowserView&) {}
