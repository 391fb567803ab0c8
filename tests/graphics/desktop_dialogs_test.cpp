// File prompts through a desktop dialog program, with a stand-in program on PATH that answers as a
// person would, and the window's steps scripted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/graphics/window_host.h"
#include "platform/window/desktop_dialogs.h"

namespace {

// Code that waits for a dialog calls RunModalStep again and again, and this host uses those calls
// to play the user. It holds the graphics by reference, so the graphics has to outlive it; the
// fixture declares graphics before host for that reason.
class StepHost : public GraphicsWindowHost {
 public:
  explicit StepHost(IGraphics& g) : mG(g) {}
  void RequestRepaint() override {}
  void SetCursor(ECursor) override {}
  bool SetClipboardText(const std::string&) override { return false; }
  bool GetClipboardText(std::string&) override { return false; }
  bool OpenURL(const std::string&) override { return false; }
  // Returning true on every call means the window never reports that it is closing, so a box can
  // end only through a key. With no scripted key left an Escape is sent, which keeps an unplanned
  // box from looping forever.
  bool RunModalStep() override {
    ++steps;
    // A box that is open gets the scripted key.
    if (dynamic_cast<MessageBoxOverlay*>(mG.GetOverlay())) {
      auto* box = static_cast<MessageBoxOverlay*>(mG.GetOverlay());
      // The first button's label is enough to tell the kind of box: "Yes" for a question, "OK" for
      // a plain notice.
      boxTexts.push_back(box->ButtonLabel(0));
      if (!keys.empty()) {
        const IKeyPress k = keys.front();
        keys.pop_front();
        mG.OnKeyDown(0, 0, k);
      } else {
        mG.OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
      }
    }
    return true;
  }
  void ResizeWindow(int, int) override {}
  int steps = 0;
  std::deque<IKeyPress> keys;
  std::vector<std::string> boxTexts;

 private:
  IGraphics& mG;
};

class DesktopDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder. The
    // trailing slash lets file names be appended directly and is part of the folder the completion
    // is expected to report.
    dir = testing::TempDir() + "tubrix_dialogs_" + std::to_string(::getpid()) + "/";
    bin = dir + "bin/";
    mkdir(dir.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    // The value is copied into a string because the pointer from getenv may go stale at the next
    // setenv.
    const char* old = std::getenv("PATH");
    oldPath = old ? old : "";
    graphics = std::make_unique<IGraphics>(800, 600);
    host = std::make_unique<StepHost>(*graphics);
    graphics->SetWindowHost(host.get());
    dialogs = std::make_unique<DesktopDialogs>(*graphics);
  }
  void TearDown() override {
    // PATH comes back before the clean-up, since the shell has to find rm and the tests leave PATH
    // pointing at the bin folder alone.
    setenv("PATH", oldPath.c_str(), 1);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // A stand-in zenity: records its arguments one a line, prints the answer, exits with code.
  void FakeZenity(const std::string& answer, int code) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script reads it. Keeping the answer in a file avoids quoting it inside the script.
    std::ofstream(dir + "answer") << answer;
    const std::string script = bin + "zenity";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir
                          << "args'\n/bin/cat '" << dir << "answer'\n/bin/sleep 0.1\nexit " << code << "\n";
    chmod(script.c_str(), 0755);
    // PATH is replaced rather than extended, so a dialog program installed on the machine cannot
    // be picked up instead.
    setenv("PATH", bin.c_str(), 1);
  }
  std::vector<std::string> ArgsSeen() {
    std::ifstream in(dir + "args");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string Prompt(EFileAction action, const std::string& name, const std::string& ext) {
    // The start value tells a completion that never ran from one that ran with an empty name. The
    // lambda writes to this local, so the completion has to run before PromptForFile returns.
    std::string chosen = "not called";
    dialogs->PromptForFile(name, dir, action, ext, [&](const std::string& f, const std::string&) { chosen = f; });
    return chosen;
  }

  std::string dir, bin, oldPath;
  std::unique_ptr<IGraphics> graphics;
  std::unique_ptr<StepHost> host;
  std::unique_ptr<DesktopDialogs> dialogs;
};

TEST_F(DesktopDialogsTest, SaveAppendsTheExtensionAndTheNameTravelsIntact) {
  // A shell would expand, split or unquote this name. Finding it unchanged in a single recorded
  // argument shows that it was passed as plain data.
  const std::string hostile = "amp $(touch x); 'quoted'";
  // The answer ends in a newline and has no extension, so the result must lose the one and gain
  // the other: "chosen name\n" becomes "chosen name.tbx".
  FakeZenity(dir + "chosen name\n", 0);
  std::string folder;
  std::string chosen;
  dialogs->PromptForFile(hostile + ".tbx", dir, EFileAction::Save, "tbx", [&](const std::string& f, const std::string& d) {
    chosen = f;
    folder = d;
  });
  EXPECT_EQ(chosen, dir + "chosen name.tbx");
  EXPECT_EQ(folder, dir);
  EXPECT_GT(host->steps, 0);  // the window kept running while the program was open
  const std::vector<std::string> args = ArgsSeen();
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "--file-selection");
  EXPECT_NE(std::find(args.begin(), args.end(), "--filename=" + dir + hostile + ".tbx"), args.end());
  EXPECT_NE(std::find(args.begin(), args.end(), "--save"), args.end());
}

