// The editor window's Linux (X11) side: waiting on the connection, its descriptor for host run loops, keys
// handed to the host's window, the clipboard claim, the desktop's URL opener and the top-level window's icon.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cmath>
#include <vector>

#include "platform/graphics/graphics_resources.h"
#include "platform/system/embedded_resources.h"
#include "platform/window/child_process.h"
#include "platform/window/editor_window.h"
#include "platform/window/editor_window_world.h"

using namespace editor_window_detail;

int EditorWindow::ConnectionFd() const {
  if (!gWorld) return -1;
  auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld));
  return display ? ConnectionNumber(display) : -1;
}

void editor_window_detail::WorldFreed() {}

// Linux hosts drive embedded windows from their run loop (the view registers the descriptor and a
// timer), so the window starts no timer of its own.
void EditorWindow::OsShown() {
  if (mOptions.parentWindow == 0) SetIcon();
}

void EditorWindow::OsClosing() {}

void EditorWindow::OsWait(double seconds) {
  // pugl's own wait gives up a millisecond before the deadline and then polls the socket without sleeping
  // until it has passed: at a 20 ms tick that is a busy millisecond in every twenty. Sleep on the
  // connection until an event or the deadline instead, rounded up so the tick is never early, and let pugl
  // only dispatch.
  auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld));
  if (seconds > 0.0 && display && XPending(display) == 0) {  // XPending also sends what is buffered
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::ceil(seconds * 1000.0)));
  }
  puglUpdate(gWorld, 0.0);
}

bool EditorWindow::OsSetClipboard(const std::string& text) {
  const bool ok = puglSetClipboard(mView, "text/plain", text.data(), text.size()) == PUGL_SUCCESS;
  // Other programs ask the X server who owns the clipboard: the claim must reach it now.
  if (auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld))) XFlush(display);
  return ok;
}

void EditorWindow::OsKeyPosition(const PuglKeyEvent& k, double& x, double& y) const {
  x = k.x;
  y = k.y;
}

void EditorWindow::ForwardKeyToParent(int, std::uint32_t keycode, std::uint32_t mods) {
  // Keys the editor does not use belong to the host: hand them to the window we are embedded in.
  if (mOptions.parentWindow == 0 || !gWorld) return;
  auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld));
  if (!display) return;
  XKeyEvent e{};
  e.type = KeyPress;
  e.display = display;
  e.window = static_cast<Window>(mOptions.parentWindow);
  e.root = DefaultRootWindow(display);
  e.subwindow = None;
  e.time = CurrentTime;
  e.same_screen = True;
  e.keycode = keycode;
  e.state = ((mods & PUGL_MOD_SHIFT) ? ShiftMask : 0u) | ((mods & PUGL_MOD_CTRL) ? ControlMask : 0u) |
            ((mods & PUGL_MOD_ALT) ? Mod1Mask : 0u);
  XSendEvent(display, e.window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  XFlush(display);
}

bool EditorWindow::OpenURL(const std::string& url) {
  // Only web addresses go to the desktop's opener: anything else could start an arbitrary handler.
  if (!IsWebAddress(url)) return false;
  const std::string opener = FindProgramOnPath("xdg-open");
  if (opener.empty()) return false;
  return StartDetached({opener, url});
}

void EditorWindow::SetIcon() {
  if (!gWorld || !mView) return;
  auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld));
  const EmbeddedResource res = FindEmbeddedResource(kIconResource);
  DecodedImage icon;
  if (!display || !res || !DecodePng(res.data, res.size, icon)) return;
  std::vector<unsigned long> data;
  data.reserve(2 + static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
  data.push_back(static_cast<unsigned long>(icon.width));
  data.push_back(static_cast<unsigned long>(icon.height));
  for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    data.push_back((static_cast<unsigned long>(icon.rgba[i + 3]) << 24) | (static_cast<unsigned long>(icon.rgba[i]) << 16) |
                   (static_cast<unsigned long>(icon.rgba[i + 1]) << 8) | icon.rgba[i + 2]);
  }
  const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, static_cast<Window>(puglGetNativeView(mView)), netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

std::uintptr_t EditorWindow::DialogParentWindow() const {
  if (!mView || !gWorld) return 0;
  auto* display = static_cast<Display*>(puglGetNativeWorld(gWorld));
  Window w = static_cast<Window>(puglGetNativeView(mView));
  if (!display || w == 0) return 0;
  if (mOptions.parentWindow == 0) return w;
  // Inside a host: the host's top-level window, the highest ancestor the window manager manages (it
  // carries WM_STATE), else the highest below the root when no window manager runs.
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  Window managed = 0;
  Window top = 0;
  for (int depth = 0; depth < 64 && w != 0; ++depth) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (wmState != None) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                             &data) == Success && type != None)
        managed = w;
      if (data) XFree(data);
    }
    if (parent == root || parent == 0) {
      top = w;
      break;
    }
    w = parent;
  }
  return managed != 0 ? managed : top;
}
