#include "platform/window/editor_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/graphics/nanovg_backend.h"
#include "platform/graphics/offscreen.h"
#include "platform/plugin/plugin_base.h"
#include "platform/window/desktop_dialogs.h"
#include "platform/window/editor_window_world.h"
#include "platform/window/key_codes.h"
#include "pugl/gl.h"

using namespace editor_window_detail;

namespace {

constexpr double kFramePeriod = 0.02;     // seconds between idle ticks and repaint checks
constexpr double kDoubleClickTime = 0.4;  // seconds
// In window pixels, because it is compared with raw event positions before scaling, on each axis
// separately.
constexpr double kDoubleClickDistance = 4.0;
constexpr double kClipboardWait = 1.0;  // seconds to wait for another program's clipboard answer

// Successful AcquireWorld calls not yet matched by ReleaseWorld; the world is freed when this
// reaches zero.
int gWorldUsers = 0;
// Own loops (RunFor, modal steps) running now: while one runs it ticks every window itself.
int gOwnLoops = 0;

// Every open window, so that a loop run by one of them keeps every instance's idle timer going.
std::vector<EditorWindow*> gWindows;

// The embedded flag matters only to the call that makes the world; later windows join it as it is.
// A non-null result must be matched by one ReleaseWorld, a null one by none.
PuglWorld* AcquireWorld(bool embedded) {
  if (!gWorld) {
    gWorld = puglNewWorld(embedded ? PUGL_MODULE : PUGL_PROGRAM, 0);
    if (!gWorld) return nullptr;
    puglSetClassName(gWorld, kWindowClassName);
  }
  ++gWorldUsers;
  return gWorld;
}

void ReleaseWorld() {
  if (gWorldUsers > 0 && --gWorldUsers == 0 && gWorld) {
    puglFreeWorld(gWorld);
    gWorld = nullptr;
    WorldFreed();
  }
}

// Cursors without a case of their own show as the arrow.
PuglCursor ToPuglCursor(ECursor cursor) {
  switch (cursor) {
    case ECursor::IBEAM: return PUGL_CURSOR_CARET;
    case ECursor::CROSS: return PUGL_CURSOR_CROSSHAIR;
    case ECursor::HAND: return PUGL_CURSOR_HAND;
    case ECursor::INO: return PUGL_CURSOR_NO;
    case ECursor::SIZEWE: return PUGL_CURSOR_LEFT_RIGHT;
    case ECursor::SIZENS: return PUGL_CURSOR_UP_DOWN;
    case ECursor::SIZENWSE: return PUGL_CURSOR_DIAGONAL;
    case ECursor::SIZENESW: return PUGL_CURSOR_ANTI_DIAGONAL;
    default: return PUGL_CURSOR_ARROW;
  }
}

// Writes one code point as a terminated string: 0x20AC becomes E2 82 AC. Clearing all five bytes
// first supplies the terminator, and a value of 0x110000 or more leaves the string empty.
void Utf8Encode(std::uint32_t cp, char out[5]) {
  std::memset(out, 0, 5);
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  return web && url.find_first_of(" \t\r\n") == std::string::npos;
}

// One connection to the window system per process, shared by every editor window.
PuglWorld* editor_window_detail::gWorld = nullptr;
// Above zero while a system dialog runs its own message loop. The frame timer then ticks even if
// one of our loops is on the stack, since that loop is held up.
int editor_window_detail::gSystemModals = 0;

std::unique_ptr<EditorWindow> EditorWindow::Open(IPlugAPIBase& plug, EditorWindowOptions options,
                                                 std::string* error) {
  IGraphics* graphics = plug.OpenEditor();
  if (!graphics) {
    if (error) *error = "the plug-in has no editor, or its editor is already open";
    return nullptr;
  }
  plug.SetGraphicsResizeHooks(
      [](IGraphics* g, int width, int height, float drawScale) { g->Resize(width, height, drawScale, false); },
      [](IGraphics* g) { return g->GetScreenScale(); });
  if (!options.idleTick && plug.GetIdleTimerMode() == EIdleTimerMode::kHostDriven) {
    options.idleTick = [&plug] { plug.TickIdle(); };
  }
  std::unique_ptr<EditorWindow> window(new EditorWindow());
  window->mOptions = std::move(options);
  window->mPlug = &plug;
  window->mOwnedGraphics.reset(graphics);
  window->mGraphics = graphics;
  graphics->SetSizeLimits(plug.GetMinWidth() > 0 ? plug.GetMinWidth() : IGraphics::kMinWidth,
                          plug.GetMinHeight() > 0 ? plug.GetMinHeight() : IGraphics::kMinHeight,
                          plug.GetMaxWidth() > 0 ? plug.GetMaxWidth() : IGraphics::kMaxWidth,
                          plug.GetMaxHeight() > 0 ? plug.GetMaxHeight() : IGraphics::kMaxHeight);
  // Boxes drawn in the window grow and shrink with the plug-in's own layout.
  graphics->SetLayoutReferenceSize(plug.GetConfiguredEditorWidth(), plug.GetConfiguredEditorHeight());
  if (!window->Create(error)) return nullptr;  // the destructor closes the editor again
  return window;
}

// Opens graphics that belong to no plug-in: mPlug is not set here, and the methods that use it
// test it first.
std::unique_ptr<EditorWindow> EditorWindow::OpenGraphics(std::unique_ptr<IGraphics> graphics,
                                                         EditorWindowOptions options, std::string* error) {
  if (!graphics) return nullptr;
  std::unique_ptr<EditorWindow> window(new EditorWindow());
  window->mOptions = std::move(options);
  window->mGraphics = graphics.get();
  window->mOwnedGraphics = std::move(graphics);
  if (!window->Create(error)) return nullptr;
  return window;
}

// On failure the half-made window is left to the destructor, which looks at mView and mRealized to
// see how far this got.
bool EditorWindow::Create(std::string* error) {
  const bool embedded = mOptions.parentWindow != 0;
  PuglWorld* world = AcquireWorld(embedded);
  if (!world) {
    if (error) *error = "no X display could be opened";
    return false;
  }
  mView = puglNewView(world);
  if (!mView) {
    if (error) *error = "no window could be made";
    // Released here because the destructor gives the world back only when there is a view.
    ReleaseWorld();
    return false;
  }
  // The handle and event function must be in place before puglRealize, which already sends events
  // that OnEventThunk has to route to this object.
  puglSetHandle(mView, this);
  puglSetBackend(mView, puglGlBackend());
  puglSetEventFunc(mView, &EditorWindow::OnEventThunk);
  puglSetViewHint(mView, PUGL_USE_COMPAT_PROFILE, PUGL_TRUE);
  puglSetViewHint(mView, PUGL_CONTEXT_VERSION_MAJOR, 2);
  puglSetViewHint(mView, PUGL_CONTEXT_VERSION_MINOR, 1);
  // NanoVG fills paths by way of the stencil buffer.
  puglSetViewHint(mView, PUGL_STENCIL_BITS, 8);
  puglSetViewHint(mView, PUGL_DOUBLE_BUFFER, PUGL_TRUE);
  puglSetViewHint(mView, PUGL_RESIZABLE, mOptions.resizable ? PUGL_TRUE : PUGL_FALSE);
  // Key repeats are let through, so a held key arrives as a series of presses.
  puglSetViewHint(mView, PUGL_IGNORE_KEY_REPEAT, PUGL_FALSE);
  const float scale = mGraphics->GetTotalScale();
  // Turns layout units into pixels for the limits below: at scale 1.5 a minimum of 400 units
  // becomes 600 pixels. WindowWidth and WindowHeight are in pixels already.
  const auto px = [scale](int units) { return static_cast<PuglSpan>(std::lround(static_cast<float>(units) * scale)); };
  puglSetSizeHint(mView, PUGL_DEFAULT_SIZE, static_cast<PuglSpan>(mGraphics->WindowWidth()),
                  static_cast<PuglSpan>(mGraphics->WindowHeight()));
  puglSetSizeHint(mView, PUGL_MIN_SIZE, px(mGraphics->GetMinWidth()), px(mGraphics->GetMinHeight()));
  puglSetSizeHint(mView, PUGL_MAX_SIZE, px(mGraphics->GetMaxWidth()), px(mGraphics->GetMaxHeight()));
  if (embedded) puglSetParentWindow(mView, static_cast<PuglNativeView>(mOptions.parentWindow));
  puglSetWindowTitle(mView, mOptions.title.c_str());
  if (puglRealize(mView) != PUGL_SUCCESS) {
    if (error) *error = "the window could not be created";
    return false;
  }
  mRealized = true;
  // PUGL_CREATE ran inside puglRealize and should have set this; null means that NanoVG could not
  // be set up.
  if (!mBackend) {
    if (error) *error = "the window's OpenGL context cannot draw";
    return false;
  }
  // A screen with more pixels per unit (Xft.dpi above 96) draws the same layout sharper and larger.
  const double screenScale = puglGetScaleFactor(mView);
  if (screenScale > 0.0 && std::fabs(screenScale - 1.0) > 1e-3) {
    mGraphics->SetScreenScale(static_cast<float>(screenScale));
    // The window was made at the size for the old scale, so the new pixel size is asked for.
    puglSetSize(mView, static_cast<unsigned>(mGraphics->WindowWidth()), static_cast<unsigned>(mGraphics->WindowHeight()));
  }
  mGraphics->SetWindowHost(this);
  // Built after puglRealize because the dialogs take the native window handle, which does not
  // exist before.
  mDialogs = std::make_unique<DesktopDialogs>(*mGraphics, NativeWindow());
  mDialogs->SetParentWindowLookup([this] { return DialogParentWindow(); });
  mGraphics->SetDialogs(mDialogs.get());
  puglShow(mView);
  // Windows enter the list only once complete, so a loop in another window never ticks a half-made
  // one.
  gWindows.push_back(this);
  OsShown();
  mNextTick = puglGetTime(world) + kFramePeriod;
  mNeedsPaint = true;
  PaintIfNeeded();
  return true;
}

EditorWindow::~EditorWindow() {
  // Leaves the list first, so that a Step still working through its copy of it skips this window.
  gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), this), gWindows.end());
  if (mRealized) OsClosing();
  // Ends a running file prompt through its overlay while the dialogs, controls and plug-in editor
  // still exist for its completion.
  if (mGraphics) mGraphics->CancelModals();
  if (mPlug) mPlug->CloseEditor();  // OnUIClose while every control still exists
  if (mGraphics) {
    mGraphics->SetDialogs(nullptr);
    mGraphics->SetWindowHost(nullptr);
  }
  if (mView) {
    // Layers and bitmaps free their GL objects with the context current.
    if (mRealized) puglEnterContext(mView);
    mOwnedGraphics.reset();
    mGraphics = nullptr;
    // The backend goes after the graphics, whose layers and bitmaps belong to it.
    mBackend.reset();
    if (mRealized) puglLeaveContext(mView);
    puglFreeView(mView);
    mView = nullptr;
    ReleaseWorld();
  }
  // Matters when no view was made; otherwise the graphics are already gone.
  mOwnedGraphics.reset();
}

