/*
 * Draws an IGraphics without a window and delivers the picture as RGBA bytes or a PNG file.
 * OffscreenContext owns a native GL context, a NanoVG backend and a framebuffer that is kept
 * between renders of equal size. Render lends its backend to the IGraphics for one Draw, reads the
 * pixels back and then restores the earlier backend. RenderToPng runs the whole chain once with a
 * context of its own.
 */
#include "platform/graphics/offscreen.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/gl_api.h"

#include "platform/graphics/igraphics.h"
#include "platform/graphics/nanovg_backend.h"
#include "platform/graphics/png_file.h"

namespace {

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

}  // namespace

// The order matters: the backend can only be built once the context is current. OpenNative
// receives error itself, so no text is set for its failure.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error) {
  std::unique_ptr<OffscreenContext> result(new OffscreenContext());
  if (!result->OpenNative(error)) return nullptr;
  if (!result->MakeCurrent()) {
    SetError(error, "the off-screen OpenGL context could not be made current");
    return nullptr;
  }
  result->mBackend = NanoVGBackend::Create();
  if (!result->mBackend) {
    SetError(error, "the off-screen OpenGL context cannot run the renderer");
    return nullptr;
  }
  return result;
}

OffscreenContext::~OffscreenContext() {
  if (mContext && MakeCurrent()) {
    // GL objects must go while the context still exists, so the backend is destroyed here rather
    // than with the members, which would be after CloseNative.
    mBackend.reset();
    ReleaseTarget();
  }
  CloseNative();
}

void OffscreenContext::ReleaseTarget() {
  if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
  if (mColour) glDeleteRenderbuffers(1, &mColour);
  if (mDepthStencil) glDeleteRenderbuffers(1, &mDepthStencil);
  // Zeroed ids make a repeated call harmless and force EnsureTarget to build anew.
  mFramebuffer = mColour = mDepthStencil = 0;
  mWidth = mHeight = 0;
}

// Keeps the framebuffer while the size is unchanged: a second 800 by 600 render reuses it, 1024 by
// 768 replaces it.
bool OffscreenContext::EnsureTarget(int width, int height) {
  if (mFramebuffer && width == mWidth && height == mHeight) return true;
  ReleaseTarget();
  glGenRenderbuffers(1, &mColour);
  glBindRenderbuffer(GL_RENDERBUFFER, mColour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &mDepthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, mDepthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &mFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    ReleaseTarget();
    return false;
  }
  mWidth = width;
  mHeight = height;
  return true;
}

bool OffscreenContext::Render(IGraphics& g, std::vector<unsigned char>& rgba, int& width, int& height) {
  width = g.WindowWidth();
  height = g.WindowHeight();
  // MakeCurrent comes before EnsureTarget, which issues GL calls. Width and height are already
  // written even when this fails.
  if (width <= 0 || height <= 0 || !MakeCurrent() || !EnsureTarget(width, height)) return false;
  mBackend->SetMainFramebuffer(mFramebuffer);
  DrawBackend* previous = g.HasAttachedBackend() ? &g.GetBackend() : nullptr;
  g.AttachBackend(mBackend.get());
  g.Draw();
  glFinish();
  // Drawing may have left another framebuffer bound, and the read uses the bound one.
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  ReadFramebufferRgba(width, height, rgba);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Null is passed when nothing was attached before, so g does not keep a pointer to this
  // context's backend.
  if (previous != mBackend.get()) g.AttachBackend(previous);
  return true;
}

void ReadFramebufferRgba(int width, int height, std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  // Rows must be packed without padding to fit raw: an alignment of 8 would stretch a 3-pixel row
  // from 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL returns the bottom row first, with colours premultiplied by alpha.
  rgba.resize(raw.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4u;
  for (int y = 0; y < height; ++y) {
    // Flips the rows: with a height of 3, output row 0 comes from GL row 2.
    const unsigned char* src = raw.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    unsigned char* dst = rgba.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t i = 0; i < stride; i += 4) {
      const unsigned a = src[i + 3];
      for (int k = 0; k < 3; ++k) {
        const unsigned v = src[i + static_cast<std::size_t>(k)];
        // Divides the alpha back out, rounding to nearest: v = 64 with a = 128 gives (16320 + 64)
        // / 128 = 128. Alpha 0 is left out to avoid dividing by zero, 255 needs no change, and the
        // cap handles a colour larger than its alpha.
        dst[i + static_cast<std::size_t>(k)] =
            static_cast<unsigned char>((a == 0 || a == 255) ? v : std::min(255u, (v * 255u + a / 2u) / a));
      }
      dst[i + 3] = static_cast<unsigned char>(a);
    }
  }
}

// The context lives for this call only and is released on each return path.
bool RenderToPng(IGraphics& g, const std::string& path, std::string* error) {
  std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
  if (!context) return false;
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  if (!context->Render(g, rgba, w, h)) {
    SetError(error, "the off-screen picture could not be drawn");
    return false;
  }
  if (!WritePngFile(path, w, h, rgba.data())) {
    SetError(error, "the picture could not be written to the file");
    return false;
  }
  return true;
}
