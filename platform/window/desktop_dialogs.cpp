#include "platform/window/desktop_dialogs.h"

#include <sys/stat.h>

#include <sstream>

#include "platform/graphics/igraphics.h"
#include "platform/window/child_process.h"

namespace {

std::vector<std::string> SplitExtensions(const std::string& extensions) {
  std::vector<std::string> out;
  std::istringstream in(extensions);
  std::string ext;
  while (in >> ext) {
    while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (!ext.empty()) out.push_back(ext);
  }
  return out;
}

std::string Patterns(const std::vector<std::string>& exts) {
  std::string p;
  for (const std::string& e : exts) p += (p.empty() ? "*." : " *.") + e;
  return p;
}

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
                                                         const std::string& extensions) {
  const std::vector<std::string> exts = SplitExtensions(extensions);
  std::string start = folder;
  if (!start.empty() && start.back() != '/') start += '/';
  if (!fileName.empty()) start = (fileName[0] == '/') ? fileName : start + fileName;
  std::vector<std::string> argv{program};
  if (BaseName(program) == "kdialog") {
    argv.push_back(action == EFileAction::Save ? "--getsavefilename" : "--getopenfilename");
    argv.push_back(start.empty() ? std::string(".") : start);
    if (!exts.empty()) argv.push_back(Patterns(exts));
    argv.push_back("--title");
    argv.push_back(action == EFileAction::Save ? "Save file" : "Open file");
  } else {
    argv.push_back("--file-selection");
    argv.push_back(std::string("--title=") + (action == EFileAction::Save ? "Save file" : "Open file"));
    if (action == EFileAction::Save) argv.push_back("--save");
    if (!start.empty()) argv.push_back("--filename=" + start);
    if (!exts.empty()) argv.push_back("--file-filter=" + Patterns(exts));
  }
  return argv;
}

void DesktopDialogs::PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                                   const std::string& extension, FileDialogCompletion completion) {
  auto finish = [&](const std::string& path) {
    if (completion) completion(path, path.empty() ? std::string() : DialogFolderOf(path));
  };
  std::string program = FindProgramOnPath("zenity");
  if (program.empty()) program = FindProgramOnPath("kdialog");
  if (program.empty()) {
    ShowMessageBox(kNoFileDialogMessage, "Tubrix", EMsgBoxType::OK, nullptr);
    finish({});
    return;
  }
  mGraphics.BeginBusyModal();
  const ProgramResult result =
      RunProgram(DialogArguments(program, fileName, folder, action, extension), [&] { return mGraphics.StepModal(); });
  mGraphics.EndBusyModal();

  std::string path = result.output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // Only a clean answer that names one absolute path counts; anything else is a cancel.
  if (result.exitCode != 0 || path.empty() || path[0] != '/' || path.find('\n') != std::string::npos) {
    finish({});
    return;
  }
  if (action == EFileAction::Open) {
    finish(FileExists(path) ? path : std::string());
    return;
  }
  const std::vector<std::string> exts = SplitExtensions(extension);
  if (exts.size() == 1) path = WithSaveExtension(path, exts[0]);
  if (FileExists(path)) {
    const EMsgBoxResult answer = ShowMessageBox("\"" + path + "\" already exists.\nDo you want to replace it?",
                                                "Replace file", EMsgBoxType::YESNOCANCEL, nullptr);
    if (answer != EMsgBoxResult::YES) {
      finish({});
      return;
    }
  }
  finish(path);
}
