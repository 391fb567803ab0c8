// A question box open while the user resizes the editor's window, on a private X server: it must stay in
// the window, keep its proportion to the plug-in's layout, and take clicks where its buttons are drawn.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/plugin/plugin_base.h"
#include "platform/window/child_process.h"
#include "platform/window/editor_window.h"
#include "xvfb_display.h"

namespace {

constexpr int kEditorWidth = 1392;
constexpr int kEditorHeight = 783;
// The box's button face, as drawn when the pointer is not over it.
const IColor kButtonFace(255, 225, 223, 216);

IPlugConfig EditorConfig() {
  IPlugConfig c;
  c.channelIOStr = "1-2 1-1";
  c.pluginName = "Test";
  c.plugHasUI = true;
  c.plugWidth = kEditorWidth;
  c.plugHeight = kEditorHeight;
  c.plugMinWidth = 464;
  c.plugMaxWidth = 4176;
  c.plugMinHeight = 261;
  c.plugMaxHeight = 2349;
  return c;
}

class EditorPlug : public IPlugAPIBase {
 public:
  EditorPlug() : IPlugAPIBase(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0}, EditorConfig()) {
    SetEditorSize(kEditorWidth, kEditorHeight);
    SetMakeGraphicsFunction([this] { return new IGraphics(GetEditorWidth(), GetEditorHeight(), 1.f); });
    SetLayoutFunction([](IGraphics* g) { g->AttachPanelBackground(IColor(255, 200, 200, 200)); });
  }
};

// One row or column of the window's pixels as the X server holds them.
std::vector<IColor> PixelLine(std::uintptr_t window, int x, int y, int length, bool horizontal) {
  std::vector<IColor> line;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return line;
  XImage* image = XGetImage(d, static_cast<Window>(window), x, y, horizontal ? length : 1, horizontal ? 1 : length,
                            AllPlanes, ZPixmap);
  if (image) {
    for (int i = 0; i < length; ++i) {
      const unsigned long p = horizontal ? XGetPixel(image, i, 0) : XGetPixel(image, 0, i);
      line.emplace_back(255, int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
    }
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return line;
}

// The run of button-face pixels around `from` in a line: its first and last pixel, or -1, -1.
std::pair<int, int> FaceRun(const std::vector<IColor>& line, int from) {
  if (from < 0 || from >= static_cast<int>(line.size()) || line[static_cast<std::size_t>(from)] != kButtonFace)
    return {-1, -1};
  int first = from, last = from;
  while (first > 0 && line[static_cast<std::size_t>(first - 1)] == kButtonFace) --first;
  while (last + 1 < static_cast<int>(line.size()) && line[static_cast<std::size_t>(last + 1)] == kButtonFace) ++last;
  return {first, last};
}

class MessageBoxResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivateDisplay(&error)) << error;
    xdotool = FindProgramOnPath("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
    window = EditorWindow::Open(plug, EditorWindowOptions{}, &error);
    ASSERT_TRUE(window) << error;
    window->RunFor(0.3);
    // In the screen's corner, so that every size tried stays on the screen, where its pixels can be read.
    Xdo({"windowmove", Win(), "0", "0"});
  }
  void TearDown() override { window.reset(); }

  void Xdo(std::vector<std::string> args) {
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramResult r = RunProgram(argv, [this] {
      window->RunFor(0.01);
      return true;
    });
    EXPECT_EQ(r.exitCode, 0);
    window->RunFor(0.25);
  }
  std::string Win() const { return std::to_string(window->NativeWindow()); }
  // The user drags the window's size (as a window manager would apply it).
  void ResizeTo(int w, int h) {
    Xdo({"windowsize", Win(), std::to_string(w), std::to_string(h)});
    for (int i = 0; i < 20 && (window->Graphics().Width() != w || window->Graphics().Height() != h); ++i)
      window->RunFor(0.05);
  }
  MessageBoxOverlay* Box() { return dynamic_cast<MessageBoxOverlay*>(window->Graphics().GetOverlay()); }

  EditorPlug plug;
  std::string xdotool;
  std::unique_ptr<EditorWindow> window;
};

