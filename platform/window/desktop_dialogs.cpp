#include "platform/window/desktop_dialogs.h"

#include <sys/stat.h>

#include <iostream>
#include <sstream>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/window/child_process.h"
#include "platform/window/dialog_extensions.h"
#include "platform/window/x11_program_window.h"

namespace {

// {"csv", "txt"} becomes "*.csv *.txt"; an empty list gives an empty string.
std::string Patterns(const std::vector<std::string>& exts) {
  std::string p;
  for (const std::string& e : exts) p += (p.empty() ? "*." : " *.") + e;
  return p;
}

// stat follows symbolic links, so a link to a regular file counts; a directory or a path that
// cannot be examined does not.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string BaseName(const std::string& program) {
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::vector<std::string> DesktopDialogs::DialogArguments(const std::string& program, const std::string& fileName,
                                                         const std::string& folder, EFileAction action,
                                                         const std::string& extensions, std::uintptr_t parentWindow) {
  const std::vector<std::string> exts = SplitDialogExtensions(extensions);
  std::string start = folder;
  if (!start.empty() && start.back() != '/') start += '/';
  // An absolute file name overrides the folder: "/a" and "b.tbx" give "/a/b.tbx", but "/c/b.tbx"
  // is taken as it is.
  if (!fileName.empty()) start = (fileName[0] == '/') ? fileName : start + fileName;
  std::vector<std::string> argv{program};
  if (BaseName(program) == "kdialog") {
    argv.push_back(action == EFileAction::Save ? "--getsavefilename" : "--getopenfilename");
    // kdialog reads the start path and the filter by position, so "." holds the first place when
    // there is no start; otherwise the filter would be taken for the path.
    argv.push_back(start.empty() ? std::string(".") : start);
    if (!exts.empty()) argv.push_back(Patterns(exts));
    argv.push_back("--title");
    argv.push_back(action == EFileAction::Save ? "Save file" : "Open file");
    if (parentWindow != 0) {
      argv.push_back("--attach");
      argv.push_back(std::to_string(parentWindow));
    }
  } else {
    argv.push_back("--file-selection");
    argv.push_back(std::string("--title=") + (action == EFileAction::Save ? "Save file" : "Open file"));
    if (action == EFileAction::Save) argv.push_back("--save");
    if (!start.empty()) argv.push_back("--filename=" + start);
    if (!exts.empty()) argv.push_back("--file-filter=" + Patterns(exts));
    if (parentWindow != 0) argv.push_back("--attach=" + std::to_string(parentWindow));
  }
  return argv;
}

// "/usr/bin/zenity", status 5 and "a\nb" give "Tubrix: the file dialog zenity failed with status
// 5: a b".
std::string DialogFailureLogLine(const std::string& program, int exitCode, const std::string& errors) {
  constexpr std::size_t kMaxShown = 400;
  std::string folded;
  bool space = false;
  for (char c : errors) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank) {
      // A run of blanks is remembered and written as one space before the next visible character,
      // so blanks at either end vanish.
      space = !folded.empty();
      continue;
    }
    // The cast keeps UTF-8 bytes from 0x80 up from comparing as negative, which would drop them
    // here.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    if (space) folded += ' ';
    space = false;
    folded += c;
  }
  if (folded.size() > kMaxShown) folded = folded.substr(0, kMaxShown) + " ...";
  std::string line = "Tubrix: the file dialog " + BaseName(program) +
                     (exitCode < 0 ? std::string(" did not end normally") : " failed with status " + std::to_string(exitCode));
  if (!folded.empty()) line += ": " + folded;
  return line;
}

struct DesktopDialogs::Prompt {
  std::string program;
  EFileAction action;
  std::string extension;
  FileDialogCompletion completion;
  WatchedProgram process;
  // The program's window: kept above the editor's top-level window, brought back when the user looks
  // for it.
  X11ProgramWindow window;
  // Borrowed from the graphics, which own the overlay; null in the blocking case and once the
  // overlay has ended.
  ModalOverlay* busy = nullptr;
  // True when the program ended by itself; while it is false, Finish treats the prompt as
  // cancelled.
  bool ended = false;

  void BringForward() {
    window.Update();
    window.RaiseAndFocus();
  }
};

DesktopDialogs::DesktopDialogs(IGraphics& graphics, std::uintptr_t window) : InWindowDialogs(graphics), mWindow(window) {}

DesktopDialogs::~DesktopDialogs() {
  // The window is going: a program still open is stopped and its prompt ends as cancelled.
  if (mPrompt) {
    std::unique_ptr<Prompt> prompt = std::move(mPrompt);
    prompt->process.Stop();
    if (prompt->completion) prompt->completion({}, {});
  }
}

