// A real window on a private X server, driven from outside with xdotool and xclip.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/window/child_process.h"
#include "platform/window/editor_window.h"
#include "xvfb_display.h"

namespace {

// One record serves all the handlers: d is filled for the wheel only and key for key presses only.
// The handlers fill it by position, so a change in the order of the fields changes what they
// store.
struct Event {
  std::string kind;
  float x = 0.f, y = 0.f, d = 0.f;
  IMouseMod mod;
  IKeyPress key;
};

// Records what reaches it, in order of arrival, so the tests can compare what was sent from
// outside with what a control was given.
class ProbeControl : public IControl {
 public:
  explicit ProbeControl(const IRECT& r) : IControl(r) {}
  void OnMouseDown(float x, float y, const IMouseMod& m) override {
    events.push_back({"down", x, y, 0.f, m, {}});
    // The event is stored before the hook runs, so the press is on record even while the hook
    // opens a menu.
    if (onDown) onDown(x, y);
  }
  void OnMouseUp(float x, float y, const IMouseMod& m) override { events.push_back({"up", x, y, 0.f, m, {}}); }
  void OnMouseDrag(float x, float y, float, float, const IMouseMod& m) override {
    events.push_back({"drag", x, y, 0.f, m, {}});
  }
  void OnMouseWheel(float x, float y, const IMouseMod& m, float d) override {
    events.push_back({"wheel", x, y, d, m, {}});
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& m) override { events.push_back({"dbl", x, y, 0.f, m, {}}); }
  bool OnKeyDown(float x, float y, const IKeyPress& k) override {
    // Stored before the answer is given, so a key that is handed back still counts among the "key"
    // events.
    events.push_back({"key", x, y, 0.f, {}, k});
    return k.VK != kVK_F1;  // F1 belongs to the host
  }
  void OnPopupMenuSelection(IPopupMenu* menu, int) override {
    chosenMenu = menu;
    // A null menu is stored as -1, which keeps it apart from the starting value.
    chosenIndex = menu ? menu->GetChosenItemIdx() : -1;
  }
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 90, 120, 150), mRECT); }

  std::vector<Event> events;
  std::function<void(float, float)> onDown;
  IPopupMenu* chosenMenu = nullptr;
  // -2 means that no selection has been reported yet; the menu test waits for it to change.
  int chosenIndex = -2;

  std::vector<Event> Of(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
};

// The display is shared by the whole suite, while each test gets a fresh window with a probe on
// its right half. Tests send input with Xdo, which also runs the window, and then look at what the
// probe recorded.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // The outcome is only stored here and asserted in SetUp, so each test fails with the reason
    // instead of running without a display.
    displayReady = StartPrivateDisplay(&error);
    displayError = error;
  }

  void SetUp() override {
    ASSERT_TRUE(displayReady) << displayError;
    xdotool = FindProgramOnPath("xdotool");
    xclip = FindProgramOnPath("xclip");
    auto graphics = std::make_unique<IGraphics>(600, 300, 1.f);
    graphics->AttachPanelBackground(COLOR_WHITE);
    // The probe spans x 300 to 600. Its positions match the window's pixels one to one, so the
    // tests can use the same numbers for the tool and for the control.
    probe = static_cast<ProbeControl*>(graphics->AttachControl(new ProbeControl(IRECT(300, 0, 600, 300))));
    // A control above the probe that lets the mouse through.
    IControl* cover = graphics->AttachControl(new IPanelControl(IRECT(300, 0, 400, 50), IColor(255, 20, 20, 20)));
    cover->SetIgnoreMouse(true);
    EditorWindowOptions options;
    // Zero asks for a window of its own. The embedded fixture sets the parent before it calls this
    // SetUp.
    options.parentWindow = parent;
    options.idleTick = [this] {
      ++idleTicks;
      // onIdle is looked up at each tick, so a test can set it after the window is open.
      if (onIdle) onIdle();
    };
    std::string error;
    // The graphics object moves into the window here; from now on it is reached through
    // window->Graphics().
    window = EditorWindow::OpenGraphics(std::move(graphics), options, &error);
    ASSERT_TRUE(window) << error;
    window->RunFor(0.3);  // mapped and painted
  }

  void TearDown() override { window.reset(); }

  // Runs a tool while the window keeps handling its events.
  std::string Run(std::vector<std::string> argv) {
    // The callback gives the window 10 ms of event handling each time and asks to go on waiting.
    // Without it a tool that needs an answer from the window, as xclip does for clipboard text,
    // would wait for a window that waits for the tool.
    const ProgramResult r = RunProgram(argv, [this] {
      window->RunFor(0.01);
      return true;
    });
    EXPECT_EQ(r.exitCode, 0) << argv[0];
    // Events sent just before the tool ended may still be on their way, so the window runs a
    // little longer before anything is checked.
    window->RunFor(0.15);
    return r.output;
  }
  // The tools take the window number as decimal text.
  std::string Win() const { return std::to_string(window->NativeWindow()); }
  void Xdo(std::vector<std::string> args) {
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), args.begin(), args.end());
    Run(argv);
  }

  static inline bool displayReady = false;
  static inline std::string displayError;
  std::uintptr_t parent = 0;
  std::string xdotool, xclip;
  std::unique_ptr<EditorWindow> window;
  ProbeControl* probe = nullptr;
  int idleTicks = 0;
  std::function<void()> onIdle;
};

