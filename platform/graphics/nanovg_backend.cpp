/*
 * Draws shapes, text, images and layers through one NanoVG context on OpenGL 2. NanoVG queues its
 * drawing and sends it to GL in nvgEndFrame, so every switch of framebuffer has to end one NanoVG
 * frame and start another through StartTarget. mTargets is the stack behind those switches:
 * BeginFrame puts the main framebuffer at the bottom, BeginLayer pushes a layer, and EndLayer pops
 * it and resumes the target beneath. Fonts are registered on first use and remembered by face
 * address, while layers own their GL objects and are found by id.
 */
#include "platform/graphics/nanovg_backend.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/gl_api.h"

#include "nanovg.h"
#define NANOVG_GL2 1
#include "nanovg_gl.h"  // declarations only; the GL2 back end is compiled in its own unit
#include "platform/graphics/font_face.h"

namespace {


// Components are expected in 0 to 255, since the casts do not clamp.
NVGcolor ToNVG(const IColor& c) {
  return nvgRGBA(static_cast<unsigned char>(c.R), static_cast<unsigned char>(c.G), static_cast<unsigned char>(c.B),
                 static_cast<unsigned char>(c.A));
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

// The version string must begin with its number: "2.1 Mesa" yields 2 and passes, while "OpenGL ES
// 2.0" yields no number and is refused. A null string means that no context is current.
std::unique_ptr<NanoVGBackend> NanoVGBackend::Create() {
  if (!LoadGlEntryPoints()) return nullptr;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return nullptr;
  int major = 0;
  if (std::sscanf(version, "%d", &major) != 1 || major < 2) return nullptr;
  // Stencil strokes paint the overlapping parts of a translucent stroke only once. They need
  // stencil bits in the target, which is why StartTarget clears the stencil and CreateLayer
  // attaches one.
  NVGcontext* vg = nvgCreateGL2(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
  if (!vg) return nullptr;
  return std::unique_ptr<NanoVGBackend>(new NanoVGBackend(vg));
}

// The layer textures were handed to NanoVG with NVG_IMAGE_NODELETE, so nvgDeleteGL2 leaves them
// alone and they are deleted here.
NanoVGBackend::~NanoVGBackend() {
  for (auto& [id, layer] : mLayers) {
    glDeleteFramebuffers(1, &layer.framebuffer);
    glDeleteRenderbuffers(1, &layer.depthStencil);
    glDeleteTextures(1, &layer.texture);
  }
  nvgDeleteGL2(mVG);
}

// Makes a framebuffer current and opens a NanoVG frame measured in logical units, pixels divided
// by scale. The translation puts the area's top-left corner at the target's origin: with area.L =
// 100 and scale 2, a point at x = 130 lands at unit 30, pixel 60. nvgBeginFrame resets the drawing
// state, so a clip set earlier is gone afterwards.
void NanoVGBackend::StartTarget(unsigned framebuffer, int pixelWidth, int pixelHeight, float scale, const IRECT& area,
                                bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, pixelWidth, pixelHeight);
  // EndLayer passes false here, because the target it returns to already holds a part of the
  // picture.
  if (clear) {
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  nvgBeginFrame(mVG, static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale, scale);
  nvgTranslate(mVG, -area.L, -area.T);
}

void NanoVGBackend::BeginFrame(int pixelWidth, int pixelHeight, float scale) {
  mTargets.clear();
  // The main target is recorded with its size and scale so that EndLayer can reopen it after a
  // layer.
  mTargets.push_back({mMainFramebuffer, pixelWidth, pixelHeight, scale, IRECT()});
  StartTarget(mMainFramebuffer, pixelWidth, pixelHeight, scale, IRECT(), true);
  mInFrame = true;
}

// Sends the queued drawing to whichever target is current, so open layers should be ended first.
// Outside a frame it does nothing.
void NanoVGBackend::EndFrame() {
  if (!mInFrame) return;
  nvgEndFrame(mVG);
  mInFrame = false;
  mTargets.clear();
}

// Null removes the clip, and an inverted rectangle becomes an empty one. The clip must be set
// again after BeginLayer or EndLayer, as both start a new NanoVG frame.
void NanoVGBackend::SetClip(const IRECT* r) {
  if (!r) nvgResetScissor(mVG);
  else nvgScissor(mVG, r->L, r->T, std::max(0.f, r->W()), std::max(0.f, r->H()));
}

void NanoVGBackend::FillRect(const IRECT& r, const IColor& c) {
  nvgBeginPath(mVG);
  nvgRect(mVG, r.L, r.T, r.W(), r.H());
  nvgFillColor(mVG, ToNVG(c));
  nvgFill(mVG);
}

void NanoVGBackend::FillRoundRect(const IRECT& r, float radius, const IColor& c) {
  nvgBeginPath(mVG);
  nvgRoundedRect(mVG, r.L, r.T, r.W(), r.H(), radius);
  nvgFillColor(mVG, ToNVG(c));
  nvgFill(mVG);
}

void NanoVGBackend::StrokeRect(const IRECT& r, const IColor& c, float thickness) {
  nvgBeginPath(mVG);
  nvgRect(mVG, r.L, r.T, r.W(), r.H());
  nvgStrokeColor(mVG, ToNVG(c));
  nvgStrokeWidth(mVG, thickness);
  // Join and miter limit persist in the context, so an earlier StrokePath could otherwise leave
  // round or bevelled corners here. The stroke is centred on the edge: a thickness of 2 at L = 10
  // covers 9 to 11.
  nvgLineJoin(mVG, NVG_MITER);
  nvgMiterLimit(mVG, 10.f);
  nvgStroke(mVG);
}

void NanoVGBackend::StrokeRoundRect(const IRECT& r, float radius, const IColor& c, float thickness) {
  nvgBeginPath(mVG);
  nvgRoundedRect(mVG, r.L, r.T, r.W(), r.H(), radius);
  nvgStrokeColor(mVG, ToNVG(c));
  nvgStrokeWidth(mVG, thickness);
  nvgStroke(mVG);
}

void NanoVGBackend::Line(float x1, float y1, float x2, float y2, const IColor& c, float thickness) {
  nvgBeginPath(mVG);
  nvgMoveTo(mVG, x1, y1);
  nvgLineTo(mVG, x2, y2);
  nvgStrokeColor(mVG, ToNVG(c));
  nvgStrokeWidth(mVG, thickness);
  // Resets a cap that StrokePath may have left, so the line stops exactly at its end points.
  nvgLineCap(mVG, NVG_BUTT);
  nvgStroke(mVG);
}

void NanoVGBackend::FillCircle(float cx, float cy, float radius, const IColor& c) {
  nvgBeginPath(mVG);
  nvgCircle(mVG, cx, cy, radius);
  nvgFillColor(mVG, ToNVG(c));
  nvgFill(mVG);
}

void NanoVGBackend::StrokeCircle(float cx, float cy, float radius, const IColor& c, float thickness) {
  nvgBeginPath(mVG);
  nvgCircle(mVG, cx, cy, radius);
  nvgStrokeColor(mVG, ToNVG(c));
  nvgStrokeWidth(mVG, thickness);
  nvgStroke(mVG);
}

// Replaces the context's current path, leaving the caller to set the style and then fill or stroke
// it. An empty list draws nothing.
void NanoVGBackend::AddPath(const std::vector<PathCommand>& path) {
  nvgBeginPath(mVG);
  for (const PathCommand& p : path) {
    switch (p.kind) {
      case PathCommand::MoveTo: nvgMoveTo(mVG, p.x, p.y); break;
      case PathCommand::LineTo: nvgLineTo(mVG, p.x, p.y); break;
      case PathCommand::Close: nvgClosePath(mVG); break;
    }
  }
}

void NanoVGBackend::FillPath(const std::vector<PathCommand>& path, const IColor& c) {
  AddPath(path);
  nvgFillColor(mVG, ToNVG(c));
  nvgFill(mVG);
}

void NanoVGBackend::StrokePath(const std::vector<PathCommand>& path, const IColor& c, float thickness,
                               const IStrokeOptions& options) {
  AddPath(path);
  nvgStrokeColor(mVG, ToNVG(c));
  nvgStrokeWidth(mVG, thickness);
  nvgMiterLimit(mVG, options.mMiterLimit);
  // Cap and join are set on each call, with butt and miter for the remaining options.
  nvgLineCap(mVG, options.mCapOption == ELineCap::Round ? NVG_ROUND
                  : options.mCapOption == ELineCap::Square ? NVG_SQUARE
                                                           : NVG_BUTT);
  nvgLineJoin(mVG, options.mJoinOption == ELineJoin::Round ? NVG_ROUND
                   : options.mJoinOption == ELineJoin::Bevel ? NVG_BEVEL
                                                             : NVG_MITER);
  nvgStroke(mVG);
}

// Returns NanoVG's id for a face, or -1. A failed registration is stored too, so it is not tried
// again for each text.
int NanoVGBackend::FontFor(const FontFace* face) {
  if (!face) return -1;
  auto it = mFonts.find(face);
  if (it != mFonts.end()) return it->second;
  char name[32];
  // The address gives each face its own name. The final 0 in the call below leaves the font data
  // owned by the face, and NanoVG keeps reading it, so a face must outlive its use by this
  // backend.
  std::snprintf(name, sizeof(name), "face%p", static_cast<const void*>(face));
  const int id =
      nvgCreateFontMem(mVG, name, const_cast<unsigned char*>(face->Data()), static_cast<int>(face->Size()), 0);
  mFonts[face] = id;
  return id;
}

void NanoVGBackend::AttachFallbacksFor(const FontFace& face, int font, const std::string& text) {
  if (!face.HasFallbacks() || mFontsWithFallbacks.count(font) != 0) return;
  bool needed = false;
  std::size_t i = 0;
  while (i < text.size() && !needed) {
    unsigned cp = 0;
    // Code points below 128 never trigger the fallbacks: "A" (65) is skipped, while "é" (233) is
    // looked up in the face. The loop relies on DecodeUtf8 moving i forward.
    if (DecodeUtf8(text.data(), text.size(), i, cp) && cp >= 128) needed = !face.HasGlyph(cp);
  }
  if (!needed) return;
  mFontsWithFallbacks.insert(font);
  // Characters the face lacks come from its fallbacks, in the order the measuring side tries them.
  for (const FontFace* fallback : face.Fallbacks()) {
    const int other = FontFor(fallback);
    if (other >= 0) nvgAddFallbackFontId(mVG, font, other);
  }
}

// Registers the face early and reports failure; Text would otherwise register it on first use.
bool NanoVGBackend::AddFont(const std::string&, const FontFace& face) { return FontFor(&face) >= 0; }

void NanoVGBackend::Text(const TextRun& run) {
  const int font = FontFor(run.face);
  if (font < 0) return;
  AttachFallbacksFor(*run.face, font, run.text);
  nvgFontFaceId(mVG, font);
  // NanoVG sizes a font by its full line height rather than its em, hence the factor: an em size
  // of 16 with a ratio of 1.25 asks for 20.
  nvgFontSize(mVG, run.emSize * run.face->HeightPerEm());
  nvgTextLetterSpacing(mVG, 0.f);
  nvgTextAlign(mVG, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
  nvgFillColor(mVG, ToNVG(run.color));
  // Whole turns such as 360 or -720 leave no remainder and skip the transform.
  const bool rotated = std::fmod(run.angle, 360.f) != 0.f;
  if (rotated) {
    nvgSave(mVG);
    // Turns the text about (cx, cy): a point is first moved so that the pivot is the origin, then
    // rotated, then moved back, the reverse of the call order.
    nvgTranslate(mVG, run.cx, run.cy);
    nvgRotate(mVG, run.angle * kPi / 180.f);
    nvgTranslate(mVG, -run.cx, -run.cy);
  }
  nvgText(mVG, run.x, run.y, run.text.data(), run.text.data() + run.text.size());
  if (rotated) nvgRestore(mVG);
}

// Returns 0 for no image, which DrawImage and DeleteImage ignore. Flags of 0 mean straight alpha
// with the top row first.
int NanoVGBackend::CreateImage(const unsigned char* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return 0;
  return nvgCreateImageRGBA(mVG, width, height, 0, rgba);
}

void NanoVGBackend::DeleteImage(int image) {
  if (image != 0) nvgDeleteImage(mVG, image);
}

void NanoVGBackend::DrawImage(int image, const IRECT& dest, float alpha) {
  if (image == 0 || dest.W() <= 0.f || dest.H() <= 0.f) return;
  // The pattern is as large as dest, so the whole image is stretched to fit it once.
  const NVGpaint paint = nvgImagePattern(mVG, dest.L, dest.T, dest.W(), dest.H(), 0.f, image, alpha);
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.W(), dest.H());
  nvgFillPaint(mVG, paint);
  nvgFill(mVG);
}

// Returns a layer id from 1 upwards, or 0 on failure.
int NanoVGBackend::CreateLayer(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return 0;
  GLint previous = 0;
  // The binding is put back below, since a layer may be created mid-frame and queued drawing goes
  // to whatever framebuffer is bound when it is sent.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  Layer layer;
  layer.width = pixelWidth;
  layer.height = pixelHeight;
  glGenTextures(1, &layer.texture);
  glBindTexture(GL_TEXTURE_2D, layer.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelWidth, pixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering from blending in the opposite edge at the borders.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &layer.depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, layer.depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixelWidth, pixelHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &layer.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, layer.depthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, layer.depthStencil);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!complete) {
    glDeleteFramebuffers(1, &layer.framebuffer);
    glDeleteRenderbuffers(1, &layer.depthStencil);
    glDeleteTextures(1, &layer.texture);
    return 0;
  }
  // The texture's first row is the picture's bottom row, so it is drawn flipped back; NanoVG renders
  // premultiplied colours into it.
  layer.image = nvglCreateImageFromHandleGL2(mVG, layer.texture, pixelWidth, pixelHeight,
                                             NVG_IMAGE_FLIPY | NVG_IMAGE_PREMULTIPLIED | NVG_IMAGE_NODELETE);
  const int id = mNextLayer++;
  mLayers[id] = layer;
  return id;
}

// Drawing is queued, so a layer drawn in the current frame must stay alive until that frame has
// been sent. nvgDeleteImage drops only NanoVG's record; the texture is deleted separately.
void NanoVGBackend::DeleteLayer(int id) {
  auto it = mLayers.find(id);
  if (it == mLayers.end()) return;
  Layer& layer = it->second;
  if (layer.image) nvgDeleteImage(mVG, layer.image);
  glDeleteFramebuffers(1, &layer.framebuffer);
  glDeleteRenderbuffers(1, &layer.depthStencil);
  glDeleteTextures(1, &layer.texture);
  mLayers.erase(it);
}

// Redirects drawing into a cleared layer, still using the caller's coordinates within area. An
// unknown id or a call outside a frame changes nothing.
void NanoVGBackend::BeginLayer(int id, const IRECT& area, float scale) {
  auto it = mLayers.find(id);
  if (it == mLayers.end() || !mInFrame) return;
  nvgEndFrame(mVG);  // what was drawn so far lands in the current target
  mTargets.push_back({it->second.framebuffer, it->second.width, it->second.height, scale, area});
  StartTarget(it->second.framebuffer, it->second.width, it->second.height, scale, area, true);
}

void NanoVGBackend::EndLayer() {
  // The main target stays on the stack, so a call with no layer open is ignored.
  if (mTargets.size() < 2) return;
  nvgEndFrame(mVG);
  mTargets.pop_back();
  const Target& t = mTargets.back();
  StartTarget(t.framebuffer, t.width, t.height, t.scale, t.area, false);
}

// The layer must not be the current target, because GL leaves reading a texture while rendering
// into it undefined.
void NanoVGBackend::DrawLayer(int id, const IRECT& dest, float alpha) {
  auto it = mLayers.find(id);
  if (it == mLayers.end()) return;
  DrawImage(it->second.image, dest, alpha);
}
