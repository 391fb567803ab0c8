// The window layer's pieces that need no display: key numbering, the desktop dialog's argument vector,
// programs started without a shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/input_events.h"
#include "platform/window/child_process.h"
#include "platform/window/desktop_dialogs.h"
#include "platform/window/key_codes.h"
#include "pugl/pugl.h"

namespace {

TEST(KeyCodes, WindowKeysBecomeTheVirtualKeysTheEditorCompares) {
  struct Case { std::uint32_t key; int vk; };
  const Case cases[] = {
      {PUGL_KEY_BACKSPACE, 8}, {0x0D, 13},         {PUGL_KEY_ESCAPE, 27}, {PUGL_KEY_END, 35},
      {PUGL_KEY_HOME, 36},     {PUGL_KEY_LEFT, 37}, {PUGL_KEY_UP, 38},     {PUGL_KEY_RIGHT, 39},
      {PUGL_KEY_DOWN, 40},     {PUGL_KEY_DELETE, 46}, {'a', 65},           {'c', 67},
      {'v', 86},               {'x', 88},           {'A', 65},             {'7', 55},
      {PUGL_KEY_F1, 112},      {' ', 32},           {0x00E9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromPuglKey(c.key), c.vk) << c.key;
  EXPECT_TRUE(PuglKeyTypesText('a'));
  EXPECT_TRUE(PuglKeyTypesText(0x00E9));
  EXPECT_FALSE(PuglKeyTypesText(PUGL_KEY_BACKSPACE));
  EXPECT_FALSE(PuglKeyTypesText(PUGL_KEY_DELETE));
  EXPECT_FALSE(PuglKeyTypesText(PUGL_KEY_LEFT));
}

TEST(DesktopDialogArguments, NamesAndFiltersTravelAsSeparateArguments) {
  // A name full of shell syntax stays one argument.
  const std::string hostile = "My $(rm -rf ~) 'amp'; echo.tbx";
  struct Case {
    std::string program;
    EFileAction action;
    std::string ext;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/usr/bin/zenity", EFileAction::Save, "tbx",
       {"/usr/bin/zenity", "--file-selection", "--title=Save file", "--save", "--filename=/home/u/Presets/" + hostile,
        "--file-filter=*.tbx"}},
      {"/usr/bin/zenity", EFileAction::Open, "csv txt tsv",
       {"/usr/bin/zenity", "--file-selection", "--title=Open file", "--filename=/home/u/Presets/" + hostile,
        "--file-filter=*.csv *.txt *.tsv"}},
      {"/usr/bin/kdialog", EFileAction::Save, "tbx",
       {"/usr/bin/kdialog", "--getsavefilename", "/home/u/Presets/" + hostile, "*.tbx", "--title", "Save file"}},
      {"/usr/bin/kdialog", EFileAction::Open, "",
       {"/usr/bin/kdialog", "--getopenfilename", "/home/u/Presets/" + hostile, "--title", "Open file"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopDialogs::DialogArguments(c.program, hostile, "/home/u/Presets", c.action, c.ext), c.expected);
  }
  // No proposal and no folder: zenity starts where it likes, kdialog in the current folder.
  EXPECT_EQ(DesktopDialogs::DialogArguments("/usr/bin/zenity", "", "", EFileAction::Open, "tbx"),
            (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Open file", "--file-filter=*.tbx"}));
}

TEST(ChildProcess, ProgramsAreFoundOnPathAndRunWithoutAShell) {
  const std::string echo = FindProgramOnPath("echo");
  ASSERT_FALSE(echo.empty());
  EXPECT_EQ(echo[0], '/');
  EXPECT_TRUE(FindProgramOnPath("no-such-program-tubrix").empty());
  EXPECT_TRUE(FindProgramOnPath("../bin/echo").empty());  // only plain names are looked up

  const ProgramResult r = RunProgram({echo, "a;b", "$(x)", "|"}, {});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a;b $(x) |\n");

  EXPECT_FALSE(RunProgram({"echo", "relative"}, {}).started);  // a full path is required

  const std::string sleeper = FindProgramOnPath("sleep");
  ASSERT_FALSE(sleeper.empty());
  int calls = 0;
  const ProgramResult stopped = RunProgram({sleeper, "30"}, [&] { return ++calls < 3; });
  EXPECT_TRUE(stopped.started);
  EXPECT_EQ(stopped.exitCode, -1);  // stopped when the waiting side gave up
}

}  // namespace