TEST_F(WindowTest, ClicksDragsWheelAndKeysReachTheControlUnderThePointer) {
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
  // The server holds the button down after the tool has ended, so the next two runs continue the
  // same press as a drag and a release.
  Xdo({"mousemove", "--window", Win(), "350", "20", "mousedown", "1"});
  Xdo({"mousemove", "--window", Win(), "450", "120"});
  Xdo({"mouseup", "1"});
  // X reports the wheel as buttons: 4 is one step up, 5 one step down.
  Xdo({"click", "4", "click", "4", "click", "5"});
  Xdo({"key", "a", "ctrl+a", "BackSpace", "Left", "Return", "shift+b"});

  const auto downs = probe->Of("down");
  ASSERT_EQ(downs.size(), 1u);  // through the cover, which ignores the mouse
  EXPECT_NEAR(downs[0].x, 350.f, 1.f);
  EXPECT_NEAR(downs[0].y, 20.f, 1.f);
  EXPECT_TRUE(downs[0].mod.L);
  const auto drags = probe->Of("drag");
  // How many motion events arrive is not fixed, so only the last position is compared.
  ASSERT_FALSE(drags.empty());
  EXPECT_NEAR(drags.back().x, 450.f, 1.f);
  EXPECT_NEAR(drags.back().y, 120.f, 1.f);
  ASSERT_EQ(probe->Of("up").size(), 1u);

  const auto wheels = probe->Of("wheel");
  ASSERT_EQ(wheels.size(), 3u);
  EXPECT_EQ(wheels[0].d, 1.f);  // up is away from the user
  EXPECT_EQ(wheels[1].d, 1.f);
  EXPECT_EQ(wheels[2].d, -1.f);

  struct Expected { int vk; const char* utf8; bool shift, ctrl; };
  // With ctrl held the text is still "a", not a control character, while BackSpace, Left and
  // Return carry no text. Pressing ctrl or shift alone gives no entry: six keys are sent and six
  // are expected.
  const Expected expected[] = {
      {65, "a", false, false}, {65, "a", false, true}, {8, "", false, false},
      {37, "", false, false},  {13, "", false, false}, {66, "B", true, false},
  };
  const auto keys = probe->Of("key");
  // Must hold before the loop, which uses the same index in both lists.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key.VK, expected[i].vk) << i;
    EXPECT_STREQ(keys[i].key.utf8, expected[i].utf8) << i;
    EXPECT_EQ(keys[i].key.S, expected[i].shift) << i;
    EXPECT_EQ(keys[i].key.C, expected[i].ctrl) << i;
  }
}

