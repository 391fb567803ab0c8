#pragma once
// A renderer that draws nothing and keeps every call: what was drawn, where, in which colour, into which
// layer. Measuring still uses the real fonts, so layouts match the screen.

#include <string>
#include <vector>

#include "platform/graphics/draw_backend.h"

class RecordingBackend final : public DrawBackend {
 public:
  enum class Op {
    BeginFrame, EndFrame, Clip, FillRect, FillRoundRect, StrokeRect, StrokeRoundRect, Line, FillCircle,
    StrokeCircle, FillPath, StrokePath, Text, Image, BeginLayer, EndLayer, DrawLayer
  };

  struct Call {
    Op op;
    IRECT rect;            // the shape's rectangle, the clip (empty: none), the image or layer destination
    IColor color;
    float thickness = 0.f;
    float radius = 0.f;
    float x1 = 0.f, y1 = 0.f, x2 = 0.f, y2 = 0.f;  // line ends, circle centre in x1/y1
    std::vector<PathCommand> path;
    IStrokeOptions stroke;
    TextRun text;
    int handle = 0;        // image or layer
    int layer = 0;         // the layer being drawn into, 0 for the main target
    IRECT clip;            // the clip in force
    float alpha = 1.f;
  };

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

  const std::vector<Call>& Calls() const { return mCalls; }
  void Clear() { mCalls.clear(); }
  // Calls of one kind, in order.
  std::vector<Call> CallsOf(Op op) const;
  // The text calls whose text equals s.
  std::vector<Call> TextCalls(const std::string& s) const;
  int LiveLayers() const { return mLiveLayers; }
  int LiveImages() const { return mLiveImages; }
  int FramesBegun() const { return mFrames; }
  float FrameScale() const { return mScale; }

 private:
  Call Make(Op op);

  std::vector<Call> mCalls;
  std::vector<int> mLayerStack;
  IRECT mClip;
  int mNextHandle = 1;
  int mLiveLayers = 0;
  int mLiveImages = 0;
  int mFrames = 0;
  float mScale = 1.f;
};
