/*
 * Turns drawing calls into a list of records that can be queried afterwards, with no pixels
 * produced. Drawing methods start from Make, which stamps the record with the current layer and
 * clip, then fill in the fields their operation uses and append it to mCalls. The clip and layer
 * stack are therefore shared state, and whether a method changes them before or after Make decides
 * what its own record shows. Images and layers are just numbers from one counter, with live counts
 * that reveal unbalanced creation and deletion.
 */
#include "platform/graphics/recording_backend.h"

RecordingBackend::Call RecordingBackend::Make(Op op) {
  Call c;
  c.op = op;
  c.layer = mLayerStack.empty() ? 0 : mLayerStack.back();
  c.clip = mClip;
  return c;
}

// Resets the clip and layer stack but keeps mCalls and the live counts, so records of several
// frames pile up until Clear.
void RecordingBackend::BeginFrame(int, int, float scale) {
  ++mFrames;
  mScale = scale;
  mClip = IRECT();
  mLayerStack.clear();
  mCalls.push_back(Make(Op::BeginFrame));
}

void RecordingBackend::EndFrame() { mCalls.push_back(Make(Op::EndFrame)); }

void RecordingBackend::SetClip(const IRECT* r) {
  // Updated before Make, so the record's clip and rect both show the new clip; null becomes the
  // empty rectangle that stands for no clip.
  mClip = r ? *r : IRECT();
  Call c = Make(Op::Clip);
  c.rect = mClip;
  mCalls.push_back(c);
}

void RecordingBackend::FillRect(const IRECT& r, const IColor& col) {
  Call c = Make(Op::FillRect);
  c.rect = r;
  c.color = col;
  mCalls.push_back(c);
}

void RecordingBackend::FillRoundRect(const IRECT& r, float radius, const IColor& col) {
  Call c = Make(Op::FillRoundRect);
  c.rect = r;
  c.radius = radius;
  c.color = col;
  mCalls.push_back(c);
}

void RecordingBackend::StrokeRect(const IRECT& r, const IColor& col, float thickness) {
  Call c = Make(Op::StrokeRect);
  c.rect = r;
  c.color = col;
  c.thickness = thickness;
  mCalls.push_back(c);
}

void RecordingBackend::StrokeRoundRect(const IRECT& r, float radius, const IColor& col, float thickness) {
  Call c = Make(Op::StrokeRoundRect);
  c.rect = r;
  c.radius = radius;
  c.color = col;
  c.thickness = thickness;
  mCalls.push_back(c);
}

void RecordingBackend::Line(float x1, float y1, float x2, float y2, const IColor& col, float thickness) {
  Call c = Make(Op::Line);
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.color = col;
  c.thickness = thickness;
  mCalls.push_back(c);
}

void RecordingBackend::FillCircle(float cx, float cy, float radius, const IColor& col) {
  Call c = Make(Op::FillCircle);
  c.x1 = cx;
  c.y1 = cy;
  c.radius = radius;
  c.color = col;
  mCalls.push_back(c);
}

void RecordingBackend::StrokeCircle(float cx, float cy, float radius, const IColor& col, float thickness) {
  Call c = Make(Op::StrokeCircle);
  c.x1 = cx;
  c.y1 = cy;
  c.radius = radius;
  c.color = col;
  c.thickness = thickness;
  mCalls.push_back(c);
}

void RecordingBackend::FillPath(const std::vector<PathCommand>& path, const IColor& col) {
  Call c = Make(Op::FillPath);
  // Copied, so the record stays valid when the caller reuses its path vector.
  c.path = path;
  c.color = col;
  mCalls.push_back(c);
}

void RecordingBackend::StrokePath(const std::vector<PathCommand>& path, const IColor& col, float thickness,
                                  const IStrokeOptions& options) {
  Call c = Make(Op::StrokePath);
  c.path = path;
  c.color = col;
  c.thickness = thickness;
  c.stroke = options;
  mCalls.push_back(c);
}

void RecordingBackend::Text(const TextRun& run) {
  Call c = Make(Op::Text);
  c.text = run;
  // The box and colour are repeated in the common fields, so text can be examined the same way as
  // shapes.
  c.rect = run.box;
  c.color = run.color;
  mCalls.push_back(c);
}

bool RecordingBackend::AddFont(const std::string&, const FontFace&) { return true; }

int RecordingBackend::CreateImage(const unsigned char*, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  ++mLiveImages;
  // Images and layers draw on the same counter, so their handles never coincide: an image may get
  // 1, a layer 2, the next image 3. Zero is left to mean refused.
  return mNextHandle++;
}

void RecordingBackend::DeleteImage(int image) {
  // Any non-zero handle lowers the count, so the count is right only if each handle is deleted
  // once.
  if (image != 0) --mLiveImages;
}

void RecordingBackend::DrawImage(int image, const IRECT& dest, float alpha) {
  Call c = Make(Op::Image);
  c.handle = image;
  c.rect = dest;
  c.alpha = alpha;
  mCalls.push_back(c);
}

int RecordingBackend::CreateLayer(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return 0;
  ++mLiveLayers;
  return mNextHandle++;
}

void RecordingBackend::DeleteLayer(int layer) {
  if (layer != 0) --mLiveLayers;
}

void RecordingBackend::BeginLayer(int layer, const IRECT& area, float) {
  Call c = Make(Op::BeginLayer);
  c.handle = layer;
  c.rect = area;
  mCalls.push_back(c);
  // Pushed after recording: beginning layer 5 from the main target gives a record with handle 5
  // and layer 0, and the calls that follow carry layer 5. The new layer starts without a clip.
  mLayerStack.push_back(layer);
  mClip = IRECT();
}

void RecordingBackend::EndLayer() {
  // Popped before recording, so the EndLayer record names the layer returned to. An unmatched call
  // is tolerated and recorded with layer 0.
  if (!mLayerStack.empty()) mLayerStack.pop_back();
  mCalls.push_back(Make(Op::EndLayer));
}

void RecordingBackend::DrawLayer(int layer, const IRECT& dest, float alpha) {
  Call c = Make(Op::DrawLayer);
  c.handle = layer;
  c.rect = dest;
  c.alpha = alpha;
  mCalls.push_back(c);
}

// Returns copies, which stay usable after Clear or further drawing.
std::vector<RecordingBackend::Call> RecordingBackend::CallsOf(Op op) const {
  std::vector<Call> out;
  for (const Call& c : mCalls)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<RecordingBackend::Call> RecordingBackend::TextCalls(const std::string& s) const {
  std::vector<Call> out;
  for (const Call& c : mCalls)
    if (c.op == Op::Text && c.text.text == s) out.push_back(c);
  return out;
}
