#pragma once
// The dialogs a drawing context shows by itself: message boxes drawn in its window. It has no file
// chooser of its own, so a file prompt comes back cancelled; the window layer adds one.

#include "platform/dialogs/dialogs.h"

class IGraphics;

class InWindowDialogs : public IDialogs {
 public:
  explicit InWindowDialogs(IGraphics& graphics) : mGraphics(graphics) {}

  EMsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                               MessageBoxCompletion completion) override;
  void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                     const std::string& extension, FileDialogCompletion completion) override;

 protected:
  IGraphics& mGraphics;
};
