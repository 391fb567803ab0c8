// The desktop's file dialog, a program of its own, against the window it belongs to on a private X server:
// its window is marked transient for the editor's top-level window (the host's, when the editor is
// embedded), and when another window has buried it, a press on the shaded editor or a second prompt
// raises and focuses it. A stand-in dialog program (fake_dialog_window.cpp) plays zenity.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/window/child_process.h"
#include "platform/window/editor_window.h"
#include "xvfb_display.h"

namespace {

// Which window the editor lives in, and so which window the dialog must stay above.
enum class Home { OwnWindow, HostWindow, InsideHostChild };

class DialogWindowTest : public ::testing::TestWithParam<Home> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivateDisplay(&error)) << error;
    xdotool = FindProgramOnPath("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
    dir = testing::TempDir() + "tubrix_dialog_window_" + std::to_string(::getpid()) + "/";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "bin").c_str(), 0755);
    report = dir + "report";
    const std::string zenity = dir + "bin/zenity";
    std::ofstream(zenity) << "#!/bin/sh\nexec '" << TUBRIX_FAKE_DIALOG << "' '" << report << "' \"$@\"\n";
    chmod(zenity.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    setenv("PATH", (dir + "bin").c_str(), 1);

    x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x);
    EditorWindowOptions options;
    if (GetParam() != Home::OwnWindow) {
      host = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 700, 400, 0, 0, 0);
      XMapWindow(x, host);
      options.parentWindow = host;
      expectedOwner = host;
      if (GetParam() == Home::InsideHostChild) {
        // Hosts put the editor into a window of theirs inside their top-level window.
        const Window box = XCreateSimpleWindow(x, host, 20, 20, 650, 350, 0, 0, 0);
        XMapWindow(x, box);
        options.parentWindow = box;
      }
      XSync(x, False);
    }
    auto graphics = std::make_unique<IGraphics>(600, 300, 1.f);
    graphics->AttachPanelBackground(COLOR_WHITE);
    window = EditorWindow::OpenGraphics(std::move(graphics), options, &error);
    ASSERT_TRUE(window) << error;
    window->RunFor(0.3);
    if (GetParam() == Home::OwnWindow) {
      expectedOwner = static_cast<Window>(window->NativeWindow());
      Xdo({"windowmove", std::to_string(window->NativeWindow()), "0", "0"});
    }
  }

  void TearDown() override {
    window.reset();
    if (cover) XDestroyWindow(x, cover);
    if (host) XDestroyWindow(x, host);
    if (x) XCloseDisplay(x);
    setenv("PATH", oldPath.c_str(), 1);
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  void Xdo(std::vector<std::string> args) {
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), args.begin(), args.end());
    RunProgram(argv, [this] {
      window->RunFor(0.01);
      return true;
    });
    window->RunFor(0.2);
  }

  // The stand-in dialog's window, once it has reported it.
  Window DialogWindow() {
    std::ifstream in(report);
    unsigned long id = 0;
    return (in >> id) ? static_cast<Window>(id) : 0;
  }
  Window TransientFor(Window w) {
    Window owner = 0;
    return XGetTransientForHint(x, w, &owner) ? owner : 0;
  }
  // Runs the editor's window until check holds (or a few seconds have passed).
  template <typename Check>
  bool RunUntil(Check check) {
    for (int i = 0; i < 80; ++i) {
      if (check()) return true;
      window->RunFor(0.05);
    }
    return check();
  }
  // Position in the screen's stacking order, bottom first.
  int StackPosition(Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    int position = -1;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i)
        if (children[i] == w) position = static_cast<int>(i);
      if (children) XFree(children);
    }
    return position;
  }
  Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
  }
  // Another program's window comes up over the dialog and takes the keyboard (a click on the host's
  // window does this under a window manager).
  void Bury(Window dialog) {
    if (!cover) {
      cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 850, 450, 400, 300, 0, 0, 0x202020);
      XMapWindow(x, cover);
    }
    XRaiseWindow(x, cover);
    XSync(x, False);
    XSetInputFocus(x, cover, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    window->RunFor(0.1);
    ASSERT_LT(StackPosition(dialog), StackPosition(cover));
    ASSERT_EQ(Focus(), cover);
  }

  std::string xdotool, dir, report, oldPath;
  Display* x = nullptr;
  Window host = 0, cover = 0;
  Window expectedOwner = 0;
  std::unique_ptr<EditorWindow> window;
};

TEST_P(DialogWindowTest, TheDialogStaysAboveTheEditorsTopLevelWindowAndComesBackWhenLookedFor) {
  std::string chosen = "not answered";
  window->Graphics().GetDialogs().PromptForFile("", dir, EFileAction::Open, "tbx",
                                                [&](const std::string& file, const std::string&) { chosen = file; });
  ASSERT_TRUE(RunUntil([&] { return DialogWindow() != 0 && TransientFor(DialogWindow()) != 0; }))
      << "the dialog's window never got a transient-for hint";
  const Window dialog = DialogWindow();
  EXPECT_EQ(TransientFor(dialog), expectedOwner);

  // Buried, then a press on the shaded editor, where OPEN or SAVE AS would be pressed again.
  Bury(dialog);
  Xdo({"mousemove", "--window", std::to_string(window->NativeWindow()), "100", "100", "click", "1"});
  EXPECT_TRUE(RunUntil([&] { return StackPosition(dialog) > StackPosition(cover) && Focus() == dialog; }))
      << "a press on the editor did not bring the dialog back";
  EXPECT_EQ(chosen, "not answered");  // the press did not end the prompt

  // Buried again, then a second prompt, which is refused at once and shows the open dialog instead.
  Bury(dialog);
  std::string second = "not answered";
  window->Graphics().GetDialogs().PromptForFile("", dir, EFileAction::Open, "tbx",
                                                [&](const std::string& file, const std::string&) { second = file; });
  EXPECT_EQ(second, "");
  EXPECT_TRUE(RunUntil([&] { return StackPosition(dialog) > StackPosition(cover) && Focus() == dialog; }))
      << "a second prompt did not bring the dialog back";

  // The user answers in the dialog: the first prompt ends with the chosen file.
  const std::string file = dir + "amp.tbx";
  std::ofstream(file) << "{}";
  std::ofstream(report + ".answer") << file << "\n";
  EXPECT_TRUE(RunUntil([&] { return chosen != "not answered"; }));
  EXPECT_EQ(chosen, file);
  EXPECT_EQ(window->Graphics().ModalDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(EditorHomes, DialogWindowTest,
                         ::testing::Values(Home::OwnWindow, Home::HostWindow, Home::InsideHostChild),
                         [](const ::testing::TestParamInfo<Home>& info) {
                           switch (info.param) {
                             case Home::OwnWindow: return std::string("OwnWindow");
                             case Home::HostWindow: return std::string("HostWindow");
                             default: return std::string("InsideHostChild");
                           }
                         });

}  // namespace