std::uintptr_t EditorWindow::NativeWindow() const { return mView ? puglGetNativeView(mView) : 0; }

// Destroying the window inside one of its events or modals would free objects that callers on the
// stack still use.
bool EditorWindow::CanCloseNow() const {
  return mEventDepth == 0 && (!mGraphics || mGraphics->ModalDepth() == 0);
}

PuglStatus EditorWindow::OnEventThunk(PuglView* view, const PuglEvent* event) {
  auto* self = static_cast<EditorWindow*>(puglGetHandle(view));
  if (!self || !event) return PUGL_SUCCESS;
  // A counter and not a flag, because a handler can run a modal loop that delivers further events
  // to this window.
  ++self->mEventDepth;
  try {
    self->OnEvent(*event);
    switch (event->type) {
      case PUGL_BUTTON_PRESS:
      case PUGL_BUTTON_RELEASE:
      case PUGL_SCROLL:
      case PUGL_KEY_PRESS:
      case PUGL_KEY_RELEASE:
      case PUGL_TEXT:
        self->AfterUserInput();
        break;
      case PUGL_MOTION:
        // Plain hovering does not start a state check; a drag may be changing a value.
        if (self->mLeftHeld || self->mRightHeld) self->AfterUserInput();
        break;
      default:
        break;
    }
  } catch (...) {
    // Nothing may unwind into the window system or the host.
  }
  --self->mEventDepth;
  return PUGL_SUCCESS;
}

