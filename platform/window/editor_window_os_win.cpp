// The editor window's Windows side. An embedded window lives on the host's UI thread and is driven by
// the host's message loop through its own window messages: a 20 ms timer of its own paints and ticks
// idle (Windows hosts lend no run loop). The program's top-level window has the same timer, for the
// time a system dialog's loop holds up our own. Our own nested loops (menus, boxes, dialogs, the program's
// loop) dispatch every message of the thread, so the host's windows keep painting meanwhile.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/system/embedded_resources.h"
#include "platform/system/windows_text.h"
#include "platform/window/editor_window.h"
#include "platform/window/editor_window_world.h"

using namespace editor_window_detail;

namespace {

// The program's icon as a Windows icon from the embedded PNG (32-bit with alpha).
HICON MakeIcon(int size) {
  const EmbeddedResource res = FindEmbeddedResource(kIconResource);
  DecodedImage image;
  if (!res || !DecodePng(res.data, res.size, image) || image.width <= 0 || image.height <= 0) return nullptr;
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = size;
  bi.bV5Height = -size;  // top-down rows
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour || !bits) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  // Nearest-pixel scaling to the size the system asks for; premultiplied BGRA.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = x * image.width / size;
      const int sy = y * image.height / size;
      const unsigned char* p = image.rgba.data() + (static_cast<std::size_t>(sy) * image.width + sx) * 4;
      unsigned char* q = out + (static_cast<std::size_t>(y) * size + x) * 4;
      const unsigned a = p[3];
      q[0] = static_cast<unsigned char>(p[2] * a / 255);
      q[1] = static_cast<unsigned char>(p[1] * a / 255);
      q[2] = static_cast<unsigned char>(p[0] * a / 255);
      q[3] = static_cast<unsigned char>(a);
    }
  }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

constexpr wchar_t kPrintProp[] = L"TubrixEditorWindow";
constexpr wchar_t kProcProp[] = L"TubrixPuglProc";
constexpr wchar_t kSurrogateProp[] = L"TubrixHighSurrogate";

// A picture of the window for whoever asks (PrintWindow, WM_PRINTCLIENT): its pixels are in its own GL
// buffer, which GDI cannot see.
void PrintInto(HDC dc, const std::vector<unsigned char>& rgba, int width, int height) {
  std::vector<unsigned char> bgra(rgba.size());
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    bgra[i] = rgba[i + 2];
    bgra[i + 1] = rgba[i + 1];
    bgra[i + 2] = rgba[i];
    bgra[i + 3] = rgba[i + 3];
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), bgra.data(), &bi, DIB_RGB_COLORS);
}

}  // namespace

struct EditorWindowSystem {
  static void TypedUnit(EditorWindow& window, HWND hwnd, wchar_t unit, LPARAM lParam) {
    wchar_t pair[2] = {unit, 0};
    int units = 1;
    if (unit >= 0xD800 && unit < 0xDC00) {
      SetPropW(hwnd, kSurrogateProp, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(unit)));
      return;  // the low half follows in the next WM_CHAR
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      const auto high = static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(RemovePropW(hwnd, kSurrogateProp)));
      if (high == 0) return;
      pair[0] = high;
      pair[1] = unit;
      units = 2;
    } else {
      RemovePropW(hwnd, kSurrogateProp);
    }
    PuglEvent event{};
    event.text.type = PUGL_TEXT;
    event.text.time = GetMessageTime() / 1e3;
    event.text.keycode = static_cast<std::uint32_t>((lParam >> 16) & 0xFF);
    event.text.character = units == 2 ? 0x10000u + ((static_cast<std::uint32_t>(pair[0]) - 0xD800u) << 10) +
                                            (static_cast<std::uint32_t>(pair[1]) - 0xDC00u)
                                      : static_cast<std::uint32_t>(unit);
    WideCharToMultiByte(CP_UTF8, 0, pair, units, event.text.string, sizeof(event.text.string) - 1, nullptr, nullptr);
    EditorWindow::OnEventThunk(window.mView, &event);
  }

  // In front of pugl's window procedure, as a Unicode procedure: pugl's window class is an ANSI one, so
  // its own WM_CHAR would arrive in the ANSI code page and lose every character outside it. Typed
  // characters are taken here as UTF-16 (surrogate pairs joined) and handed on as text events; the print
  // messages get the window's picture.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kProcProp));
    auto* self = static_cast<EditorWindow*>(GetPropW(hwnd, kPrintProp));
    if (self && (msg == WM_PRINTCLIENT || msg == WM_PRINT)) {
      std::vector<unsigned char> rgba;
      int width = 0, height = 0;
      try {
        if (self->ReadPixels(rgba, width, height)) PrintInto(reinterpret_cast<HDC>(wParam), rgba, width, height);
      } catch (...) {
      }
      return 0;
    }
    if (self && msg == WM_CHAR) {
      TypedUnit(*self, hwnd, static_cast<wchar_t>(wParam & 0xFFFFu), lParam);
      return 0;
    }
    return original ? CallWindowProcW(original, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

void editor_window_detail::WorldFreed() {
  // pugl unregisters its window class for the program's module, but registered it for the module its
  // code is in: in a plug-in's DLL the class would outlive the DLL, with a window procedure that is gone.
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&editor_window_detail::WorldFreed), &module)) {
    UnregisterClassA(kWindowClassName, module);
  }
}

