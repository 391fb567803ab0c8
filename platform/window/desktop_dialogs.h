#pragma once
// The dialogs of an on-screen editor window: message boxes drawn in the window, file choosers from the
// desktop's dialog program (zenity, else kdialog, found on PATH).

#include <string>
#include <vector>

#include "platform/graphics/in_window_dialogs.h"

class DesktopDialogs final : public InWindowDialogs {
 public:
  explicit DesktopDialogs(IGraphics& graphics) : InWindowDialogs(graphics) {}

  void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                     const std::string& extension, FileDialogCompletion completion) override;

  // The argument vector that asks program (a full path to zenity or kdialog) for a file; extensions are
  // separated by spaces ("tbx", "csv txt tsv"). Exposed for tests.
  static std::vector<std::string> DialogArguments(const std::string& program, const std::string& fileName,
                                                  const std::string& folder, EFileAction action,
                                                  const std::string& extensions);
};

// Shown when neither dialog program is installed.
inline constexpr const char* kNoFileDialogMessage =
    "No file dialog is available: install zenity or kdialog to open and save files.";
