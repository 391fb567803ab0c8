/*
 * Forwards message boxes to the graphics context and answers a file prompt at once with two empty
 * strings.
 */
#include "platform/graphics/in_window_dialogs.h"

#include "platform/graphics/igraphics.h"

EMsgBoxResult InWindowDialogs::ShowMessageBox(const std::string& text, const std::string& caption,
                                              EMsgBoxType type, MessageBoxCompletion completion) {
  return mGraphics.ShowMessageBoxInWindow(text, caption, type, std::move(completion));
}

void InWindowDialogs::PromptForFile(const std::string&, const std::string&, EFileAction, const std::string&,
                                    FileDialogCompletion completion) {
  // The completion runs before PromptForFile returns, so state it relies on must be ready
  // beforehand.
  if (completion) completion(std::string(), std::string());
}
