#pragma once
// What IGraphics needs from a renderer. Coordinates are UI units; the backend maps them to pixels with the
// scale given at BeginFrame. Two renderers exist: NanoVG on OpenGL (window and off-screen) and a recorder
// that keeps every call for tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/icolor.h"
#include "platform/graphics/irect.h"

class FontFace;

struct PathCommand {
  enum Kind { MoveTo, LineTo, Close } kind = MoveTo;
  float x = 0.f;
  float y = 0.f;
};

// One laid-out line of text: IGraphics has measured and placed it already.
struct TextRun {
  std::string text;
  std::string font;       // registered font name
  const FontFace* face = nullptr;
  float emSize = 0.f;     // UI units (the style's size divided by the face's height per em)
  IColor color;
  float x = 0.f;          // left end of the baseline before rotation
  float y = 0.f;
  float angle = 0.f;      // degrees, clockwise, about (cx, cy)
  float cx = 0.f;
  float cy = 0.f;
  IRECT box;              // the unrotated text box (advance width by ascender-to-descender height)
  IRECT bounds;           // the rectangle the caller placed the text in
};

class DrawBackend {
 public:
  virtual ~DrawBackend() = default;

  // Starts a frame on the backend's main target: pixel size and UI-to-pixel scale. Clears to transparent.
  virtual void BeginFrame(int pixelWidth, int pixelHeight, float scale) = 0;
  virtual void EndFrame() = 0;

  // Limits drawing to r; null removes the limit.
  virtual void SetClip(const IRECT* r) = 0;

  virtual void FillRect(const IRECT& r, const IColor& c) = 0;
  virtual void FillRoundRect(const IRECT& r, float radius, const IColor& c) = 0;
  virtual void StrokeRect(const IRECT& r, const IColor& c, float thickness) = 0;
  virtual void StrokeRoundRect(const IRECT& r, float radius, const IColor& c, float thickness) = 0;
  virtual void Line(float x1, float y1, float x2, float y2, const IColor& c, float thickness) = 0;
  virtual void FillCircle(float cx, float cy, float radius, const IColor& c) = 0;
  virtual void StrokeCircle(float cx, float cy, float radius, const IColor& c, float thickness) = 0;
  virtual void FillPath(const std::vector<PathCommand>& path, const IColor& c) = 0;
  virtual void StrokePath(const std::vector<PathCommand>& path, const IColor& c, float thickness,
                          const IStrokeOptions& options) = 0;
  virtual void Text(const TextRun& run) = 0;

  // Fonts: the face's bytes outlive the backend (embedded resources).
  virtual bool AddFont(const std::string& name, const FontFace& face) = 0;

  // Images from straight-alpha RGBA bytes; 0 is "no image".
  virtual int CreateImage(const unsigned char* rgba, int width, int height) = 0;
  virtual void DeleteImage(int image) = 0;
  virtual void DrawImage(int image, const IRECT& dest, float alpha) = 0;

  // Layers: off-screen targets of a pixel size. While a layer is begun, drawing goes into it with the UI
  // rectangle `area` mapped onto the whole target. Layers may not nest deeper than the caller begins them.
  virtual int CreateLayer(int pixelWidth, int pixelHeight) = 0;
  virtual void DeleteLayer(int layer) = 0;
  virtual void BeginLayer(int layer, const IRECT& area, float scale) = 0;
  virtual void EndLayer() = 0;
  virtual void DrawLayer(int layer, const IRECT& dest, float alpha) = 0;

  // Shared by everything that holds a backend handle, so handles outliving their backend release nothing.
  std::weak_ptr<void> Lifetime() const { return mLifetime; }

 private:
  std::shared_ptr<void> mLifetime = std::make_shared<int>(0);
};