int EditorWindow::ConnectionFd() const { return -1; }

void EditorWindow::OsShown() {
  if (mOptions.parentWindow == 0) SetIcon();
  puglStartTimer(mView, kFrameTimerId, kFrameTimerPeriod);
  HWND hwnd = reinterpret_cast<HWND>(puglGetNativeView(mView));
  SetPropW(hwnd, kPrintProp, this);
  SetPropW(hwnd, kProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorWindowSystem::Proc));
}

void EditorWindow::OsClosing() {
  if (!mView) return;
  puglStopTimer(mView, kFrameTimerId);
  HWND hwnd = reinterpret_cast<HWND>(puglGetNativeView(mView));
  if (HANDLE original = GetPropW(hwnd, kProcProp)) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  RemovePropW(hwnd, kProcProp);
  RemovePropW(hwnd, kPrintProp);
  RemovePropW(hwnd, kSurrogateProp);
  if (mView && mOptions.parentWindow == 0) {
    HWND hwnd = reinterpret_cast<HWND>(puglGetNativeView(mView));
    for (WPARAM which : {static_cast<WPARAM>(ICON_BIG), static_cast<WPARAM>(ICON_SMALL)}) {
      if (HICON old = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, which, 0))) DestroyIcon(old);
    }
  }
}

void EditorWindow::OsWait(double seconds) {
  if (seconds > 0.0) {
    // Rounded up: a wait that ends early leaves a remainder too short to sleep, spent polling.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::ceil(seconds * 1000.0)), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  // Every window of the thread, not only ours: a host's windows keep painting while a box of ours is open.
  MSG msg;
  for (int i = 0; i < 256 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The application is ending: end our loops and leave the request for the host's own loop.
      if (mOptions.parentWindow == 0) mCloseRequested = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      if (mGraphics) mGraphics->CancelModals();
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // pugl's own per-frame work (its update events), without waiting again.
  puglUpdate(gWorld, 0.0);
}

bool EditorWindow::OsSetClipboard(const std::string& text) {
  // CF_UNICODETEXT, NUL-terminated, after taking the clipboard over (EmptyClipboard makes us its owner).
  const std::wstring wide = WideFromUtf8(text);
  if (!text.empty() && wide.empty()) return false;  // not valid UTF-8
  HWND hwnd = reinterpret_cast<HWND>(puglGetNativeView(mView));
  if (!OpenClipboard(hwnd)) return false;
  bool ok = false;
  if (EmptyClipboard()) {
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
      if (auto* dst = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::copy(wide.begin(), wide.end(), dst);
        dst[wide.size()] = L'\0';
        GlobalUnlock(memory);
        ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!ok) GlobalFree(memory);  // on success the clipboard owns it
    }
  }
  CloseClipboard();
  return ok;
}


void EditorWindow::OsKeyPosition(const PuglKeyEvent&, double& x, double& y) const {
  // Key messages carry no position: where the pointer is now, in the window's pixels.
  POINT pt{0, 0};
  GetCursorPos(&pt);
  ScreenToClient(reinterpret_cast<HWND>(puglGetNativeView(mView)), &pt);
  x = pt.x;
  y = pt.y;
}

void EditorWindow::ForwardKeyToParent(int vk, std::uint32_t keycode, std::uint32_t) {
  // Keys the editor does not use belong to the host (its shortcuts, transport keys): the window we are
  // embedded in gets the key message it would have had without us.
  if (mOptions.parentWindow == 0 || vk == 0) return;
  HWND parent = reinterpret_cast<HWND>(mOptions.parentWindow);
  const LPARAM lParam = static_cast<LPARAM>(1u | ((keycode & 0xFFu) << 16));
  PostMessageW(parent, WM_KEYDOWN, static_cast<WPARAM>(vk), lParam);
}

bool EditorWindow::OpenURL(const std::string& url) {
  // Only web addresses go to the shell: anything else could start an arbitrary handler.
  if (!IsWebAddress(url)) return false;
  const std::wstring wide = WideFromUtf8(url);
  if (wide.empty()) return false;
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void EditorWindow::SetIcon() {
  if (!mView) return;
  HWND hwnd = reinterpret_cast<HWND>(puglGetNativeView(mView));
  if (HICON big = MakeIcon(GetSystemMetrics(SM_CXICON))) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HICON little = MakeIcon(GetSystemMetrics(SM_CXSMICON))) {
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
  }
}

std::uintptr_t EditorWindow::DialogParentWindow() const {
  // The common item dialog is owned by the top-level window that holds ours (the host's, when embedded).
  if (!mView) return 0;
  HWND own = reinterpret_cast<HWND>(puglGetNativeView(mView));
  return reinterpret_cast<std::uintptr_t>(own ? GetAncestor(own, GA_ROOT) : nullptr);
}
