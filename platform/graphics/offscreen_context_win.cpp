// The off-screen context on Windows: WGL needs a window's device context to make a context on, so a
// hidden window of our own class carries it; everything is drawn into the framebuffer object.
#include "platform/graphics/gl_api.h"
#include "platform/graphics/offscreen.h"

namespace {

constexpr wchar_t kClassName[] = L"TubrixOffscreenGL";

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  // The class belongs to the module this code is in (the plug-in's DLL or the program).
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ThisModule), &module)) {
    module = GetModuleHandleW(nullptr);
  }
  return module;
}

bool RegisterClassOnce(HMODULE module) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(module, kClassName, &wc)) return true;
  wc.cbSize = sizeof(wc);
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = module;
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

bool OffscreenContext::OpenNative(std::string* error) {
  HMODULE module = ThisModule();
  if (!RegisterClassOnce(module)) {
    SetError(error, "the off-screen window class could not be registered");
    return false;
  }
  HWND window = CreateWindowExW(0, kClassName, L"Tubrix", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, module, nullptr);
  if (!window) {
    SetError(error, "no hidden window for the off-screen OpenGL context");
    return false;
  }
  mDisplay = window;
  HDC dc = GetDC(window);
  mSurface = dc;
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.cStencilBits = 8;
  pfd.cDepthBits = 24;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = dc ? ChoosePixelFormat(dc, &pfd) : 0;
  if (format == 0 || !SetPixelFormat(dc, format, &pfd)) {
    SetError(error, "no OpenGL pixel format for the off-screen context");
    return false;
  }
  HGLRC context = wglCreateContext(dc);
  if (!context) {
    SetError(error, "no OpenGL context could be made off-screen");
    return false;
  }
  mContext = context;
  return true;
}

void OffscreenContext::CloseNative() {
  if (mContext) {
    if (wglGetCurrentContext() == static_cast<HGLRC>(mContext)) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(mContext));
    mContext = nullptr;
  }
  if (mDisplay) {
    if (mSurface) ReleaseDC(static_cast<HWND>(mDisplay), static_cast<HDC>(mSurface));
    DestroyWindow(static_cast<HWND>(mDisplay));
    mSurface = nullptr;
    mDisplay = nullptr;
    // A plug-in's DLL must not leave its class behind when it is unloaded; while another context's window
    // still uses the class, this fails and the last one takes it.
    UnregisterClassW(kClassName, ThisModule());
  }
}

bool OffscreenContext::MakeCurrent() {
  return mContext && wglMakeCurrent(static_cast<HDC>(mSurface), static_cast<HGLRC>(mContext)) == TRUE;
}