void EditorWindow::OnEvent(const PuglEvent& event) {
  if (mSwallowInput) {
    switch (event.type) {
      case PUGL_BUTTON_PRESS:
      case PUGL_BUTTON_RELEASE:
      case PUGL_MOTION:
      case PUGL_SCROLL:
      case PUGL_KEY_PRESS:
      case PUGL_KEY_RELEASE:
      case PUGL_TEXT:
        return;  // a clipboard read is waiting; the user's input would re-enter the control that asked
      default:
        break;
    }
  }
  if (event.type != PUGL_TEXT && mPendingKey.active) FlushPendingKey();
  const float scale = mGraphics ? mGraphics->GetTotalScale() : 1.f;
  const auto ux = [scale](double v) { return static_cast<float>(v / scale); };
  const auto mods = [this](std::uint32_t state) {
    return IMouseMod(mLeftHeld, mRightHeld, (state & PUGL_MOD_SHIFT) != 0, (state & PUGL_MOD_CTRL) != 0,
                     (state & PUGL_MOD_ALT) != 0);
  };
  switch (event.type) {
    case PUGL_CREATE:
      mBackend = NanoVGBackend::Create();
      if (mBackend && mGraphics) mGraphics->AttachBackend(mBackend.get());
      break;
    case PUGL_DESTROY:
      if (mGraphics) mGraphics->AttachBackend(nullptr);
      mBackend.reset();
      break;
    case PUGL_CONFIGURE: {
      if (!mGraphics) break;
      const float s = mGraphics->GetTotalScale();
      const int w = static_cast<int>(std::lround(event.configure.width / s));
      const int h = static_cast<int>(std::lround(event.configure.height / s));
      if (w > 0 && h > 0 && (w != mGraphics->Width() || h != mGraphics->Height())) {
        mGraphics->Resize(w, h, mGraphics->GetDrawScale(), false);
        if (mPlug) mPlug->SetEditorSize(mGraphics->Width(), mGraphics->Height());
      }
      mNeedsPaint = true;
      break;
    }
    case PUGL_EXPOSE:
      if (mGraphics && mBackend) {
        mBackend->SetMainFramebuffer(0);
        mGraphics->Draw();
      }
      mNeedsPaint = false;
      break;
    case PUGL_CLOSE:
      if (mOptions.closeRequest) mOptions.closeRequest();
      else Close();
      break;
    case PUGL_BUTTON_PRESS: {
      if (!mGraphics) break;
      // While a dialog program is open the keyboard is the dialog's: the press brings it forward instead
      // (BusyOverlay), and taking the focus here would take it straight back.
      if (!dynamic_cast<BusyOverlay*>(mGraphics->GetOverlay())) puglGrabFocus(mView);
      const PuglButtonEvent& b = event.button;
      if (b.button == 0) mLeftHeld = true;
      if (b.button == 1) mRightHeld = true;
      IMouseMod mod = mods(b.state);
      mod.L = b.button == 0;
      mod.R = b.button == 1;
      mLastX = b.x;
      mLastY = b.y;
      const bool doubleClick = mLastPressTime >= 0.0 && b.time - mLastPressTime <= kDoubleClickTime &&
                               b.button == mLastPressButton && std::fabs(b.x - mLastPressX) <= kDoubleClickDistance &&
                               std::fabs(b.y - mLastPressY) <= kDoubleClickDistance;
      mLastPressTime = doubleClick ? -1.0 : b.time;  // a third press starts a new pair
      mLastPressX = b.x;
      mLastPressY = b.y;
      mLastPressButton = b.button;
      if (doubleClick) mGraphics->OnMouseDblClick(ux(b.x), ux(b.y), mod);
      else mGraphics->OnMouseDown(ux(b.x), ux(b.y), mod);
      break;
    }
    case PUGL_BUTTON_RELEASE: {
      if (!mGraphics) break;
      const PuglButtonEvent& b = event.button;
      IMouseMod mod = mods(b.state);
      mod.L = b.button == 0;
      mod.R = b.button == 1;
      if (b.button == 0) mLeftHeld = false;
      if (b.button == 1) mRightHeld = false;
      mGraphics->OnMouseUp(ux(b.x), ux(b.y), mod);
      break;
    }
    case PUGL_MOTION: {
      if (!mGraphics) break;
      const PuglMotionEvent& m = event.motion;
      const double dx = m.x - mLastX;
      const double dy = m.y - mLastY;
      mLastX = m.x;
      mLastY = m.y;
      if (mLeftHeld || mRightHeld) mGraphics->OnMouseDrag(ux(m.x), ux(m.y), ux(dx), ux(dy), mods(m.state));
      else mGraphics->OnMouseOver(ux(m.x), ux(m.y), mods(m.state));
      break;
    }
    case PUGL_TIMER:
      // The window's own frame timer (Windows: hosts give no run loop). While one of our loops runs, it
      // ticks instead, unless a system dialog's loop holds it up.
      if (event.timer.id == kFrameTimerId && (gOwnLoops == 0 || gSystemModals > 0)) {
        if (mOptions.idleTick) mOptions.idleTick();
        PaintIfNeeded();
      }
      break;
    case PUGL_POINTER_OUT:
      if (mGraphics && !mLeftHeld && !mRightHeld) mGraphics->OnMouseOut();
      break;
    case PUGL_SCROLL: {
      if (!mGraphics) break;
      const PuglScrollEvent& s = event.scroll;
      if (s.direction == PUGL_SCROLL_UP || s.direction == PUGL_SCROLL_DOWN || s.direction == PUGL_SCROLL_SMOOTH) {
        if (s.dy != 0.0) mGraphics->OnMouseWheel(ux(s.x), ux(s.y), mods(s.state), static_cast<float>(s.dy));
      }
      break;
    }
    case PUGL_KEY_PRESS: {
      PuglKeyEvent k = event.key;
      OsKeyPosition(event.key, k.x, k.y);
      // Modifier keys only change other keys; alone they type nothing and reach no control.
      if ((k.key >= PUGL_KEY_SHIFT_L && k.key <= PUGL_KEY_SUPER_R) || k.key == PUGL_KEY_CAPS_LOCK ||
          k.key == PUGL_KEY_NUM_LOCK || k.key == PUGL_KEY_SCROLL_LOCK) {
        break;
      }
      const int vk = VirtualKeyFromPuglKey(k.key);
      const bool ctrlOrAlt = (k.state & (PUGL_MOD_CTRL | PUGL_MOD_ALT)) != 0;
      if (PuglKeyTypesText(k.key) && !ctrlOrAlt) {
        mPendingKey = {true, vk, k.key, k.state, k.keycode, k.x, k.y};
      } else {
        char utf8[5] = {};
        if (PuglKeyTypesText(k.key)) Utf8Encode(k.key, utf8);
        if (vk != 0 || utf8[0] != '\0') DispatchKey(vk, utf8, k.state, k.x, k.y, k.keycode);
      }
      break;
    }
    case PUGL_KEY_RELEASE: {
      PuglKeyEvent k = event.key;
      OsKeyPosition(event.key, k.x, k.y);
      const int vk = VirtualKeyFromPuglKey(k.key);
      if (vk == 0 || vk == kVK_SHIFT || vk == kVK_CONTROL || vk == kVK_MENU || !mGraphics) break;
      const float s = mGraphics->GetTotalScale();
      const IKeyPress key("", vk, (k.state & PUGL_MOD_SHIFT) != 0, (k.state & PUGL_MOD_CTRL) != 0,
                          (k.state & PUGL_MOD_ALT) != 0);
      mGraphics->OnKeyUp(static_cast<float>(k.x / s), static_cast<float>(k.y / s), key);
      break;
    }
    case PUGL_TEXT: {
      if (!mPendingKey.active) break;
      const PuglTextEvent& t = event.text;
      char utf8[5] = {};
      if (t.character >= 0x20 && t.character != 0x7F) std::memcpy(utf8, t.string, std::min<std::size_t>(4, std::strlen(t.string)));
      mPendingKey.active = false;
      DispatchKey(mPendingKey.vk, utf8, mPendingKey.mods, mPendingKey.x, mPendingKey.y, mPendingKey.keycode);
      break;
    }
    case PUGL_DATA_OFFER: {
      const std::uint32_t n = puglGetNumClipboardTypes(mView);
      for (std::uint32_t i = 0; i < n; ++i) {
        const char* type = puglGetClipboardType(mView, i);
        if (type && std::strcmp(type, "text/plain") == 0) {
          puglAcceptOffer(mView, &event.offer, i);
          return;
        }
      }
      if (mPaste == PasteState::Waiting) mPaste = PasteState::Failed;
      break;
    }
    case PUGL_DATA: {
      std::size_t len = 0;
      const void* data = puglGetClipboard(mView, event.data.typeIndex, &len);
      if (mPaste == PasteState::Waiting) {
        if (data) {
          mPasteText.assign(static_cast<const char*>(data), len);
          while (!mPasteText.empty() && mPasteText.back() == '\0') mPasteText.pop_back();
          mPaste = PasteState::Done;
        } else {
          mPaste = PasteState::Failed;
        }
      }
      break;
    }
    default:
      break;
  }
}

