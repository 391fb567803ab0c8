#pragma once
// A control: a rectangle of the editor window that draws itself and takes input.

#include <functional>
#include <vector>

#include "platform/graphics/icolor.h"
#include "platform/graphics/input_events.h"
#include "platform/graphics/irect.h"

class IGraphics;
class IPopupMenu;
class IControl;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoValIdx = -1;
inline constexpr int kNoTag = -1;

using IActionFunction = std::function<void(IControl*)>;

class IControl {
 public:
  // paramIdx is kept for hosts with parameters; this platform binds no control to one.
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ----- Overridable behaviour (the base does nothing unless said) -----

  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // Reached by the second press of a double click unless the double-click-as-single flag is set.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // d counts whole wheel notches, positive away from the user.
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Returns whether the key was used; unused keys go back to the host.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  // The base sets the mouse-over flag and asks for one repaint when it was clear.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The base clears the mouse-over flag and asks for one repaint when it was set.
  virtual void OnMouseOut();
  virtual void OnDrop(const char* str);
  virtual void OnDropMultiple(const std::vector<const char*>& paths);
  // After the drawing context changed size (IGraphics::Resize).
  virtual void OnResize();
  // After the draw scale changed.
  virtual void OnRescale();
  // Once, when attached, before OnAttached.
  virtual void OnInit();
  virtual void OnAttached();
  // The modal pop-up menu this control opened was closed: the menu that holds the chosen item (a
  // submenu for an item of a submenu), or null when it was dismissed.
  virtual void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx);
  // Whether (x, y) is over the control for mouse routing; the base tests the target rectangle.
  virtual bool IsHit(float x, float y) const;
  virtual void Draw(IGraphics& g) = 0;

  // ----- State -----

  // Asks the drawing context to repaint on its next frame. With triggerAction, the action function runs.
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& r) { mRECT = r; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r) { mRECT = mTargetRECT = r; }

  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool IsHidden() const { return mHidden; }
  void Hide(bool hide);
  bool IsDisabled() const { return mDisabled; }
  void SetDisabled(bool disabled);
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetWantsMidi() const { return false; }

  int GetParamIdx() const { return mParamIdx; }
  int GetTag() const { return mTag; }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }
  void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }

  // The context this control is attached to, or null before it is attached.
  IGraphics* GetUI() const { return mGraphics; }

 protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  bool mMouseIsOver = false;

 private:
  friend class IGraphics;
  void AttachTo(IGraphics* graphics, int tag) { mGraphics = graphics; mTag = tag; }

  IGraphics* mGraphics = nullptr;
  int mParamIdx;
  int mTag = kNoTag;
  IActionFunction mActionFunc;
  bool mIgnoreMouse = false;
  bool mHidden = false;
  bool mDisabled = false;
  bool mDirty = true;
  bool mDblAsSingleClick = false;
};

// Fills its rectangle with a pattern, optionally framed; the window background is one of these.
class IPanelControl : public IControl {
 public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false);
  void Draw(IGraphics& g) override;
  const IPattern& GetPattern() const { return mPattern; }
  void SetPattern(const IPattern& pattern) { mPattern = pattern; }

 private:
  IPattern mPattern;
  bool mDrawFrame;
};
