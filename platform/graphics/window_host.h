#pragma once
// What a window gives the drawing context it shows. Implemented by the window layer; without one the
// context still draws (off-screen) but has no clipboard or cursor, and nobody
// answers its menus and boxes.

#include <string>

#include "platform/graphics/input_events.h"

class GraphicsWindowHost {
 public:
  virtual ~GraphicsWindowHost() = default;

  // Schedules a paint on the window's next frame.
  virtual void RequestRepaint() = 0;
  virtual void SetCursor(ECursor cursor) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  // False when the clipboard holds no text.
  virtual bool GetClipboardText(std::string& text) = 0;
  virtual bool OpenURL(const std::string& url) = 0;
  // True when menus, boxes and file prompts stay open across the window's ordinary event handling and
  // finish from it: the thread that runs the window (a host's UI thread) never sits in a loop of ours.
  // False: each one runs RunModalStep until it is answered.
  virtual bool AnswersModalsFromEvents() const { return false; }
  // Handles the window's pending events and due timers once, waiting at most until the next timer is due.
  // Returns false when the window is going away, which ends every open modal as cancelled.
  virtual bool RunModalStep() = 0;
  // The drawing context changed size; the window follows (pixel size).
  virtual void ResizeWindow(int pixelWidth, int pixelHeight) = 0;
};
