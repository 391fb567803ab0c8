// File prompts on Windows: the common item dialog (IFileOpenDialog / IFileSaveDialog), owned by the
// editor's top-level window, so it is modal to it and centred on it. Its own modal loop dispatches the
// thread's messages: the host's windows keep painting and our window's timer keeps the idle tick going.
#include <windows.h>
#include <shobjidl.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/system/windows_text.h"
#include "platform/window/desktop_dialogs.h"
#include "platform/window/dialog_extensions.h"
#include "platform/window/editor_window_world.h"

namespace {

bool FileExists(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring WindowsSeparators(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The rest of the program joins and splits paths at '/', which Windows' file functions accept too.
std::string ForwardSeparators(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// COM for this thread, for as long as the prompt runs; a host that already chose a model keeps it.
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

// The path the user chose, or "" when cancelled or when the dialog could not be shown.
std::string RunDialog(HWND owner, const std::string& fileName, const std::string& folder, EFileAction action,
                      const std::vector<std::string>& exts) {
  ComScope com;
  ComPtr<IFileDialog> dialog;
  const CLSID clsid = action == EFileAction::Save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&dialog))) ||
      !dialog) {
    return {};
  }
  std::wstring patterns;
  for (const std::string& e : exts) patterns += (patterns.empty() ? L"*." : L";*.") + WideFromUtf8(e);
  const std::wstring label = (exts.size() == 1 && exts[0] == "tbx" ? L"Tubrix designs (" : L"Files (") + patterns + L")";
  if (!patterns.empty()) {
    const COMDLG_FILTERSPEC spec[] = {{label.c_str(), patterns.c_str()}};
    dialog->SetFileTypes(1, spec);
    dialog->SetFileTypeIndex(1);
    dialog->SetDefaultExtension(WideFromUtf8(exts[0]).c_str());
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
  options |= action == EFileAction::Open ? FOS_FILEMUSTEXIST : FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  dialog->SetTitle(action == EFileAction::Save ? L"Save file" : L"Open file");
  if (!folder.empty()) {
    ComPtr<IShellItem> start;
    if (SUCCEEDED(SHCreateItemFromParsingName(WindowsSeparators(WideFromUtf8(folder)).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start))) &&
        start) {
      dialog->SetFolder(start.p);
    }
  }
  if (!fileName.empty()) {
    std::string leaf = ForwardSeparators(fileName);
    const std::size_t slash = leaf.find_last_of('/');
    if (slash != std::string::npos) leaf = leaf.substr(slash + 1);
    dialog->SetFileName(WideFromUtf8(leaf).c_str());
  }
  ++editor_window_detail::gSystemModals;
  const HRESULT shown = dialog->Show(owner);
  --editor_window_detail::gSystemModals;
  if (FAILED(shown)) return {};  // includes the user's cancel
  ComPtr<IShellItem> result;
  if (FAILED(dialog->GetResult(&result)) || !result) return {};
  PWSTR path = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
  std::string utf8 = (path != nullptr ? Utf8FromWide(path) : std::string());
  CoTaskMemFree(path);
  return ForwardSeparators(utf8);
}

}  // namespace

// The common item dialog runs its own modal loop, which keeps the host's windows painting, so no prompt
// is ever left running between events here.
struct DesktopDialogs::Prompt {};

DesktopDialogs::DesktopDialogs(IGraphics& graphics, std::uintptr_t window) : InWindowDialogs(graphics), mWindow(window) {}

DesktopDialogs::~DesktopDialogs() = default;

void DesktopDialogs::Poll() {}

void DesktopDialogs::PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                                   const std::string& extension, FileDialogCompletion completion) {
  auto finish = [&](const std::string& path) {
    if (completion) completion(path, path.empty() ? std::string() : DialogFolderOf(path));
  };
  const std::vector<std::string> exts = SplitDialogExtensions(extension);
  HWND owner = mWindow ? GetAncestor(reinterpret_cast<HWND>(mWindow), GA_ROOT) : nullptr;
  mGraphics.BeginBusyModal();
  std::string path = RunDialog(owner, fileName, folder, action, exts);
  mGraphics.EndBusyModal();
  if (path.empty()) {
    finish({});
    return;
  }
  if (action == EFileAction::Open) {
    finish(FileExists(path) ? path : std::string());
    return;
  }
  // The dialog adds the default extension only to names without one and asks about the name it returns;
  // a name we extend further is asked about here.
  if (exts.size() == 1) {
    const std::string extended = WithSaveExtension(path, exts[0]);
    if (extended != path && FileExists(extended)) {
      const EMsgBoxResult answer = ShowMessageBox("\"" + extended + "\" already exists.\nDo you want to replace it?",
                                                  "Replace file", EMsgBoxType::YESNOCANCEL, nullptr);
      if (answer != EMsgBoxResult::YES) {
        finish({});
        return;
      }
    }
    path = extended;
  }
  finish(path);
}
