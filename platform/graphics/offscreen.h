#pragma once
// Drawing with no window on screen: an off-screen OpenGL context (EGL surfaceless on Linux, WGL on a
// hidden window on Windows) renders a drawing context into a framebuffer object, and the picture comes
// back as RGBA bytes or a PNG file.

#include <memory>
#include <string>
#include <vector>

class IGraphics;
class NanoVGBackend;

class OffscreenContext {
 public:
  // Null, with the reason in error, when no off-screen OpenGL context can be made.
  static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  bool MakeCurrent();
  NanoVGBackend& Backend() { return *mBackend; }

  // Paints g at its window size (attaching this context's renderer to it for the paint) and reads the
  // picture: straight-alpha RGBA, rows top to bottom.
  bool Render(IGraphics& g, std::vector<unsigned char>& rgba, int& width, int& height);

 private:
  OffscreenContext() = default;
  bool EnsureTarget(int width, int height);
  void ReleaseTarget();
  // The system's side: makes the context (false with a reason) and takes it down again.
  bool OpenNative(std::string* error);
  void CloseNative();

  // EGL: display and context. WGL: hidden window, its device context, and the GL context.
  void* mDisplay = nullptr;
  void* mSurface = nullptr;
  void* mContext = nullptr;
  std::unique_ptr<NanoVGBackend> mBackend;
  unsigned mFramebuffer = 0;
  unsigned mColour = 0;
  unsigned mDepthStencil = 0;
  int mWidth = 0;
  int mHeight = 0;
};

// Reads the framebuffer bound for reading on the current context (width x height from its lower left):
// straight-alpha RGBA, rows top to bottom.
void ReadFramebufferRgba(int width, int height, std::vector<unsigned char>& rgba);

// Renders g off-screen into a PNG file; false with a reason in error.
bool RenderToPng(IGraphics& g, const std::string& path, std::string* error = nullptr);