// The window's own pixels, read back from the X server.
IColor WindowPixel(std::uintptr_t window, int x, int y) {
  // A separate connection sees what the server holds, not what the editor believes it has drawn. A
  // failure returns the transparent colour, which none of the opaque colours in the tests can
  // match.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return COLOR_TRANSPARENT;
  XImage* image = XGetImage(d, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
  IColor c = COLOR_TRANSPARENT;
  if (image) {
    const unsigned long p = XGetPixel(image, 0, 0);
    // Eight bits per channel with red on top: 0x5A7896 splits into 90, 120 and 150.
    c = IColor(255, int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return c;
}

TEST_F(WindowTest, WindowShowsWhatTheControlsDrawAndRepaintsWhenAsked) {
  EXPECT_EQ(WindowPixel(window->NativeWindow(), 100, 100), COLOR_WHITE);          // the background panel
  EXPECT_EQ(WindowPixel(window->NativeWindow(), 450, 200), IColor(255, 90, 120, 150));  // the probe
  EXPECT_EQ(WindowPixel(window->NativeWindow(), 350, 20), IColor(255, 20, 20, 20));     // the cover above it
  window->Graphics().GetBackgroundControl()->SetRECT(IRECT(0, 0, 300, 300));
  // The cast relies on SetUp having attached a panel as the background.
  static_cast<IPanelControl*>(window->Graphics().GetBackgroundControl())->SetPattern(COLOR_RED);
  window->Graphics().GetBackgroundControl()->SetDirty(false);
  // The new colour reaches the server only while the window runs.
  window->RunFor(0.15);
  EXPECT_EQ(WindowPixel(window->NativeWindow(), 100, 100), COLOR_RED);
}

TEST_F(WindowTest, ClipboardTextRoundTripsThroughAnotherProgram) {
  ASSERT_FALSE(xclip.empty()) << "xclip is not installed";
  // The two escaped bytes are one UTF-8 character, so a conversion to another encoding on the way
  // would show.
  const std::string ours = "Tubrix clipboard \xC3\xBC 12 34";
  ASSERT_TRUE(window->Graphics().SetTextInClipboard(ours.c_str()));
  // The text is fetched from the editor's window while xclip runs, which works because Run keeps
  // the window answering.
  EXPECT_EQ(Run({xclip, "-o", "-selection", "clipboard"}), ours);

  const std::string path = testing::TempDir() + "tubrix_clip.txt";
  const std::string theirs = "pasted from xclip\nsecond line";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // xclip reads it.
  std::ofstream(path) << theirs;
  // xclip answers the question for the offered types and then the text itself, then exits.
  Run({xclip, "-selection", "clipboard", "-loops", "2", "-i", path});
  WDL_String got;
  ASSERT_TRUE(window->Graphics().GetTextFromClipboard(got));
  EXPECT_EQ(got.Str(), theirs);
  std::remove(path.c_str());

  // Our own clipboard text comes back to us through the X server as well.
  ASSERT_TRUE(window->Graphics().SetTextInClipboard("44 55 66"));
  ASSERT_TRUE(window->Graphics().GetTextFromClipboard(got));
  EXPECT_EQ(got.Str(), "44 55 66");
}

TEST_F(WindowTest, MenuRunsInsideTheWindowWithTheTimerTickingAndTakesAClick) {
  ASSERT_FALSE(xdotool.empty());
  IPopupMenu menu("Test");
  menu.AddItem("First");
  menu.AddItem("Second");
  auto* sub = new IPopupMenu("More");
  sub->AddItem("Inner");
  menu.AddSubmenuItem("More", sub);
  int ticksWhileOpen = 0;
  bool clickSent = false;
  onIdle = [&] {
    // Null before the menu opens and after it closes, so only ticks with the menu on screen are
    // counted.
    auto* overlay = dynamic_cast<MenuOverlay*>(window->Graphics().GetOverlay());
    if (!overlay) return;
    ++ticksWhileOpen;
    // The click waits for the fourth tick, which proves that the timer runs behind the open menu.
    // If the tool cannot be started, clickSent stays false and the next tick tries again.
    if (!clickSent && ticksWhileOpen > 3) {
      const IRECT item = overlay->Levels().front().items[1];
      // Started without waiting, because this code runs inside the window's own tick and the
      // window has to be free to receive the click.
      clickSent = StartDetached({xdotool, "mousemove", "--window", Win(), std::to_string(int(item.MW())),
                                 std::to_string(int(item.MH())), "click", "1"});
    }
  };
  probe->onDown = [&](float x, float y) {
    window->Graphics().CreatePopupMenu(*probe, menu, IRECT(x, y, x, y));
  };
  Xdo({"mousemove", "--window", Win(), "320", "60", "click", "1"});
  // Gives the answer up to 100 rounds of 0.02 seconds, about two seconds.
  for (int i = 0; i < 100 && probe->chosenIndex == -2; ++i) window->RunFor(0.02);
  EXPECT_TRUE(clickSent);
  EXPECT_GT(ticksWhileOpen, 3);
  EXPECT_EQ(probe->chosenMenu, &menu);
  // Indexes count from zero, so 1 is "Second", the item that was clicked.
  EXPECT_EQ(probe->chosenIndex, 1);
  EXPECT_EQ(window->Graphics().ModalDepth(), 0);
}

TEST_F(WindowTest, MessageBoxAnswersWithTheClickedButton) {
  ASSERT_FALSE(xdotool.empty());
  bool clickSent = false;
  onIdle = [&] {
    auto* box = dynamic_cast<MessageBoxOverlay*>(window->Graphics().GetOverlay());
    // The box stays up for some ticks after the click is sent; the flag prevents a second click.
    if (!box || clickSent) return;
    const IRECT no = box->ButtonRect(1);
    ASSERT_EQ(box->ButtonLabel(1), "No");
    clickSent = StartDetached({xdotool, "mousemove", "--window", Win(), std::to_string(int(no.MW())),
                               std::to_string(int(no.MH())), "click", "1"});
  };
  // OK is not among this box's three answers, so the starting value cannot pass for the expected
  // No.
  EMsgBoxResult fromCompletion = EMsgBoxResult::OK;
  bool answered = false;
  // The box stays open when the call returns: the window's own events answer it.
  const EMsgBoxResult result = window->Graphics().ShowMessageBox(
      "Save your changes before continuing?", "Unsaved design", EMsgBoxType::YESNOCANCEL, [&](EMsgBoxResult r) {
        fromCompletion = r;
        answered = true;
      });
  // CANCEL is only what the call returns while the question is open; the real answer comes through
  // the completion.
  EXPECT_EQ(result, EMsgBoxResult::CANCEL);
  EXPECT_FALSE(answered);
  for (int i = 0; i < 150 && !answered; ++i) window->RunFor(0.02);
  EXPECT_TRUE(answered);
  EXPECT_EQ(fromCompletion, EMsgBoxResult::NO);
  EXPECT_EQ(window->Graphics().ModalDepth(), 0);
}

// The same window as a child of another program's window, as a VST3 host embeds it.
class EmbeddedWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(displayReady) << displayError;
    hostDisplay = XOpenDisplay(nullptr);
    ASSERT_TRUE(hostDisplay);
    hostWindow = XCreateSimpleWindow(hostDisplay, DefaultRootWindow(hostDisplay), 100, 100, 700, 400, 0, 0, 0);
    XMapWindow(hostDisplay, hostWindow);
    // The editor uses its own connection, so the server must have created the host window before
    // its number is handed over.
    XSync(hostDisplay, False);
    parent = hostWindow;
    WindowTest::SetUp();
  }
  void TearDown() override {
    // The editor closes first, because destroying the host window would destroy its child windows
    // with it.
    WindowTest::TearDown();
    XDestroyWindow(hostDisplay, hostWindow);
    XCloseDisplay(hostDisplay);
  }
  Display* hostDisplay = nullptr;
  Window hostWindow = 0;
};

TEST_F(WindowTest, AQuickSecondPressIsADoubleClick) {
  ASSERT_FALSE(xdotool.empty());
  Xdo({"mousemove", "--window", Win(), "500", "150", "click", "--repeat", "3", "--delay", "60", "1"});
  std::vector<std::string> kinds;
  for (const Event& e : probe->events)
    if (e.kind != "drag") kinds.push_back(e.kind);
  // The third press starts a new pair.
  const std::vector<std::string> expected = {"down", "up", "dbl", "up", "down", "up"};
  EXPECT_EQ(kinds, expected);
}

TEST_F(EmbeddedWindowTest, LivesInsideTheHostWindowAndTakesClicks) {
  ASSERT_FALSE(xdotool.empty());
  Window root = 0, parentOfView = 0;
  Window* children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(hostDisplay, static_cast<Window>(window->NativeWindow()), &root, &parentOfView, &children,
                         &count));
  // Only the parent is of interest, but Xlib allocates the list of children and leaves it to the
  // caller to free.
  if (children) XFree(children);
  EXPECT_EQ(parentOfView, hostWindow);
  Xdo({"mousemove", "--window", Win(), "500", "200", "click", "3"});
  const auto downs = probe->Of("down");
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(downs[0].mod.R);
  EXPECT_NEAR(downs[0].x, 500.f, 1.f);
}

TEST_F(EmbeddedWindowTest, KeysTheEditorLeavesGoToTheHostWindow) {
  ASSERT_FALSE(xdotool.empty());
  // The server sends key presses to this connection only after it has asked for them, and the sync
  // below makes sure that has happened before the first key.
  XSelectInput(hostDisplay, hostWindow, KeyPressMask);
  XSync(hostDisplay, False);
  Xdo({"mousemove", "--window", Win(), "500", "200", "click", "1"});  // takes the keyboard
  Xdo({"key", "a", "F1"});
  // The probe sees both keys; it answers true for "a" and false for F1, and that answer decides
  // which one travels on.
  ASSERT_EQ(probe->Of("key").size(), 2u);
  // Brings everything the server has sent into the local queue, so the loop below does not stop
  // too early.
  XSync(hostDisplay, False);
  std::vector<KeySym> received;
  while (XPending(hostDisplay)) {
    XEvent e;
    XNextEvent(hostDisplay, &e);
    if (e.type == KeyPress) received.push_back(XLookupKeysym(&e.xkey, 0));
  }
  const std::vector<KeySym> expected = {XK_F1};  // "a" was used by the editor
  EXPECT_EQ(received, expected);
}

}  // namespace