void EditorWindow::FlushPendingKey() {
  if (!mPendingKey.active) return;
  mPendingKey.active = false;
  char utf8[5] = {};
  Utf8Encode(mPendingKey.key, utf8);
  DispatchKey(mPendingKey.vk, utf8, mPendingKey.mods, mPendingKey.x, mPendingKey.y, mPendingKey.keycode);
}

void EditorWindow::DispatchKey(int vk, const char* utf8, std::uint32_t mods, double x, double y,
                               std::uint32_t keycode) {
  if (!mGraphics) return;
  const float scale = mGraphics->GetTotalScale();
  const IKeyPress key(utf8, vk, (mods & PUGL_MOD_SHIFT) != 0, (mods & PUGL_MOD_CTRL) != 0, (mods & PUGL_MOD_ALT) != 0);
  const bool handled = mGraphics->OnKeyDown(static_cast<float>(x / scale), static_cast<float>(y / scale), key);
  // A key that no control took goes to the parent window, so the host's own shortcuts can still
  // work; the raw keycode is carried along for this.
  if (!handled) ForwardKeyToParent(vk, keycode, mods);
}

void EditorWindow::AfterUserInput() {
  // Any control or box answer may have changed the plug-in's state; the host hears of it from here, on
  // the UI thread, in the same event.
  if (!mPlug) return;
  mPlug->NoteStateMayHaveChanged();
  mPlug->CheckStateChanged();
}