TEST_F(MessageBoxResizeTest, TheBoxFollowsEveryResizeAndItsButtonsAreHitWhereTheyAreDrawn) {
  struct Size { int w, h; };
  // Shrunk to the sizes users reported, a wide window limited by its height, and one larger than the
  // layout's own size.
  const Size sizes[] = {{700, 394}, {800, 450}, {1500, 400}, {1566, 881}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    ResizeTo(kEditorWidth, kEditorHeight);
    EMsgBoxResult answer = EMsgBoxResult::OK;
    bool answered = false;
    window->Graphics().ShowMessageBox("Save your changes before continuing?", "Unsaved design",
                                      EMsgBoxType::YESNOCANCEL, [&](EMsgBoxResult r) {
                                        answer = r;
                                        answered = true;
                                      });
    window->RunFor(0.1);
    ResizeTo(size.w, size.h);
    ASSERT_EQ(window->Graphics().Width(), size.w);
    ASSERT_EQ(window->Graphics().Height(), size.h);
    MessageBoxOverlay* box = Box();
    ASSERT_NE(box, nullptr);

    // Placed and scaled with the layout: 480 units wide at the layout's own size, centred.
    const float scale = std::min(size.w / float(kEditorWidth), size.h / float(kEditorHeight));
    const IRECT b = box->BoxRect();
    EXPECT_NEAR(b.W(), 480.f * scale, 0.5f);
    EXPECT_NEAR(b.MW(), size.w / 2.f, 1.f);
    EXPECT_NEAR(b.MH(), size.h / 2.f, 1.f);
    for (int i = 0; i < box->NButtons(); ++i) {
      const IRECT r = box->ButtonRect(i);
      EXPECT_TRUE(r.L >= 0.f && r.T >= 0.f && r.R <= size.w && r.B <= size.h) << box->ButtonLabel(i);
    }

    // The No button as the X server shows it, with the pointer away from it.
    Xdo({"mousemove", "--window", Win(), "1", "1"});
    ASSERT_EQ(box->ButtonLabel(1), "No");
    const IRECT no = box->ButtonRect(1);
    // A row just below the top edge and a column just right of the left edge miss the centred label.
    const int rowY = int(std::lround(no.T + 2.f));
    const int columnX = int(std::lround(no.L + 2.f));
    const std::vector<IColor> row = PixelLine(window->NativeWindow(), 0, rowY, size.w, true);
    const std::vector<IColor> column = PixelLine(window->NativeWindow(), columnX, 0, size.h, false);
    const auto [left, right] = FaceRun(row, columnX);
    const auto [top, bottom] = FaceRun(column, rowY);
    ASSERT_GE(left, 0) << "no button face at the button's place";
    ASSERT_GE(top, 0);
    // Every pixel of the drawn face lies in the hit area, and the face fills it but for the outline drawn
    // on its edges (one pixel, blended into its neighbours).
    EXPECT_GE(left + 0.5f, no.L);
    EXPECT_LE(right + 0.5f, no.R);
    EXPECT_GE(top + 0.5f, no.T);
    EXPECT_LE(bottom + 0.5f, no.B);
    EXPECT_LE(no.W() - float(right - left + 1), 3.f);
    EXPECT_LE(no.H() - float(bottom - top + 1), 3.f);

    // A click near the drawn face's top-left corner answers No.
    Xdo({"mousemove", "--window", Win(), std::to_string(left + 1), std::to_string(top + 1), "click", "1"});
    for (int i = 0; i < 20 && !answered; ++i) window->RunFor(0.05);
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, EMsgBoxResult::NO);
    EXPECT_EQ(window->Graphics().ModalDepth(), 0);
    if (!answered) window->CancelModals();
  }
}

}  // namespace
