#pragma once
// The top-level window of a program we started (the desktop's file dialog) on the X display: found by the
// program's process id, marked transient for the window it belongs to (so that the window manager keeps it
// above that window), and brought to the front on request. Linux (X11) only.
//
// It talks to the X server over a connection of its own (XCB): nothing it does reaches the editor's event
// stream, and a window that vanished between two calls is an error reply, not a process-wide error
// handler's business (a host's own handler may end the process on one).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

class X11ProgramWindow {
 public:
  X11ProgramWindow() = default;
  ~X11ProgramWindow();
  X11ProgramWindow(const X11ProgramWindow&) = delete;
  X11ProgramWindow& operator=(const X11ProgramWindow&) = delete;

  // Follows program pid's window, to be kept above owner (an X window id; 0: none). False when the display
  // cannot be reached.
  bool Track(pid_t pid, std::uintptr_t owner);
  // Until the program's window is found, looks for it (at most every 100 ms) and, once found, marks it
  // transient for the owner. The window once known, else 0. A few round trips to the server.
  std::uintptr_t Update();
  // Raises the program's window above the others and gives it the keyboard: through the window manager
  // when one runs (it also brings a minimised window back), directly otherwise. False while the window is
  // not known or has gone.
  bool RaiseAndFocus();
  std::uintptr_t Window() const { return mWindow; }

  // The viewable top-level window (a direct child of the root, or the client window inside a window
  // manager's frame) whose _NET_WM_PID is pid; 0 when none. Exposed for tests.
  static std::uintptr_t FindWindowOfProcess(xcb_connection_t* connection, pid_t pid);

 private:
  xcb_connection_t* mConnection = nullptr;
  pid_t mPid = 0;
  std::uintptr_t mOwner = 0;
  std::uintptr_t mWindow = 0;
  std::chrono::steady_clock::time_point mNextLook{};
};