TEST_F(DesktopDialogsTest, SavingOverAnExistingFileAsksFirst) {
  // The dialog answers "existing", which is not on disk; only "existing.tbx" is. The question
  // therefore appears only if the check is made after the extension has been added.
  std::ofstream(dir + "existing.tbx") << "{}";
  struct Case { IKeyPress answer; std::string expected; };
  const Case cases[] = {
      {IKeyPress("y", 'Y'), dir + "existing.tbx"},
      {IKeyPress("n", 'N'), ""},
      {IKeyPress("", kVK_ESCAPE), ""},
  };
  for (const Case& c : cases) {
    FakeZenity(dir + "existing\n", 0);
    // The key is queued first because the box opens and closes inside the Prompt call.
    host->keys.push_back(c.answer);
    host->boxTexts.clear();
    EXPECT_EQ(Prompt(EFileAction::Save, "x.tbx", "tbx"), c.expected);
    ASSERT_FALSE(host->boxTexts.empty());
    EXPECT_EQ(host->boxTexts[0], "Yes");  // a Yes/No/Cancel question
  }
}

TEST_F(DesktopDialogsTest, OpenTakesOnlyAnExistingAbsolutePathAndACancelIsEmpty) {
  std::ofstream(dir + "data.csv") << "1,2\n3,4\n";
  struct Case { std::string answer; int code; std::string expected; };
  // The exit code counts as much as the text: the last case prints a valid path but exits with 5,
  // and the result is still empty.
  const Case cases[] = {
      {dir + "data.csv\n", 0, dir + "data.csv"},
      {dir + "missing.csv\n", 0, ""},
      {"relative.csv\n", 0, ""},
      {dir + "data.csv\n" + dir + "data.csv\n", 0, ""},  // two answers are no answer
      {"", 1, ""},                                       // the user cancelled
      {dir + "data.csv\n", 5, ""},                       // the program failed
  };
  for (const Case& c : cases) {
    FakeZenity(c.answer, c.code);
    EXPECT_EQ(Prompt(EFileAction::Open, "", "csv txt tsv"), c.expected) << c.answer;
  }
  // Each run overwrites the argument file, so this reads the last case. The extension list "csv
  // txt tsv" must have become one filter argument with a pattern for each.
  const std::vector<std::string> args = ArgsSeen();
  EXPECT_NE(std::find(args.begin(), args.end(), "--file-filter=*.csv *.txt *.tsv"), args.end());
}

TEST_F(DesktopDialogsTest, WithoutADialogProgramTheUserIsToldAndNothingIsChosen) {
  setenv("PATH", bin.c_str(), 1);  // empty folder: neither zenity nor kdialog
  host->keys.push_back(IKeyPress("", kVK_RETURN));
  EXPECT_EQ(Prompt(EFileAction::Open, "", "tbx"), "");
  // StepHost adds a label on every step that finds a box open, so a size of one also shows that
  // the first key closed it.
  ASSERT_EQ(host->boxTexts.size(), 1u);
  EXPECT_EQ(host->boxTexts[0], "OK");
}

}  // namespace
