// The editor's open and close path through the plug-in base: make-graphics and layout when the window
// opens, OnUIClose before the controls go, and the off-screen snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/plugin/plugin_base.h"
#include "platform/window/child_process.h"
#include "platform/window/editor_snapshot.h"
#include "platform/window/editor_window.h"
#include "xvfb_display.h"

namespace {

// Points at the log of the plug-in under test, or null when events should be dropped. Controls
// write through it even while they are being destroyed, so it must be set before the editor opens
// and cleared before the plug-in that owns the log goes away.
std::vector<std::string>* gLog = nullptr;

class LoggingControl : public IControl {
 public:
  explicit LoggingControl(const IRECT& r) : IControl(r) {}
  ~LoggingControl() override {
    if (gLog) gLog->push_back("control destroyed");
  }
  void OnMouseDown(float, float, const IMouseMod&) override {
    if (gLog) gLog->push_back("pressed");
  }
  // One opaque colour lets a single pixel tell the control from the white background in the
  // snapshot.
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 10, 200, 30), mRECT); }
};

// The default, smallest and largest sizes share the ratio 16:9, and 640 by 360 lies inside the
// limits, so the editor opens at exactly the size the tests check.
IPlugConfig TestConfig() {
  IPlugConfig c;
  c.channelIOStr = "1-2 1-1";
  c.pluginName = "Test";
  c.plugHasUI = true;
  c.plugWidth = 640;
  c.plugHeight = 360;
  c.plugMinWidth = 464;
  c.plugMaxWidth = 4176;
  c.plugMinHeight = 261;
  c.plugMaxHeight = 2349;
  return c;
}

// A plug-in that logs each stage of its editor's life. The constructor only registers the two
// functions; they run when an editor is opened, and their log entries show in what order.
class TestPlug : public IPlugAPIBase {
 public:
  TestPlug() : IPlugAPIBase(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0}, TestConfig()) {
    SetEditorSize(640, 360);
    SetMakeGraphicsFunction([this] {
      log.push_back("make graphics");
      // Scale 1 makes one layout unit one pixel, so the snapshot is expected to be 640 by 360
      // pixels.
      return new IGraphics(GetEditorWidth(), GetEditorHeight(), 1.f);
    });
    SetLayoutFunction([this](IGraphics* g) {
      log.push_back("layout");
      g->AttachPanelBackground(COLOR_WHITE);
      // The control covers only the left half of the 640-wide editor, leaving background to be
      // seen on the right. Attaching it after the background follows the usual back-to-front
      // order.
      control = g->AttachControl(new LoggingControl(IRECT(0, 0, 320, 360)));
    });
    ArmIdleTimer();
  }
  // The timer stops here, while the derived part still exists, because OnIdle is overridden in
  // this class and writes to one of its members.
  ~TestPlug() override { StopIdleTimer(); }
  void OnIdle() override { ++idleTicks; }
  void OnUIClose() override {
    log.push_back("ui close");
    // The controls are destroyed right after this call, so keeping the pointer would leave it
    // dangling.
    control = nullptr;
  }

  std::vector<std::string> log;
  IControl* control = nullptr;
  int idleTicks = 0;
};

TEST(EditorSnapshot, PaintsTheLaidOutEditorIntoAPngAndClosesIt) {
  TestPlug plug;
  gLog = &plug.log;
  const std::string path = testing::TempDir() + "tubrix_snapshot.png";
  std::string error;
  ASSERT_TRUE(WriteEditorSnapshot(plug, path, &error)) << error;
  gLog = nullptr;
  // "ui close" has to come before "control destroyed", which gives the plug-in a chance to let go
  // of its controls while they still exist.
  const std::vector<std::string> expected = {"make graphics", "layout", "ui close", "control destroyed"};
  EXPECT_EQ(plug.log, expected);
  EXPECT_EQ(plug.GetUI(), nullptr);

  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedImage image;
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 360);
  auto pixel = [&](int x, int y) {
    // Pixels are stored row by row with four bytes each, so (100, 100) starts at (100 * 640 + 100)
    // * 4 = 256400. The bytes are in RGBA order while IColor takes alpha first, hence i + 3 at the
    // front.
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4;
    return IColor(image.rgba[i + 3], image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]);
  };
  EXPECT_EQ(pixel(100, 100), IColor(255, 10, 200, 30));  // the control
  EXPECT_EQ(pixel(500, 100), COLOR_WHITE);               // the panel background
  std::remove(path.c_str());
}

TEST(EditorWindowOpen, LayoutRunsOnOpenAndUiCloseBeforeTheControlsGo) {
  std::string error;
  ASSERT_TRUE(StartPrivateDisplay(&error)) << error;
  const std::string xdotool = FindProgramOnPath("xdotool");
  ASSERT_FALSE(xdotool.empty());
  TestPlug plug;
  gLog = &plug.log;
  {
    // The inner scope makes the window close before the log is compared, so the closing entries
    // are in it.
    auto window = EditorWindow::Open(plug, EditorWindowOptions{}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(plug.GetUI(), &window->Graphics());
    EXPECT_EQ(window->Graphics().Width(), 640);
    EXPECT_EQ(window->Graphics().Height(), 360);
    window->RunFor(0.3);
    EXPECT_GE(plug.idleTicks, 5);  // the window's own loop ticks a host-driven idle timer
    // The click comes from a separate program through the display server, so it takes the same
    // path as a real one. The callback keeps the window running meanwhile, and (100, 100) lies
    // inside the control.
    RunProgram({xdotool, "mousemove", "--window", std::to_string(window->NativeWindow()), "100", "100", "click", "1"},
               [&] {
                 window->RunFor(0.01);
                 return true;
               });
    // Extra time for events that are still on their way when xdotool has finished.
    window->RunFor(0.2);
    // A second editor cannot open while this one is.
    EXPECT_EQ(EditorWindow::Open(plug, EditorWindowOptions{}, &error), nullptr);
  }
  gLog = nullptr;
  const std::vector<std::string> expected = {"make graphics", "layout", "pressed", "ui close", "control destroyed"};
  EXPECT_EQ(plug.log, expected);
  EXPECT_EQ(plug.GetUI(), nullptr);
}

}  // namespace
