/*
 * Finds the top-level X11 window of another process by its process id, ties it to an owner window
 * and brings it forward on request. Track opens the connection on first use and sets what to look
 * for; Update then does the looking and remembers the window it finds, and RaiseAndFocus works on
 * that remembered window. The connection belongs to the object, is kept from one Track to the next
 * and closes with the destructor. A window of 0 means none is known, and both Update and
 * RaiseAndFocus return to that state when the server no longer knows the window.
 */
#include "platform/window/x11_program_window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Each look costs several round trips to the X server, so Update spaces them out.
constexpr auto kLookInterval = std::chrono::milliseconds(100);

// xcb allocates its replies with malloc and leaves them to the caller: they need free, not delete.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Creates the atom when the server lacks it, so NONE comes back only when the request itself
// failed. Each call is a round trip.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property of type type (windows, cardinals); empty when it is not set.
std::vector<std::uint32_t> Values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  std::vector<std::uint32_t> out;
  if (property == XCB_ATOM_NONE) return out;
  // The length counts 32-bit units: at most 4096 values are read.
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
  if (!r || r->format != 32 || r->type != type) return out;
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
  // The value length is in bytes: 12 bytes give 3 values.
  out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
  return out;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
  std::vector<xcb_window_t> out;
  Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!r) return out;
  const xcb_window_t* children = xcb_query_tree_children(r.get());
  out.assign(children, children + xcb_query_tree_children_length(r.get()));
  return out;
}

std::vector<xcb_window_t> Roots(xcb_connection_t* c) {
  std::vector<xcb_window_t> roots;
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    roots.push_back(it.data->root);
  return roots;
}

bool WindowManagerRuns(xcb_connection_t* c, xcb_window_t root) {
  return !Values(c, root, InternAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

}  // namespace

X11ProgramWindow::~X11ProgramWindow() {
  if (mConnection) xcb_disconnect(mConnection);
}

bool X11ProgramWindow::Track(pid_t pid, std::uintptr_t owner) {
  if (!mConnection) {
    // xcb_connect returns an object even on failure, and that too must be disconnected. Back at
    // null, the next Track tries again.
    mConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(mConnection)) {
      xcb_disconnect(mConnection);
      mConnection = nullptr;
      return false;
    }
  }
  mPid = pid;
  mOwner = owner;
  mWindow = 0;
  // The clock's epoch lies in the past, so the first Update after this looks at once.
  mNextLook = {};
  return true;
}

std::uintptr_t X11ProgramWindow::FindWindowOfProcess(xcb_connection_t* c, pid_t pid) {
  if (!c || pid <= 0) return 0;
  const xcb_atom_t pidAtom = InternAtom(c, "_NET_WM_PID");
  const xcb_atom_t clientList = InternAtom(c, "_NET_CLIENT_LIST");
  if (pidAtom == XCB_ATOM_NONE) return 0;
  for (xcb_window_t root : Roots(c)) {
    // A window manager lists the windows it manages; without one, the programs' windows are the root's
    // children, or the children of the frames a manager that keeps no list puts around them.
    std::vector<xcb_window_t> candidates;
    for (std::uint32_t w : Values(c, root, clientList, XCB_ATOM_WINDOW)) candidates.push_back(w);
    if (candidates.empty()) {
      const std::vector<xcb_window_t> top = Children(c, root);
      candidates = top;
      for (xcb_window_t t : top) {
        const std::vector<xcb_window_t> inner = Children(c, t);
        candidates.insert(candidates.end(), inner.begin(), inner.end());
      }
    }
    // All questions first, then all answers: one round trip's wait for the lot.
    std::vector<xcb_get_property_cookie_t> pids;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (xcb_window_t w : candidates) {
      pids.push_back(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
      attributes.push_back(xcb_get_window_attributes(c, w));
    }
    std::uintptr_t found = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // Replies are collected even after a match, because an unread one would stay queued in the
      // connection. A window destroyed meanwhile gives a null reply and is passed over.
      Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(c, pids[i], nullptr));
      Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
      if (found || !p || !a || p->format != 32 || xcb_get_property_value_length(p.get()) < 4) continue;
      const std::uint32_t owner = *static_cast<const std::uint32_t*>(xcb_get_property_value(p.get()));
      // Viewable leaves out windows that are unmapped, and override-redirect ones are typically
      // menus and tooltips.
      if (owner == static_cast<std::uint32_t>(pid) && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
        found = candidates[i];
    }
    if (found) return found;
  }
  return 0;
}

std::uintptr_t X11ProgramWindow::Update() {
  // A window once found is returned without asking the server again; only RaiseAndFocus notices
  // that it has gone.
  if (!mConnection || mWindow != 0 || mPid <= 0) return mWindow;
  const auto now = std::chrono::steady_clock::now();
  if (now < mNextLook) return 0;
  // After a look at 0 ms, calls at 20 to 80 ms return 0 and one at 100 ms looks again.
  mNextLook = now + kLookInterval;
  mWindow = FindWindowOfProcess(mConnection, mPid);
  if (mWindow != 0 && mOwner != 0) {
    // The window manager keeps a transient window above its owner, and a click on the owner cannot hide it.
    const auto owner = static_cast<xcb_window_t>(mOwner);
    // The checked request waits for the server's verdict, which reveals a window destroyed since
    // the look.
    xcb_generic_error_t* error = xcb_request_check(
        mConnection, xcb_change_property_checked(mConnection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(mWindow),
                                                 XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner));
    if (error) {
      std::free(error);
      mWindow = 0;  // gone again: look once more later
    }
  }
  return mWindow;
}

// True means the requests were sent, not that the window has come forward.
bool X11ProgramWindow::RaiseAndFocus() {
  if (!mConnection || mWindow == 0) return false;
  const auto w = static_cast<xcb_window_t>(mWindow);
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, w), nullptr));
  if (!a) {
    mWindow = 0;
    return false;
  }
  const std::vector<xcb_window_t> roots = Roots(mConnection);
  const xcb_window_t root = roots.empty() ? 0 : roots.front();
  const bool managed = root != 0 && WindowManagerRuns(mConnection, root);
  if (managed) {
    // Asked as a pager asks: window managers honour that even under focus-stealing prevention.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = InternAtom(mConnection, "_NET_ACTIVE_WINDOW");
    m.data.data32[0] = 2;
    m.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with these masks, the message reaches the window manager, which holds the
    // redirect there.
    xcb_send_event(mConnection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
  }
  // Without a window manager this is all it takes; with one, it is a request the manager may follow too.
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(mConnection, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // Focusing a window that is not viewable is an X error, and under a manager the focus is left to
  // it.
  if (a->map_state == XCB_MAP_STATE_VIEWABLE && !managed)
    xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  return xcb_flush(mConnection) > 0;
}
