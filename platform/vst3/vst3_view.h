#pragma once

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// The editor's view for a host that asks for one of type `type` (the host's "editor" request; on Linux
// the window is embedded through V3_VIEW_PLATFORM_TYPE_X11). The view drives the plug-in's OpenEditor
// and CloseEditor and reports parameter edits through `handler` (may be null). Returns one reference, or
// null when there is no editor of that type: the host then shows its own generic controls.
v3_plugin_view** MakeEditorView(IPlugAPIBase& plug, const char* type, v3_component_handler** handler);

} // namespace tubrix::vst3
