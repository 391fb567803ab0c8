#pragma once

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// The editor's view for a host's "editor" request, embedded as a child of the host's window (`type` is
// the system's own: V3_VIEW_PLATFORM_TYPE_X11 on Linux, described here; V3_VIEW_PLATFORM_TYPE_HWND on
// Windows, see vst3_view_win.cpp for how that one is driven). Returns one reference, or null when there
// is no editor: the host then shows its own generic controls (the wrapper's bypass).
//
// The view holds a reference on `owner` (the object that owns `plug`) for as long as it lives, so a
// host that lets go of the plug-in before the view cannot pull the plug-in from under an open window.
//
// How it behaves:
// - is_platform_type_supported: only V3_VIEW_PLATFORM_TYPE_X11.
// - attached(parent XID): needs the run loop of the frame given by set_frame (the host's UI thread on
//   Linux); without one the view refuses with V3_FALSE, since nothing else may drive the window. The
//   idle tick moves from the plug-in's timer thread to that run loop, then the editor's window opens in
//   the parent, the X connection is watched and a 20 ms timer pumps the window and ticks idle.
// - removed: the window closes (OnUIClose first), the run loop lets go of the view and the idle tick goes
//   back where it was. While a menu, box or dialog of the editor is open, or the call comes from inside
//   the view's own event handling, the close waits for the next timer point.
// - get_size/on_size/check_size_constraint in pixels, within the plug-in's size limits; can_resize
//   follows plug.GetHostResizeEnabled(). The editor's own resize requests go to the frame's resize_view.
// - Releasing the last reference of a view that is still attached detaches it first.
// - `handler` may be null; the editor has no host parameters of its own to edit through it.
v3_plugin_view** MakeEditorView(IPlugAPIBase& plug, const char* type, v3_component_handler** handler,
                                v3_funknown** owner);

} // namespace tubrix::vst3
