#pragma once

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// The editor's view for a host's "editor" request, to be embedded as a child of the host's X11 window
// (`type` is V3_VIEW_PLATFORM_TYPE_X11). Returns one reference, or null when there is no editor: the host
// then shows its own generic controls (the wrapper's bypass).
//
// What a view has to do, for whoever builds it on the window layer:
// - is_platform_type_supported: only V3_VIEW_PLATFORM_TYPE_X11.
// - attached(parent XID): plug.OpenEditor() (null: refuse with V3_FALSE), embed the graphics' window in
//   the parent; removed: plug.CloseEditor(), then destroy the graphics.
// - get_size: plug.GetEditorWidth/GetEditorHeight; on_size: plug.OnParentWindowResize;
//   can_resize: plug.GetHostResizeEnabled(); check_size_constraint: clamp to the min/max sizes.
// - set_frame: the frame's v3_run_loop (query_interface on the frame) is the host's UI thread on
//   Linux: register an event handler for the window's connection and a 20 ms timer there. Until the
//   plug-in base can hand its idle tick to that timer, the base's own timer thread keeps ticking.
// - Parameter edits from the editor go through `handler` (begin_edit/perform_edit/end_edit); `handler`
//   may be null.
v3_plugin_view** MakeEditorView(IPlugAPIBase& plug, const char* type, v3_component_handler** handler);

} // namespace tubrix::vst3
