// Minimal definitions of the editor operations that are still being written elsewhere: mouse input, the
// EDIT page and its plots, the PLAY page and user-controls list, the menus, the plot model and the
// reference datasets. Each does the least that keeps the editor consistent; they go away one by one as the
// real definitions land.

#include "editor/plot_model.h"
#include "editor/tubrix_gui_control.h"

// ----- Mouse input -----
void TubrixGUIControl::OnMouseDown(float, float, const IMouseMod&) {}

void TubrixGUIControl::OnMouseUp(float, float, const IMouseMod&)
{
    dnaDragRow = -1;
    knobDragRow = -1;
    userControlDragControl = -1;
    userControlList.scrollDragging = false;
}

void TubrixGUIControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void TubrixGUIControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void TubrixGUIControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
    IControl::OnMouseOver(x, y, mod);
}

void TubrixGUIControl::OnMouseOut()
{
    IControl::OnMouseOut();
}

// ----- PLAY page and user-controls list -----
void TubrixGUIControl::DrawPlayPage(IGraphics&, const IRECT&, float, float, float, const IText&) {}
void TubrixGUIControl::DrawUserControls(IGraphics&, const IRECT& listRect, const IText&, float, float, float)
{
    userControlList.listRect = listRect;
    userControlList.scrollbarRect = IRECT();
    userControlList.thumbRect = IRECT();
}
void TubrixGUIControl::ScrollUserControlsTo(float) {}
void TubrixGUIControl::SetUserControlFromPosition(int, float) {}
void TubrixGUIControl::SetPlayerControlValue(int, double) {}
void TubrixGUIControl::PollMidiControllers() {}