// Sets a flag, so several requests before the next PaintIfNeeded lead to one redraw.
void EditorWindow::RequestRepaint() { mNeedsPaint = true; }

void EditorWindow::PaintIfNeeded() {
  if (!mView || !mGraphics) return;
  if (mNeedsPaint || mGraphics->IsDirty()) {
    mNeedsPaint = false;
    puglPostRedisplay(mView);
  }
}

// One turn of a loop of our own: wait for events until the next tick at the latest, look at a
// running dialog, then tick if it is time. The raised gOwnLoops keeps the frame timers from
// ticking as well.
void EditorWindow::Step(double maxWait) {
  if (!gWorld) return;
  ++mOwnLoopDepth;
  ++gOwnLoops;
  PaintIfNeeded();
  const double now = puglGetTime(gWorld);
  // With maxWait 0.5 and the tick due in 0.008 s it waits 0.008 s; an overdue tick gives 0, and no
  // wait exceeds one frame.
  const double wait = std::clamp(std::min(maxWait, mNextTick - now), 0.0, kFramePeriod);
  OsWait(wait);
  PollDialogs();
  const double after = puglGetTime(gWorld);
  if (after >= mNextTick) {
    // Keeps a steady beat without making up a long stall. If a tick due at 1.00 runs at 1.50, the
    // next is due at 1.48, so about two follow quickly instead of 25.
    mNextTick = std::max(mNextTick + kFramePeriod, after - kFramePeriod);
    // While this loop runs, the host's own loop does not: tick every open editor's instance.
    const std::vector<EditorWindow*> windows = gWindows;
    for (EditorWindow* w : windows) {
      // A tick may close windows, so each pointer from the copied list is looked up in the live
      // one before it is used.
      if (std::find(gWindows.begin(), gWindows.end(), w) == gWindows.end() || !w->mOptions.idleTick) continue;
      try {
        // An exception must not deprive the other windows of their tick or leave the loop counters
        // raised.
        w->mOptions.idleTick();
      } catch (...) {
      }
    }
  }
  PaintIfNeeded();
  --gOwnLoops;
  --mOwnLoopDepth;
}