void DesktopDialogs::PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                                   const std::string& extension, FileDialogCompletion completion) {
  auto cancel = [&completion] {
    if (completion) completion({}, {});
  };
  // One dialog program at a time; the window takes no input while it is open, so a second prompt comes
  // only from code that does not wait for the first. It shows the user the dialog that is open.
  if (mPrompt) {
    mPrompt->BringForward();
    cancel();
    return;
  }
  std::string program = FindProgramOnPath("zenity");
  if (program.empty()) program = FindProgramOnPath("kdialog");
  if (program.empty()) {
    ShowMessageBox(kNoFileDialogMessage, "Tubrix", EMsgBoxType::OK,
                   [completion](EMsgBoxResult) {
                     if (completion) completion({}, {});
                   });
    return;
  }
  auto prompt = std::make_unique<Prompt>();
  prompt->program = program;
  prompt->action = action;
  prompt->extension = extension;
  prompt->completion = std::move(completion);
  const std::uintptr_t owner = mParentWindow ? mParentWindow() : 0;
  // The dialog must be a window on the same X display as its owner, also where its toolkit would rather
  // open a native Wayland window (an X11 host under XWayland): only there can it stay above the owner.
  std::vector<std::string> environment;
  if (owner != 0) environment = {"GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb"};
  if (!prompt->process.Start(DialogArguments(program, fileName, folder, action, extension, owner), environment)) {
    std::cerr << "Tubrix: the file dialog " << BaseName(program) << " could not be started\n";
    if (prompt->completion) prompt->completion({}, {});
    return;
  }
  // The program's own --attach is not always honoured: the hint is set on its window from here as well.
  prompt->window.Track(prompt->process.Pid(), owner);

  if (mGraphics.AnswersModalsFromEvents()) {
    Prompt* raw = prompt.get();
    mPrompt = std::move(prompt);
    // A press on the shaded editor (OPEN or SAVE AS again, say) means the user is looking for the dialog.
    auto busy = std::make_unique<BusyOverlay>([this, raw] {
      if (mPrompt.get() == raw) raw->BringForward();
    });
    raw->busy = busy.get();
    // The shade ends when the program does (Poll) or when the window cancels its modals; in the second
    // case the program is stopped and the prompt is cancelled.
    mGraphics.OpenModal(std::move(busy), [this, raw](ModalOverlay&) {
      if (mPrompt.get() != raw) return;
      raw->busy = nullptr;
      std::unique_ptr<Prompt> ending = std::move(mPrompt);
      if (!ending->ended) ending->process.Stop();
      Finish(std::move(ending));
    });
    return;
  }

  mGraphics.BeginBusyModal();
  bool windowGoing = false;
  while (!prompt->process.Poll()) {
    prompt->window.Update();
    if (!mGraphics.StepModal()) {
      windowGoing = true;
      prompt->process.Stop();
      break;
    }
  }
  mGraphics.EndBusyModal();
  prompt->ended = !windowGoing;
  Finish(std::move(prompt));
}

void DesktopDialogs::Poll() {
  if (!mPrompt) return;
  mPrompt->window.Update();
  if (!mPrompt->process.Poll()) return;
  mPrompt->ended = true;
  // Ending the shade finishes the prompt (see PromptForFile).
  if (mPrompt->busy) mGraphics.EndModal(mPrompt->busy);
  else Finish(std::move(mPrompt));
}

// Takes the prompt over and frees it on return; the completion is called here or, for an existing
// save target, from the message box.
void DesktopDialogs::Finish(std::unique_ptr<Prompt> prompt) {
  FileDialogCompletion completion = std::move(prompt->completion);
  auto finish = [&completion](const std::string& path) {
    if (completion) completion(path, path.empty() ? std::string() : DialogFolderOf(path));
  };
  const WatchedProgram& result = prompt->process;
  if (!prompt->ended) {
    finish({});
    return;
  }
  // 0 is an answer and 1 a cancel; anything else is a failure worth a line in the log (and only then:
  // the desktop's libraries are chatty on the error output even when all goes well).
  if (result.ExitCode() != 0 && result.ExitCode() != 1)
    std::cerr << DialogFailureLogLine(prompt->program, result.ExitCode(), result.Errors()) << "\n";

  std::string path = result.Output();
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // Only a clean answer that names one absolute path counts; anything else is a cancel.
  if (result.ExitCode() != 0 || path.empty() || path[0] != '/' || path.find('\n') != std::string::npos) {
    finish({});
    return;
  }
  if (prompt->action == EFileAction::Open) {
    // A file that does not exist, such as a mistyped name, counts as a cancel.
    finish(FileExists(path) ? path : std::string());
    return;
  }
  const std::vector<std::string> exts = SplitDialogExtensions(prompt->extension);
  // With several extensions there is no telling which was meant, so the name stays as it is. The
  // existence test comes after this step because it must look at the final name.
  if (exts.size() == 1) path = WithSaveExtension(path, exts[0]);
  if (!FileExists(path)) {
    finish(path);
    return;
  }
  // The callback holds copies of the completion and path, so it does not depend on the prompt,
  // which is freed when Finish returns. NO and CANCEL both give an empty path.
  ShowMessageBox("\"" + path + "\" already exists.\nDo you want to replace it?", "Replace file",
                 EMsgBoxType::YESNOCANCEL, [completion, path](EMsgBoxResult answer) {
                   const std::string chosen = answer == EMsgBoxResult::YES ? path : std::string();
                   if (completion) completion(chosen, chosen.empty() ? std::string() : DialogFolderOf(chosen));
                 });
}
