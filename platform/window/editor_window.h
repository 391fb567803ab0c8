#pragma once
// The editor's on-screen window: a pugl view with an OpenGL context, either a top-level window (the
// stand-alone program) or a child of a host's window (the VST3 editor: an X11 window on Linux, an HWND
// on Windows). It shows one IGraphics, turns the window system's events into the context's input calls,
// repaints on a 20 ms frame when a control asked for it, and provides clipboard, cursor, URL opening and
// dialogs. Menus, boxes and file prompts finish from the window's own events and timer (see
// AnswersModalsFromEvents), whoever runs them. What differs per system lives in editor_window_os[_win].cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/window_host.h"
#include "pugl/pugl.h"

class IGraphics;
class IPlugAPIBase;
class DesktopDialogs;
class NanoVGBackend;

// Whether url may be handed to the system's opener: http(s) only, with no white space.
bool IsWebAddress(const std::string& url);

struct EditorWindowOptions {
  std::string title = "Tubrix";
  // The host's window to live in (X11 window id, or HWND); 0 opens a top-level window. On Windows an
  // embedded window runs its own 20 ms timer (paint and idleTick), since Windows hosts have no run loop
  // to lend.
  std::uintptr_t parentWindow = 0;
  bool resizable = true;
  // Run every 20 ms by the loops the window runs itself (RunUntilClosed, RunFor). A host that drives the
  // idle timer from its own run loop does so itself.
  std::function<void()> idleTick;
  // The context asked for a new window size (pixels). Embedded windows pass it to the host; without a
  // function the window resizes itself.
  std::function<void(int width, int height)> resizeRequest;
  // The user asked to close the top-level window; the function decides (Close ends the window). Without
  // one the window closes at once.
  std::function<void()> closeRequest;
};

class EditorWindow final : public GraphicsWindowHost {
 public:
  // Opens plug's editor: the plug-in's make-graphics and layout functions build the context (OpenEditor),
  // the window takes its size and limits, and the plug-in's resize hooks are installed. Without an idle
  // function, a plug-in whose idle timer is host-driven is ticked by the window's own loops.
  // Null, with the reason in error, when there is no display or no editor.
  static std::unique_ptr<EditorWindow> Open(IPlugAPIBase& plug, EditorWindowOptions options,
                                            std::string* error = nullptr);
  // Shows a context built by the caller (tests, tools); the window owns it.
  static std::unique_ptr<EditorWindow> OpenGraphics(std::unique_ptr<IGraphics> graphics,
                                                    EditorWindowOptions options, std::string* error = nullptr);

  // Closes: the plug-in's OnUIClose (for Open), then the context and its controls, then the window. Must
  // not run while a modal is open (see CanCloseNow); a host that closes the view then should wait.
  ~EditorWindow() override;
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  IGraphics& Graphics() { return *mGraphics; }
  // The view's own window (X11 window id, or HWND).
  std::uintptr_t NativeWindow() const;
  // The X connection's file descriptor, for a host run loop to watch; -1 where there is none (Windows).
  int ConnectionFd() const;

  // Handles every pending event without waiting and paints when needed (host run loops call it when the
  // descriptor is readable and on their timer).
  void Pump();
  // Runs events, the idle function every 20 ms and paints until the user closes the window (stand-alone).
  void RunUntilClosed();
  // Runs for about `seconds` (tests).
  void RunFor(double seconds);
  bool CloseRequested() const { return mCloseRequested; }
  // False while a menu, box or dialog is open, or while the window is handling one of its events:
  // destroying the window then would pull it from under them.
  bool CanCloseNow() const;

  // Paints the context now and reads the picture back from the window's own buffer (straight RGBA, rows
  // top to bottom, window pixels). For tests, and where child windows' pixels reach no screen capture.
  bool ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height);

  // The host resized the window it gave us (pixels); the context follows.
  void SetWindowSize(int width, int height);

  // GraphicsWindowHost
  void RequestRepaint() override;
  void SetCursor(ECursor cursor) override;
  bool SetClipboardText(const std::string& text) override;
  bool GetClipboardText(std::string& text) override;
  bool OpenURL(const std::string& url) override;
  bool RunModalStep() override;
  // Menus, boxes and file prompts finish from the window's events and timer: no loop of ours runs on
  // the thread that drives the window.
  bool AnswersModalsFromEvents() const override { return true; }
  // Ends the window's loops (RunUntilClosed, RunFor) and every open menu, box and prompt as cancelled;
  // the owner destroys the window when CanCloseNow. What a close button does when closeRequest is set.
  void Close();
  // Ends every open menu, box and prompt as cancelled, keeping the window.
  void CancelModals();
  void ResizeWindow(int pixelWidth, int pixelHeight) override;

 private:
  // The system's window procedure, where pugl needs help (Windows).
  friend struct EditorWindowSystem;

  EditorWindow() = default;
  bool Create(std::string* error);
  static PuglStatus OnEventThunk(PuglView* view, const PuglEvent* event);
  void OnEvent(const PuglEvent& event);
  void Step(double maxWait);
  void PaintIfNeeded();
  void DispatchKey(int vk, const char* utf8, std::uint32_t mods, double x, double y, std::uint32_t keycode);
  void FlushPendingKey();

  // The system's side (editor_window_os.cpp on Linux, editor_window_os_win.cpp on Windows).
  void OsShown();                // the window is on screen (icon, own timer)
  void OsClosing();              // the window is about to go
  void OsWait(double seconds);   // handles pending events, waiting at most seconds for one
  bool OsSetClipboard(const std::string& text);
  // Where the pointer is (window pixels) when key event k comes.
  void OsKeyPosition(const PuglKeyEvent& k, double& x, double& y) const;
  // A key the editor did not use goes to the host's window (vk: virtual key, keycode: the system's code).
  void ForwardKeyToParent(int vk, std::uint32_t keycode, std::uint32_t mods);
  void SetIcon();
  void AfterUserInput();
  // The window the file dialog's window belongs to: our own top-level window, or the top-level window of
  // the host that holds ours (system side).
  std::uintptr_t DialogParentWindow() const;
  // A running file dialog program may have ended; its answer continues the prompt.
  void PollDialogs();

  EditorWindowOptions mOptions;
  IPlugAPIBase* mPlug = nullptr;
  std::unique_ptr<IGraphics> mOwnedGraphics;
  IGraphics* mGraphics = nullptr;
  std::unique_ptr<DesktopDialogs> mDialogs;
  std::unique_ptr<NanoVGBackend> mBackend;
  PuglView* mView = nullptr;
  bool mRealized = false;
  bool mSwallowInput = false;
  bool mCloseRequested = false;
  bool mNeedsPaint = true;
  double mNextTick = 0.0;
  int mOwnLoopDepth = 0;
  int mEventDepth = 0;

  // Mouse state
  bool mLeftHeld = false;
  bool mRightHeld = false;
  double mLastX = 0.0, mLastY = 0.0;
  double mLastPressTime = -1.0;
  double mLastPressX = 0.0, mLastPressY = 0.0;
  std::uint32_t mLastPressButton = 0;

  // A character key waits for its text event.
  struct PendingKey {
    bool active = false;
    int vk = 0;
    std::uint32_t key = 0;
    std::uint32_t mods = 0;
    std::uint32_t keycode = 0;
    double x = 0.0, y = 0.0;
  } mPendingKey;

  // Clipboard reading
  enum class PasteState { Idle, Waiting, Done, Failed } mPaste = PasteState::Idle;
  std::string mPasteText;
};
