#pragma once
// The dialogs of an on-screen editor window: message boxes drawn in the window, file choosers from the
// system: on Linux the desktop's dialog program (zenity, else kdialog, found on PATH), on Windows the
// common item dialog owned by the editor's top-level window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/in_window_dialogs.h"

class ModalOverlay;
class WatchedProgram;

// Where the window answers modals from its events, the dialog program runs while the window and the
// host go on: the window polls it (Poll) from its event handling and timer, and its answer continues
// the prompt's completion. Otherwise the prompt runs the window's steps until the program has ended.
// The program's error output is logged (one line) only when the prompt fails. On Linux the dialog's
// window is marked transient for the editor's top-level window, and a press on the shaded editor (or a
// second prompt while one is open) raises and focuses it, so that it cannot be lost behind the host.
class DesktopDialogs final : public InWindowDialogs {
 public:
  // window: the editor's own native window (its top-level ancestor owns the Windows dialogs).
  explicit DesktopDialogs(IGraphics& graphics, std::uintptr_t window = 0);
  ~DesktopDialogs() override;

  void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                     const std::string& extension, FileDialogCompletion completion) override;

  // Finds, when a prompt opens, the X window the dialog program's window belongs to (the window manager
  // keeps it above that one); 0 or no function: none.
  void SetParentWindowLookup(std::function<std::uintptr_t()> lookup) { mParentWindow = std::move(lookup); }
  // Looks at a running dialog program and, once it has ended, finishes its prompt. UI thread.
  void Poll();
  bool PromptRunning() const { return mPrompt != nullptr; }

  // Linux: the argument vector that asks program (a full path to zenity or kdialog) for a file; extensions are
  // separated by spaces ("tbx", "csv txt tsv"); parentWindow (when not 0) is the X window the dialog is
  // attached to. Exposed for tests.
  static std::vector<std::string> DialogArguments(const std::string& program, const std::string& fileName,
                                                  const std::string& folder, EFileAction action,
                                                  const std::string& extensions, std::uintptr_t parentWindow = 0);

 private:
  struct Prompt;
  void Finish(std::unique_ptr<Prompt> prompt);
  std::function<std::uintptr_t()> mParentWindow;
  std::unique_ptr<Prompt> mPrompt;
  std::uintptr_t mWindow = 0;
};

// The one line a failed dialog program leaves in the log: its name, how it ended, and its error output
// folded onto the line and cut to a readable length. Exposed for tests.
std::string DialogFailureLogLine(const std::string& program, int exitCode, const std::string& errors);

// Shown when neither dialog program is installed.
inline constexpr const char* kNoFileDialogMessage =
    "No file dialog is available: install zenity or kdialog to open and save files.";
