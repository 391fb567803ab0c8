#pragma once
// The dialogs of an on-screen editor window: message boxes drawn in the window, file choosers from the
// system: on Linux the desktop's dialog program (zenity, else kdialog, found on PATH), on Windows the
// common item dialog owned by the editor's top-level window.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/in_window_dialogs.h"

class DesktopDialogs final : public InWindowDialogs {
 public:
  // window: the editor's own native window (its top-level ancestor owns the Windows dialogs).
  explicit DesktopDialogs(IGraphics& graphics, std::uintptr_t window = 0) : InWindowDialogs(graphics), mWindow(window) {}

  void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                     const std::string& extension, FileDialogCompletion completion) override;

  // Linux: the argument vector that asks program (a full path to zenity or kdialog) for a file;
  // extensions are separated by spaces ("tbx", "csv txt tsv"). Exposed for tests.
  static std::vector<std::string> DialogArguments(const std::string& program, const std::string& fileName,
                                                  const std::string& folder, EFileAction action,
                                                  const std::string& extensions);

 private:
  std::uintptr_t mWindow = 0;
};

// Shown when neither dialog program is installed.
inline constexpr const char* kNoFileDialogMessage =
    "No file dialog is available: install zenity or kdialog to open and save files.";