// For a caller that runs its own loop: it handles pending events without waiting and runs no idle
// tick itself.
void EditorWindow::Pump() {
  if (!gWorld) return;
  PaintIfNeeded();
  puglUpdate(gWorld, 0.0);
  PollDialogs();
  PaintIfNeeded();
}

void EditorWindow::PollDialogs() {
  if (!mDialogs || !mDialogs->PromptRunning()) return;
  mDialogs->Poll();
  // A file answer may change the plug-in's state outside any input event, so the check made after
  // input is made here too.
  if (!mDialogs->PromptRunning() && mPlug) mPlug->CheckStateChanged();
}

void EditorWindow::Close() {
  mCloseRequested = true;
  // Cancelling lets modal loops on the stack return, so that the outer loop can see the flag.
  CancelModals();
}

void EditorWindow::CancelModals() {
  if (mGraphics) mGraphics->CancelModals();
}

void EditorWindow::RunUntilClosed() {
  while (!mCloseRequested) Step(kFramePeriod);
}

void EditorWindow::RunFor(double seconds) {
  if (!gWorld) return;
  const double end = puglGetTime(gWorld) + seconds;
  while (!mCloseRequested && puglGetTime(gWorld) < end) Step(end - puglGetTime(gWorld));
}

bool EditorWindow::RunModalStep() {
  if (mCloseRequested || !mView) return false;
  Step(kFramePeriod);
  // The step may itself have brought a close request, so the flag is read again; false tells the
  // modal's loop to give up.
  return !mCloseRequested;
}

