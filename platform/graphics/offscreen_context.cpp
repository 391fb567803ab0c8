// The off-screen context on Linux: Mesa's surfaceless EGL platform, so no X server is needed.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/graphics/offscreen.h"

namespace {

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

}  // namespace

// The members are filled only after the last step succeeds, so a failure anywhere leaves both null
// and CloseNative then returns at once.
bool OffscreenContext::OpenNative(std::string* error) {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    SetError(error, "no EGL surfaceless display (Mesa's EGL is needed)");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    SetError(error, "EGL could not be initialised");
    return false;
  }
  // The bound API is per-thread state that starts as OpenGL ES, so without this call
  // eglCreateContext would make an ES context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    SetError(error, "EGL offers no desktop OpenGL");
    return false;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                  EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // A missing config is not fatal: the context is then requested without one, which works where
  // EGL supports config-less contexts. No EGL surface is ever made from the config.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    SetError(error, "no OpenGL context could be made off-screen");
    return false;
  }
  mDisplay = display;
  mContext = context;
  return true;
}

void OffscreenContext::CloseNative() {
  if (!mDisplay) return;
  // Unbound first, because EGL only marks a context that is still current for deletion and frees
  // it later.
  eglMakeCurrent(static_cast<EGLDisplay>(mDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (mContext) eglDestroyContext(static_cast<EGLDisplay>(mDisplay), static_cast<EGLContext>(mContext));
  mContext = nullptr;
  // The display stays initialised: other contexts of the process may share it.
}

// Binds the context with no surface, so there is no default framebuffer and drawing needs a
// framebuffer object.
bool OffscreenContext::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(mDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(mContext)) == EGL_TRUE;
}
