#pragma once
// Menus and message boxes drawn inside the editor window above the controls. While one is open it takes
// every mouse and key event until it is done (see IGraphics: answered from the window's events, or in the
// steps of a window host that runs them).

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/graphics/input_events.h"
#include "platform/graphics/irect.h"

class IGraphics;
class IPopupMenu;

class ModalOverlay {
 public:
  virtual ~ModalOverlay() = default;
  virtual void Draw(IGraphics& g) = 0;
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod) = 0;
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) = 0;
  virtual void OnMouseMove(float x, float y) = 0;
  virtual void OnKeyDown(const IKeyPress& key) = 0;
  // Ends the overlay as dismissed (menu) or cancelled (box).
  virtual void Cancel() = 0;
  // The window changed size (or its layout scale changed).
  virtual void OnResize() {}
  bool Done() const { return mDone; }

 protected:
  bool mDone = false;
};

class MenuOverlay final : public ModalOverlay {
 public:
  // Opens root with its top-left corner at the anchor's bottom-left, kept inside the window.
  MenuOverlay(IGraphics& g, IPopupMenu& root, const IRECT& anchor);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseMove(float x, float y) override;
  void OnKeyDown(const IKeyPress& key) override;
  void Cancel() override;

  // The menu holding the chosen item (its chosen index set), or null when dismissed.
  IPopupMenu* Result() const { return mResult; }

  // Layout, for tests and the scripted window test: the rectangle of each item of each open level.
  struct Level {
    IPopupMenu* menu;
    IRECT rect;
    std::vector<IRECT> items;
    int hover = -1;
  };
  const std::vector<Level>& Levels() const { return mLevels; }

 private:
  Level MakeLevel(IPopupMenu* menu, float x, float y, float altRight) const;
  bool HitItem(float x, float y, int& level, int& item) const;
  void Hover(int level, int item);
  void Choose(int level, int item);
  void MoveHover(int step);

  IGraphics& mGraphics;
  std::vector<Level> mLevels;
  IPopupMenu* mResult = nullptr;
  bool mPressedInside = false;
};

// A question or notice centred in the window, scaled with the controls (IGraphics::GetLayoutScale) and laid
// out again at every resize, so that its buttons stay in the window and are hit where they are drawn.
class MessageBoxOverlay final : public ModalOverlay {
 public:
  MessageBoxOverlay(IGraphics& g, std::string text, std::string caption, EMsgBoxType type);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseMove(float x, float y) override;
  void OnKeyDown(const IKeyPress& key) override;
  void Cancel() override;
  void OnResize() override;

  EMsgBoxResult Result() const { return mResult; }
  const IRECT& BoxRect() const { return mBox; }
  const IRECT& ButtonRect(int i) const { return mButtons[static_cast<std::size_t>(i)].rect; }
  int NButtons() const { return static_cast<int>(mButtons.size()); }
  const std::string& ButtonLabel(int i) const { return mButtons[static_cast<std::size_t>(i)].label; }

 private:
  struct Button {
    std::string label;
    EMsgBoxResult result;
    IRECT rect;
  };
  void Layout();
  void LayoutAt(float scale);

  IGraphics& mGraphics;
  std::string mText;
  std::string mCaption;
  EMsgBoxType mType;
  std::vector<std::string> mLines;
  std::vector<Button> mButtons;
  IRECT mBox;
  float mScale = 1.f;  // of every length and font size of the box
  int mHover = -1;
  int mPressed = -1;
  EMsgBoxResult mResult = EMsgBoxResult::CANCEL;
};

// Covers the window while a desktop dialog program is open: a light shade that takes every event. A press
// or key on it calls onInput (the dialog is brought to the front: the user is looking for it).
class BusyOverlay final : public ModalOverlay {
 public:
  explicit BusyOverlay(std::function<void()> onInput = {}) : mOnInput(std::move(onInput)) {}
  void Draw(IGraphics& g) override;
  void OnMouseDown(float, float, const IMouseMod&) override { Input(); }
  void OnMouseUp(float, float, const IMouseMod&) override {}
  void OnMouseMove(float, float) override {}
  void OnKeyDown(const IKeyPress&) override { Input(); }
  void Cancel() override { mDone = true; }

 private:
  void Input() {
    if (mOnInput) mOnInput();
  }
  std::function<void()> mOnInput;
};