bool EditorWindow::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
  if (!mView || !mRealized || !mGraphics || !mBackend) return false;
  width = mGraphics->WindowWidth();
  height = mGraphics->WindowHeight();
  if (width <= 0 || height <= 0 || puglEnterContext(mView) != PUGL_SUCCESS) return false;
  mBackend->SetMainFramebuffer(0);
  // Draws afresh before reading, since the back buffer's content is undefined after a swap.
  mGraphics->Draw();
  ReadFramebufferRgba(width, height, rgba);
  puglLeaveContext(mView);
  return true;
}

void EditorWindow::SetWindowSize(int width, int height) {
  if (!mView || width <= 0 || height <= 0) return;
  puglSetSize(mView, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (mGraphics) {
    const float s = mGraphics->GetTotalScale();
    // The layout follows at once, in units, without waiting for PUGL_CONFIGURE.
    mGraphics->Resize(static_cast<int>(width / s), static_cast<int>(height / s), mGraphics->GetDrawScale(), false);
  }
}

void EditorWindow::ResizeWindow(int pixelWidth, int pixelHeight) {
  // When a resizeRequest is set, the request goes there and the view is not resized here.
  if (mOptions.resizeRequest) mOptions.resizeRequest(pixelWidth, pixelHeight);
  else if (mView) puglSetSize(mView, static_cast<unsigned>(pixelWidth), static_cast<unsigned>(pixelHeight));
}

void EditorWindow::SetCursor(ECursor cursor) {
  if (mView) puglSetCursor(mView, ToPuglCursor(cursor));
}

bool EditorWindow::SetClipboardText(const std::string& text) {
  if (!mView || !gWorld) return false;
  return OsSetClipboard(text);
}

// Makes a plain call out of an exchange of events: puglPaste leads to an offer, accepting it to
// data, and OnEvent moves mPaste to Done or Failed. On failure or after one second without an
// answer, text is left unchanged.
bool EditorWindow::GetClipboardText(std::string& text) {
  if (!mView || !gWorld) return false;
  mPaste = PasteState::Waiting;
  mPasteText.clear();
  if (puglPaste(mView) != PUGL_SUCCESS) {
    mPaste = PasteState::Idle;
    return false;
  }
  // The owner of the clipboard answers through the event stream (possibly this very window).
  const double end = puglGetTime(gWorld) + kClipboardWait;
  mSwallowInput = true;
  while (mPaste == PasteState::Waiting && puglGetTime(gWorld) < end) puglUpdate(gWorld, 0.01);
  mSwallowInput = false;
  const bool ok = mPaste == PasteState::Done;
  // Back to Idle whatever the outcome, so that a late answer is not taken for the next paste.
  mPaste = PasteState::Idle;
  if (ok) text = mPasteText;
  return ok;
}

