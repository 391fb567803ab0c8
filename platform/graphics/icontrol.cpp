/*
 * Gives controls their default behaviour: input handlers that do nothing, and state changes that
 * end in SetDirty, which marks the control and asks the attached IGraphics for a frame. Hover,
 * hiding and disabling call it only on a real change, so repeated events cost no repaint.
 */
#include "platform/graphics/icontrol.h"

#include "platform/graphics/igraphics.h"

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(actionFunc)) {}

IControl::~IControl() = default;

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnMouseDblClick(float, float, const IMouseMod&) {}
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}
bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }

void IControl::OnMouseOver(float, float, const IMouseMod&) {
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  // Passing false keeps a mere hover from running the action function, which stands for a change
  // made by the user.
  if (!was) SetDirty(false);
}

void IControl::OnMouseOut() {
  const bool was = mMouseIsOver;
  mMouseIsOver = false;
  if (was) SetDirty(false);
}

void IControl::OnDrop(const char*) {}
void IControl::OnDropMultiple(const std::vector<const char*>&) {}
void IControl::OnResize() {}
void IControl::OnRescale() {}
void IControl::OnInit() {}
void IControl::OnAttached() {}
void IControl::OnPopupMenuSelection(IPopupMenu*, int) {}

bool IControl::IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }

// Works before attachment too: the flag is set and the repaint request is skipped. The action runs
// last, when the control is already marked, and the value index is ignored here.
void IControl::SetDirty(bool triggerAction, int) {
  mDirty = true;
  if (mGraphics) mGraphics->RequestRepaint();
  if (triggerAction && mActionFunc) mActionFunc(this);
}

void IControl::Hide(bool hide) {
  if (mHidden != hide) {
    mHidden = hide;
    SetDirty(false);
  }
}

void IControl::SetDisabled(bool disabled) {
  if (mDisabled != disabled) {
    mDisabled = disabled;
    SetDirty(false);
  }
}

IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame)
    : IControl(bounds), mPattern(pattern), mDrawFrame(drawFrame) {}

// The frame is drawn after the fill, which would otherwise cover its inner half.
void IPanelControl::Draw(IGraphics& g) {
  g.FillRect(mPattern.GetColor(), mRECT);
  if (mDrawFrame) g.DrawRect(COLOR_BLACK, mRECT, nullptr, 1.f);
}
