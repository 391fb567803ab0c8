// The window layer's pieces that need no display: key numbering, the desktop dialog's argument vector,
// programs started without a shell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/graphics/input_events.h"
#include "platform/window/child_process.h"
#include "platform/window/desktop_dialogs.h"
#include "platform/window/key_codes.h"
#include "pugl/pugl.h"

namespace {

// Codes go in as the window layer reports them, and the numbers beside them are what the editor's
// controls compare with.
TEST(KeyCodes, WindowKeysBecomeTheVirtualKeysTheEditorCompares) {
  struct Case { std::uint32_t key; int vk; };
  // Both cases of a letter share one number: 'a' (97) and 'A' (65) give 65. The last entry, 0xE9,
  // has no virtual key and gives 0, yet it types text, so a key without a number must not be
  // dropped as meaningless.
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
  // Each case pins the whole vector, order included. Folder and name are joined by a slash into
  // one path, and a list of extensions stays one argument: "csv txt tsv" becomes "*.csv *.txt
  // *.tsv". An empty list leaves the filter argument out.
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
  // Everything below runs this path, so a miss ends the test here.
  ASSERT_FALSE(echo.empty());
  EXPECT_EQ(echo[0], '/');
  EXPECT_TRUE(FindProgramOnPath("no-such-program-tubrix").empty());
  EXPECT_TRUE(FindProgramOnPath("../bin/echo").empty());  // only plain names are looked up

  // A shell would split at the semicolon, run x and look for a pipe; echo instead prints its three
  // arguments joined by spaces.
  const ProgramResult r = RunProgram({echo, "a;b", "$(x)", "|"}, {});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a;b $(x) |\n");

  EXPECT_FALSE(RunProgram({"echo", "relative"}, {}).started);  // a full path is required

  const std::string sleeper = FindProgramOnPath("sleep");
  ASSERT_FALSE(sleeper.empty());
  int calls = 0;
  // The callback is asked while the program runs, and false ends the wait. It answers true twice
  // and false the third time, which cuts the 30 second sleep short. The program did start, so
  // started stays true beside the exit code of -1.
  const ProgramResult stopped = RunProgram({sleeper, "30"}, [&] { return ++calls < 3; });
  EXPECT_TRUE(stopped.started);
  EXPECT_EQ(stopped.exitCode, -1);  // stopped when the waiting side gave up
}

TEST(DesktopDialogArguments, TheDialogIsAttachedToTheWindowThatAsked) {
  // The window number is passed on in decimal: 0x2a00007 is 44040199. zenity takes it joined to
  // the option, kdialog as an argument of its own. A folder without a name keeps its closing
  // slash, /p/.
  EXPECT_EQ(DesktopDialogs::DialogArguments("/usr/bin/zenity", "", "/p", EFileAction::Open, "tbx", 0x2a00007),
            (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Open file", "--filename=/p/",
                                      "--file-filter=*.tbx", "--attach=44040199"}));
  EXPECT_EQ(DesktopDialogs::DialogArguments("/usr/bin/kdialog", "a.tbx", "/p", EFileAction::Save, "tbx", 0x2a00007),
            (std::vector<std::string>{"/usr/bin/kdialog", "--getsavefilename", "/p/a.tbx", "*.tbx", "--title",
                                      "Save file", "--attach", "44040199"}));
}

TEST(DesktopDialogArguments, AFailedDialogLeavesOneReadableLogLine) {
  std::string chatter;
  // Each round adds 53 characters, 3180 in all, so the log line has to be cut to stay under the
  // limit checked below.
  for (int i = 0; i < 60; ++i) chatter += "(zenity:4242): dconf-WARNING **: unable to open file\n";
  const std::string line = DialogFailureLogLine("/usr/bin/zenity", 255, "\n  Gtk-WARNING: cannot open display\r\n\t" + chatter);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // rfind with position 0 can match only at the start. The expected text shows the white space
  // rule: the leading newline and blanks are gone, and the run of carriage return, newline and tab
  // has become one space.
  EXPECT_EQ(line.rfind("Tubrix: the file dialog zenity failed with status 255: Gtk-WARNING: cannot open display (zenity", 0), 0u)
      << line;
  EXPECT_LT(line.size(), 520u);
  EXPECT_EQ(line.substr(line.size() - 4), " ...");
  EXPECT_EQ(DialogFailureLogLine("/usr/bin/kdialog", -1, ""), "Tubrix: the file dialog kdialog did not end normally");
}

TEST(ChildProcess, AWatchedProgramIsPolledNotWaitedForAndKeepsItsTwoOutputsApart) {
  const std::string sh = FindProgramOnPath("sh");
  ASSERT_FALSE(sh.empty());
  WatchedProgram p;
  ASSERT_TRUE(p.Start({sh, "-c", "echo chosen; echo noise >&2; exit 3"}));
  EXPECT_FALSE(p.Start({sh, "-c", "true"}));  // one program at a time
  int polls = 0;
  // Poll returns true once the program has ended. The cap of 5000 rounds, about a millisecond
  // each, turns a hang into a failed check below.
  while (!p.Poll() && polls < 5000) {
    ++polls;
    usleep(1000);
  }
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(p.ExitCode(), 3);
  EXPECT_EQ(p.Output(), "chosen\n");
  EXPECT_EQ(p.Errors(), "noise\n");

  // Stopped while it runs: it is gone at once and counts as not ended normally.
  WatchedProgram waiting;
  // exec replaces the shell with sleep, so Stop meets the sleeping process itself and not a shell
  // with a child left behind.
  ASSERT_TRUE(waiting.Start({sh, "-c", "exec sleep 30"}));
  EXPECT_FALSE(waiting.Poll());
  waiting.Stop();
  EXPECT_FALSE(waiting.Running());
  EXPECT_EQ(waiting.ExitCode(), -1);

  WatchedProgram relative;
  EXPECT_FALSE(relative.Start({"sh", "-c", "true"}));  // a full path is required
}

}  // namespace
