#pragma once
// The renderer for screens and off-screen pictures: NanoVG on an OpenGL 2 context, layers on framebuffer
// objects. Every call needs the backend's GL context current on the calling thread.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/draw_backend.h"

struct NVGcontext;

class NanoVGBackend final : public DrawBackend {
 public:
  // Null when the current context cannot run the renderer (no GL 2 shaders, no framebuffer objects).
  static std::unique_ptr<NanoVGBackend> Create();
  ~NanoVGBackend() override;

  // The framebuffer a frame draws into (0 is the window's own).
  void SetMainFramebuffer(unsigned framebuffer) { mMainFramebuffer = framebuffer; }

  void BeginFrame(int pixelWidth, int pixelHeight, float scale) override;
  void EndFrame() override;
  void SetClip(const IRECT* r) override;
  void FillRect(const IRECT& r, const IColor& c) override;
  void FillRoundRect(const IRECT& r, float radius, const IColor& c) override;
  void StrokeRect(const IRECT& r, const IColor& c, float thickness) override;
  void StrokeRoundRect(const IRECT& r, float radius, const IColor& c, float thickness) override;
  void Line(float x1, float y1, float x2, float y2, const IColor& c, float thickness) override;
  void FillCircle(float cx, float cy, float radius, const IColor& c) override;
  void StrokeCircle(float cx, float cy, float radius, const IColor& c, float thickness) override;
  void FillPath(const std::vector<PathCommand>& path, const IColor& c) override;
  void StrokePath(const std::vector<PathCommand>& path, const IColor& c, float thickness,
                  const IStrokeOptions& options) override;
  void Text(const TextRun& run) override;
  bool AddFont(const std::string& name, const FontFace& face) override;
  int CreateImage(const unsigned char* rgba, int width, int height) override;
  void DeleteImage(int image) override;
  void DrawImage(int image, const IRECT& dest, float alpha) override;
  int CreateLayer(int pixelWidth, int pixelHeight) override;
  void DeleteLayer(int layer) override;
  void BeginLayer(int layer, const IRECT& area, float scale) override;
  void EndLayer() override;
  void DrawLayer(int layer, const IRECT& dest, float alpha) override;

 private:
  explicit NanoVGBackend(NVGcontext* vg) : mVG(vg) {}
  int FontFor(const FontFace* face);
  // Hands NanoVG the face's fallbacks the first time a text needs one of them: Latin text, the editor's
  // own, never makes the renderer load the large fallback faces.
  void AttachFallbacksFor(const FontFace& face, int font, const std::string& text);
  void StartTarget(unsigned framebuffer, int pixelWidth, int pixelHeight, float scale, const IRECT& area, bool clear);
  void AddPath(const std::vector<PathCommand>& path);

  struct Layer {
    unsigned framebuffer = 0;
    unsigned texture = 0;
    unsigned depthStencil = 0;
    int image = 0;
    int width = 0;
    int height = 0;
  };
  struct Target {
    unsigned framebuffer;
    int width;
    int height;
    float scale;
    IRECT area;
  };

  NVGcontext* mVG;
  unsigned mMainFramebuffer = 0;
  std::map<const FontFace*, int> mFonts;
  std::set<int> mFontsWithFallbacks;
  std::map<int, Layer> mLayers;
  int mNextLayer = 1;
  std::vector<Target> mTargets;
  bool mInFrame = false;
};
