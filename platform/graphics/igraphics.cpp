/*
 * Keeps the editor window's controls in drawing order, turns their drawing calls into backend
 * calls, routes input to them and runs modal overlays above them. Draw opens a frame, lets the
 * visible controls and then the overlays paint, and closes it; the path, clip and layer stack are
 * state they share meanwhile. Input goes to an open overlay first, otherwise to the topmost
 * control that accepts it, and a press captures its control until the release. Modals either run a
 * nested loop on the host or stay open and answer later through a completion, as
 * AnswersModalsFromEvents decides. Until AttachBackend supplies another renderer, drawing lands in
 * the built-in recorder.
 */
#include "platform/graphics/igraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/dialogs/graphics_dialogs.h"

#include "platform/graphics/font_face.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/in_window_dialogs.h"
#include "platform/graphics/menu_responder.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/graphics/recording_backend.h"
#include "platform/graphics/window_host.h"
#include "platform/system/embedded_resources.h"

namespace {

// Folds the blend weight into the alpha, since the backend calls take a plain colour. Channels are
// clamped first, so an alpha of 300 at weight 0.5 gives 255 * 0.5 = 127.5, rounded to 128. The
// blend method plays no part here.
IColor Weighted(const IColor& c, const IBlend* blend) {
  IColor out = c.Clamped();
  out.A = static_cast<int>(std::lround(static_cast<float>(out.A) * BlendWeight(blend)));
  return out;
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

// Size is clamped to the built-in limits, and a draw scale that is zero, negative or NaN becomes
// 1. mBackend is initialised from mOwnBackend, so the class must declare mOwnBackend first.
IGraphics::IGraphics(int width, int height, float drawScale)
    : mWidth(std::clamp(width, kMinWidth, kMaxWidth)), mHeight(std::clamp(height, kMinHeight, kMaxHeight)),
      mDrawScale(drawScale > 0.f ? drawScale : 1.f), mOwnBackend(std::make_unique<RecordingBackend>()),
      mBackend(mOwnBackend.get()) {
  RegisterGraphicsResources();
  mOwnDialogs = std::make_unique<InWindowDialogs>(*this);
  // Plug-in code reaches an editor's dialogs through this lookup without knowing IGraphics. An editor that
  // nobody sees has none, so plug-in code treats it as no window: a notice it would show stays due.
  static std::once_flag lookupInstalled;
  // The inner lambda captures nothing, which lets it convert to the plain function pointer the
  // lookup needs. It dereferences g, so it must be called with a non-null pointer.
  std::call_once(lookupInstalled, [] {
    SetGraphicsDialogsLookup([](IGraphics* g) -> IDialogs* { return g->ShowsDialogs() ? &g->GetDialogs() : nullptr; });
  });
}

// The order matters: modal completions may call into controls, so modals end while the controls
// still exist, and the cached bitmaps are dropped while the backend member is still alive.
IGraphics::~IGraphics() {
  CancelModals();
  RemoveAllControls();
  mBitmaps.clear();
}

// Converts UI units to whole pixels. A width of 801 at a total scale of 1.5 is 1201.5 and rounds
// to 1202.
int IGraphics::WindowWidth() const { return static_cast<int>(std::lround(static_cast<float>(mWidth) * GetTotalScale())); }
int IGraphics::WindowHeight() const {
  return static_cast<int>(std::lround(static_cast<float>(mHeight) * GetTotalScale()));
}

// Swapped limits are accepted and put in order. The current size is left as it is; the limits take
// effect at the next Resize.
void IGraphics::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  mMinWidth = std::min(minWidth, maxWidth);
  mMaxWidth = std::max(minWidth, maxWidth);
  mMinHeight = std::min(minHeight, maxHeight);
  mMaxHeight = std::max(minHeight, maxHeight);
}

// Zero or a negative value in either dimension switches the reference off, and GetLayoutScale then
// answers 1. Overlays are laid out again because their layout may depend on that scale.
void IGraphics::SetLayoutReferenceSize(int width, int height) {
  mReferenceWidth = std::max(0, width);
  mReferenceHeight = std::max(0, height);
  for (ModalOverlay* overlay : mOverlays) overlay->OnResize();
  RequestRepaint();
}

// The smaller ratio wins, so a layout made for the reference size still fits both ways. With a
// reference of 1000 x 600, a 1500 x 600 editor gives min(1.5, 1) = 1. The floor of 0.1 keeps the
// result above zero for tiny editors.
float IGraphics::GetLayoutScale() const {
  if (mReferenceWidth <= 0 || mReferenceHeight <= 0) return 1.f;
  return std::max(0.1f, std::min(static_cast<float>(mWidth) / static_cast<float>(mReferenceWidth),
                                 static_cast<float>(mHeight) / static_cast<float>(mReferenceHeight)));
}

// Width and height are clamped to the limits, and a scale that is not positive keeps the current
// one. If nothing changes after that, no callback runs and the host is not asked to resize. The
// new size, scale and background rectangle are stored before the callbacks, so OnRescale and
// OnResize already read the new values.
void IGraphics::Resize(int width, int height, float drawScale, bool needsPlatformResize) {
  const int w = std::clamp(width, mMinWidth, mMaxWidth);
  const int h = std::clamp(height, mMinHeight, mMaxHeight);
  const float scale = drawScale > 0.f ? drawScale : mDrawScale;
  const bool rescaled = scale != mDrawScale;
  if (w == mWidth && h == mHeight && !rescaled) return;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  if (mBackground) mBackground->SetTargetAndDrawRECTs(GetBounds());
  for (IControl* c : mControls) {
    if (rescaled) c->OnRescale();
    c->OnResize();
  }
  // A box laid out for the old size could lie outside the new one, out of reach of the mouse.
  for (ModalOverlay* overlay : mOverlays) overlay->OnResize();
  SetAllControlsDirty();
  // The host comes last, once controls and overlays are laid out for the new size. With
  // needsPlatformResize false its window is left alone.
  if (needsPlatformResize && mHost) mHost->ResizeWindow(WindowWidth(), WindowHeight());
}

void IGraphics::SetScreenScale(float scale) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative scales.
  if (!(scale > 0.f) || scale == mScreenScale) return;
  mScreenScale = scale;
  // OnResize is not called: the size in UI units stays the same and just the pixels per unit
  // change.
  for (IControl* c : mControls) c->OnRescale();
  SetAllControlsDirty();
}

// ----- Controls -----

IControl* IGraphics::AttachControl(IControl* control, int ctrlTag, const char*) {
  // Takes ownership: RemoveAllControls deletes the control. The newest control is drawn last and
  // is asked first for mouse input. AttachTo precedes OnInit and OnAttached so that GetUI and
  // GetTag already work inside them.
  if (!control) return nullptr;
  mControls.push_back(control);
  control->AttachTo(this, ctrlTag);
  control->OnInit();
  control->OnAttached();
  RequestRepaint();
  return control;
}

// The panel goes to the front of the list, so it is drawn beneath the others, and the index of
// each control already attached moves up by one. It ignores the mouse so that it never becomes a
// mouse target. mBackground is what Resize stretches to the new bounds.
IControl* IGraphics::AttachPanelBackground(const IPattern& pattern) {
  auto* panel = new IPanelControl(GetBounds(), pattern, false);
  panel->SetIgnoreMouse(true);
  mControls.insert(mControls.begin(), panel);
  panel->AttachTo(this, kNoTag);
  panel->OnInit();
  panel->OnAttached();
  mBackground = panel;
  RequestRepaint();
  return panel;
}

IControl* IGraphics::GetControl(int index) const {
  if (index < 0 || index >= NControls()) return nullptr;
  return mControls[static_cast<std::size_t>(index)];
}

// kNoTag never matches, because many controls may carry it. With duplicate tags the control drawn
// first wins.
IControl* IGraphics::GetControlWithTag(int tag) const {
  for (IControl* c : mControls)
    if (c->GetTag() == tag && tag != kNoTag) return c;
  return nullptr;
}

void IGraphics::RemoveAllControls() {
  // An open menu answers into a control: it ends before the controls go.
  CancelModals();
  // These point into the list about to be deleted, so they are cleared before the first control
  // goes.
  mCaptured = nullptr;
  mMouseOver = nullptr;
  mBackground = nullptr;
  while (!mControls.empty()) {
    IControl* c = mControls.back();
    // The control leaves the list before its destructor runs, so code called from there does not
    // find a half-destroyed control in it.
    mControls.pop_back();
    delete c;
  }
}

// A frame repaints the whole window, so one repaint request stands for all controls and their own
// flags stay untouched.
void IGraphics::SetAllControlsDirty() { RequestRepaint(); }

// During Draw the flag is still set but the host is not called. Draw clears the flag at its start,
// so a request made while painting survives the frame and IsDirty reports it afterwards.
void IGraphics::RequestRepaint() {
  mRepaintRequested = true;
  if (mHost && !mInDraw) mHost->RequestRepaint();
}

bool IGraphics::IsDirty() const {
  if (mRepaintRequested) return true;
  return std::any_of(mControls.begin(), mControls.end(), [](const IControl* c) { return c->IsDirty(); });
}

// ----- Drawing -----

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend) {
  mBackend->FillRect(bounds, Weighted(color, blend));
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend) {
  mBackend->FillRoundRect(bounds, std::max(0.f, cornerRadius), Weighted(color, blend));
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness) {
  mBackend->StrokeRect(bounds, Weighted(color, blend), ClampThickness(thickness));
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend,
                              float thickness) {
  mBackend->StrokeRoundRect(bounds, std::max(0.f, cornerRadius), Weighted(color, blend), ClampThickness(thickness));
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness) {
  mBackend->Line(x1, y1, x2, y2, Weighted(color, blend), ClampThickness(thickness));
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float radius, const IBlend* blend) {
  if (radius <= 0.f) return;
  mBackend->FillCircle(cx, cy, radius, Weighted(color, blend));
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float radius, const IBlend* blend,
                           float thickness) {
  if (radius <= 0.f) return;
  mBackend->StrokeCircle(cx, cy, radius, Weighted(color, blend), ClampThickness(thickness));
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend) {
  // Uses a path of its own, so a path being built in mPath is not disturbed.
  std::vector<PathCommand> path = {{PathCommand::MoveTo, x1, y1},
                                   {PathCommand::LineTo, x2, y2},
                                   {PathCommand::LineTo, x3, y3},
                                   {PathCommand::Close, 0.f, 0.f}};
  mBackend->FillPath(path, Weighted(color, blend));
}

// An unknown or empty name falls back to the regular font. The result is null when that resource
// is unavailable, which LayoutText checks. The bare pointer stays valid after the temporary shared
// pointer goes because the process-wide cache holds the face.
const FontFace* IGraphics::ResolveFace(const char* fontID) const {
  if (fontID && *fontID) {
    auto it = mFonts.find(fontID);
    if (it != mFonts.end()) return it->second;
  }
  return GetFontFace(kRegularFontResource).get();
}

// Shared by DrawText and MeasureText, so measured and drawn text agree. Returns false, leaving run
// untouched, for null or empty text, a missing face, a size that is not positive, or text made up
// of control characters alone.
bool IGraphics::LayoutText(const IText& text, const char* input, const IRECT& bounds, TextRun& run) const {
  if (!input || !*input) return false;
  const FontFace* face = ResolveFace(text.mFont);
  if (!face || !(text.mSize > 0.f)) return false;
  // Control characters (line breaks, tabs) have no glyph: they are left out of both measure and drawing.
  std::string cleaned;
  // str stays on the caller's text until a control character turns up; just then is a filtered
  // copy made, so "a<tab>b" becomes "ab".
  const char* str = input;
  for (const char* p = input; *p; ++p) {
    // The unsigned cast keeps UTF-8 bytes from 0x80 up out of the control range; as signed chars
    // they would be negative and be dropped.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      for (const char* q = input; *q; ++q) {
        const unsigned char k = static_cast<unsigned char>(*q);
        if (k >= 0x20 && k != 0x7F) cleaned.push_back(*q);
      }
      str = cleaned.c_str();
      break;
    }
  }
  if (!*str) return false;
  const std::size_t length = std::strlen(str);
  // A style's size is the height from the face's ascender to its descender; the em is smaller.
  const float h = text.mSize;
  // For a size of 20 and a face whose height is 1.25 em, the em size is 20 / 1.25 = 16.
  const float em = h / face->HeightPerEm();
  // The total scale is passed because glyph advances are rounded to whole pixels, so the width in
  // UI units depends on it.
  const float w = face->MeasureWidth(str, length, em, GetTotalScale());
  const float rad = text.mAngle * kPi / 180.f;
  const float c = std::fabs(std::cos(rad));
  const float s = std::fabs(std::sin(rad));
  // The upright box around the rotated text. Text 100 wide and 20 high turned by 90 degrees needs
  // 20 by 100; the absolute values make this hold in each quadrant.
  const float bw = w * c + h * s;
  const float bh = w * s + h * c;
  // Alignment places the rotated extent, not the unrotated line. With bounds from 0 to 200 and an
  // extent of 100, Center starts at 50. Text wider than its bounds gives a negative remainder and
  // sticks out equally on both sides.
  float bx = bounds.L;
  if (text.mAlign == EAlign::Center) bx = bounds.L + 0.5f * (bounds.W() - bw);
  else if (text.mAlign == EAlign::Far) bx = bounds.R - bw;
  float by = bounds.T;
  if (text.mVAlign == EVAlign::Middle) by = bounds.T + 0.5f * (bounds.H() - bh);
  else if (text.mVAlign == EVAlign::Bottom) by = bounds.B - bh;
  run.text.assign(str, length);
  // The name is the one asked for, even when ResolveFace fell back to the regular font; face is
  // what was measured.
  run.font = (text.mFont[0] != '\0') ? text.mFont : DEFAULT_FONT;
  run.face = face;
  run.emSize = em;
  run.color = text.mFGColor.Clamped();
  run.cx = bx + 0.5f * bw;
  run.cy = by + 0.5f * bh;
  // The unrotated box shares its centre with the rotated extent, so turning it about (cx, cy)
  // lands it exactly in the aligned place.
  run.box = IRECT(run.cx - 0.5f * w, run.cy - 0.5f * h, run.cx + 0.5f * w, run.cy + 0.5f * h);
  run.x = run.box.L;
  // Baseline position: with an em of 16 and an ascender of 1.0 em it lies 16 units below the top
  // of the box.
  run.y = run.box.T + em * face->AscenderPerEm();
  run.angle = text.mAngle;
  run.bounds = bounds;
  return true;
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {
  TextRun run;
  if (!LayoutText(text, str, bounds, run)) return;
  run.color = Weighted(run.color, blend);
  mBackend->Text(run);
}

// bounds goes in as the rectangle to place the text in and comes out as the upright box around the
// rotated text, while the return value is the unrotated width. Text of 100 by 20 at 90 degrees
// gives a 20 by 100 box and returns 100. When there is nothing to lay out, bounds shrinks to its
// top left corner and the result is 0.
float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
  TextRun run;
  if (!LayoutText(text, str, bounds, run)) {
    bounds = IRECT(bounds.L, bounds.T, bounds.L, bounds.T);
    return 0.f;
  }
  const float rad = text.mAngle * kPi / 180.f;
  const float c = std::fabs(std::cos(rad));
  const float s = std::fabs(std::sin(rad));
  const float w = run.box.W();
  const float h = run.box.H();
  const float bw = w * c + h * s;
  const float bh = w * s + h * c;
  bounds = IRECT(run.cx - 0.5f * bw, run.cy - 0.5f * bh, run.cx + 0.5f * bw, run.cy + 0.5f * bh);
  return w;
}

// An empty mClip means no limit, not that nothing may be drawn.
void IGraphics::ApplyClip() {
  if (mClip.Empty()) mBackend->SetClip(nullptr);
  else mBackend->SetClip(&mClip);
}

// Replaces the current clip; it is not intersected with the one before.
void IGraphics::PathClipRegion(const IRECT& r) {
  mClip = r;
  ApplyClip();
}

void IGraphics::PathClear() { mPath.clear(); }
void IGraphics::PathMoveTo(float x, float y) { mPath.push_back({PathCommand::MoveTo, x, y}); }
void IGraphics::PathLineTo(float x, float y) {
  // A path must begin with a move, so the first LineTo of an empty path sets the starting point
  // instead.
  if (mPath.empty()) mPath.push_back({PathCommand::MoveTo, x, y});
  else mPath.push_back({PathCommand::LineTo, x, y});
}
void IGraphics::PathClose() {
  if (!mPath.empty()) mPath.push_back({PathCommand::Close, 0.f, 0.f});
}
void IGraphics::PathRect(const IRECT& r) {
  PathMoveTo(r.L, r.T);
  PathLineTo(r.R, r.T);
  PathLineTo(r.R, r.B);
  PathLineTo(r.L, r.B);
  PathClose();
}

void IGraphics::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                           const IBlend* blend) {
  if (!mPath.empty()) mBackend->StrokePath(mPath, Weighted(pattern.GetColor(), blend), ClampThickness(thickness), options);
  // The path is dropped even when nothing was drawn. To fill and stroke one shape, the first of
  // the two calls must set mPreserve.
  if (!options.mPreserve) mPath.clear();
}

void IGraphics::PathFill(const IPattern& pattern, const IFillOptions& options, const IBlend* blend) {
  if (!mPath.empty()) mBackend->FillPath(mPath, Weighted(pattern.GetColor(), blend));
  if (!options.mPreserve) mPath.clear();
}

// ----- Fonts and bitmaps -----

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID) {
  if (!fontID || !*fontID || !fileNameOrResID) return false;
  std::shared_ptr<FontFace> face = GetFontFace(fileNameOrResID);
  if (!face) return false;
  mFonts[fontID] = face.get();  // the process-wide cache keeps the face alive
  // mFonts also serves AttachBackend, which registers the same faces again with the next renderer.
  mBackend->AddFont(fontID, *face);
  return true;
}

bool IGraphics::HasFont(const char* fontID) const { return fontID && mFonts.count(fontID) != 0; }

// Bitmaps are cached by name alone, so the state count and frame direction of the first load also
// hold for later calls with that name. AttachBackend empties the cache.
IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int) {
  if (!name) return IBitmap();
  auto it = mBitmaps.find(name);
  if (it != mBitmaps.end()) return it->second;
  IBitmap bitmap;
  const EmbeddedResource res = FindEmbeddedResource(name);
  DecodedImage image;
  if (res && DecodePng(res.data, res.size, image)) {
    const int handle = mBackend->CreateImage(image.rgba.data(), image.width, image.height);
    if (handle != 0) {
      bitmap = IBitmap(std::make_shared<APIBitmap>(mBackend, handle, image.width, image.height, 1.f), nStates,
                       framesAreHorizontal, name);
    }
  }
  // A failed load is cached as an empty bitmap, so a missing or damaged picture is not searched
  // for and decoded again on each call.
  mBitmaps[name] = bitmap;
  return bitmap;
}

void IGraphics::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend) {
  const APIBitmap* api = bitmap.GetAPIBitmap();
  // Image handles mean something just to the backend that made them. A bitmap kept across
  // AttachBackend draws nothing until it is loaded again.
  if (!api || api->GetBackend() != mBackend || !api->IsAlive()) return;
  mBackend->DrawImage(api->GetImage(), bounds, BlendWeight(blend));
}

// ----- Layers -----

void IGraphics::StartLayer(IControl* control, const IRECT& r, bool) {
  // Redirects drawing into an off-screen target until the matching EndLayer; layers may nest
  // through mLayerStack.
  const float scale = GetTotalScale();
  // The layer covers whole pixels around r, so that it goes back onto the window one to one, unblurred.
  const float pxL = std::floor(r.L * scale), pxT = std::floor(r.T * scale);
  // At scale 1.5, r from 10.3 to 20.6 spans pixels 15.45 to 30.9, widened to 15 to 31. That makes
  // a target 16 pixels wide whose area runs from 10 to about 20.67 UI units.
  const float pxR = std::ceil(r.R * scale), pxB = std::ceil(r.B * scale);
  const int pw = std::max(1, static_cast<int>(pxR - pxL));
  const int ph = std::max(1, static_cast<int>(pxB - pxT));
  const IRECT area(pxL / scale, pxT / scale, pxL / scale + static_cast<float>(pw) / scale,
                   pxT / scale + static_cast<float>(ph) / scale);
  // An empty rectangle, or a layer the backend cannot create, gives handle 0. The frame is pushed
  // all the same, so StartLayer and EndLayer stay paired; the drawing then goes to the current
  // target.
  const int handle = (r.W() > 0.f && r.H() > 0.f) ? mBackend->CreateLayer(pw, ph) : 0;
  mLayerStack.push_back({control, area, handle, pw, ph, mClip});
  if (handle != 0) mBackend->BeginLayer(handle, area, scale);
  // The outer clip is saved in the frame and drawing inside the layer starts without one.
  mClip = IRECT();
  ApplyClip();
}

// Closes the innermost layer and returns it, or null when none is open. The clip is restored after
// the backend has left the layer, so it applies to the outer target. The control's rectangle and
// both scales are stored with the layer for CheckLayer to compare later.
ILayerPtr IGraphics::EndLayer() {
  if (mLayerStack.empty()) return nullptr;
  const LayerFrame frame = mLayerStack.back();
  mLayerStack.pop_back();
  if (frame.handle != 0) mBackend->EndLayer();
  mClip = frame.savedClip;
  ApplyClip();
  return std::make_unique<ILayer>(mBackend, frame.handle, frame.control, frame.area,
                                  frame.control ? frame.control->GetRECT() : IRECT(), mDrawScale, mScreenScale,
                                  frame.pixelWidth, frame.pixelHeight);
}

// Tells whether a kept layer can be drawn again or must be rebuilt. A change of backend, draw
// scale, screen scale or control rectangle makes it stale, and even a plain move of the control
// counts. The layer's control is read here, so it must still exist.
bool IGraphics::CheckLayer(const ILayerPtr& layer) const {
  if (!layer || !layer->HasBitmap() || layer->IsInvalid() || layer->GetBackend() != mBackend) return false;
  if (layer->DrawScale() != mDrawScale || layer->ScreenScale() != mScreenScale) return false;
  const IControl* control = layer->GetControl();
  if (control && control->GetRECT() != layer->ControlRect()) return false;
  return true;
}

void IGraphics::DrawLayer(const ILayerPtr& layer, const IBlend* blend) {
  // Staleness is not tested here; that is left to CheckLayer. A layer from another backend is
  // skipped because its handle has no meaning here.
  if (!layer || !layer->HasBitmap() || layer->GetBackend() != mBackend) return;
  mBackend->DrawLayer(layer->GetLayerHandle(), layer->Bounds(), BlendWeight(blend));
}

// ----- Painting -----

void IGraphics::AttachBackend(DrawBackend* backend) {
  // Null goes back to the built-in recorder.
  DrawBackend* next = backend ? backend : mOwnBackend.get();
  if (next == mBackend) return;
  // The cached images belong to the old backend, so they are dropped before the switch and load
  // anew on demand.
  mBitmaps.clear();
  mBackend = next;
  for (const auto& [name, face] : mFonts) mBackend->AddFont(name, *face);
  RequestRepaint();
}

void IGraphics::Draw() {
  // Painting shares the path, clip and layer stack, so a Draw called from within Draw does
  // nothing.
  if (mInDraw) return;
  mInDraw = true;
  mRepaintRequested = false;
  mBackend->BeginFrame(WindowWidth(), WindowHeight(), GetTotalScale());
  mClip = IRECT();
  ApplyClip();
  // Goes by index and reads the size anew on each pass, because a control that attaches another
  // while drawing may reallocate the vector.
  for (std::size_t i = 0; i < mControls.size(); ++i) {
    IControl* c = mControls[i];
    // Cleared before the hidden test, or a hidden control would keep IsDirty true forever, and
    // before Draw, so that a control marking itself dirty while painting stays marked.
    c->ClearDirty();
    if (c->IsHidden()) continue;
    // A path left over from the previous control must not run into this one.
    mPath.clear();
    c->Draw(*this);
    while (!mLayerStack.empty()) EndLayer();  // a control that forgot EndLayer loses the layer
    if (!mClip.Empty()) PathClipRegion();
  }
  // Overlays come after the controls, in opening order, so the newest lies on top.
  for (ModalOverlay* overlay : mOverlays) {
    mPath.clear();
    overlay->Draw(*this);
    if (!mClip.Empty()) PathClipRegion();
  }
  mBackend->EndFrame();
  mInDraw = false;
}

// ----- Input -----

IControl* IGraphics::MouseTarget(float x, float y) const {
  // Goes backwards through the drawing order, so the control seen on top is asked first.
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
    IControl* c = *it;
    if (c->IsHidden() || c->IsDisabled() || c->GetIgnoreMouse()) continue;
    if (c->IsHit(x, y)) return c;
  }
  return nullptr;
}

IControl* IGraphics::GetMouseControl(float x, float y) const { return MouseTarget(x, y); }

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnMouseDown(x, y, mod);
    // An overlay may become done inside its handler. It is closed here, after the handler has
    // returned, so it is never destroyed while its own code is running.
    FinishDoneModals();
    return;
  }
  // The capture is stored before the handler runs, because the handler may open a modal or remove
  // the controls, and both clear it.
  mCaptured = MouseTarget(x, y);
  if (mCaptured) mCaptured->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnMouseDown(x, y, mod);
    FinishDoneModals();
    return;
  }
  mCaptured = MouseTarget(x, y);
  if (!mCaptured) return;
  if (mCaptured->GetDblAsSingleClick()) mCaptured->OnMouseDown(x, y, mod);
  else mCaptured->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnMouseUp(x, y, mod);
    FinishDoneModals();
    return;
  }
  // The release goes to the control that took the press, wherever the pointer is now. The capture
  // is cleared first, so the handler runs with no press pending.
  IControl* c = mCaptured;
  mCaptured = nullptr;
  if (c) c->OnMouseUp(x, y, mod);
  // Drags do not update the hover state, so it is worked out again for the place where the button
  // came up.
  OnMouseOver(x, y, IMouseMod());
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnMouseMove(x, y);
    FinishDoneModals();
    return;
  }
  // Drags stay with the pressed control even outside its rectangle; without a captured control
  // they are ignored.
  if (mCaptured) mCaptured->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnMouseMove(x, y);
    FinishDoneModals();
    return;
  }
  IControl* c = MouseTarget(x, y);
  // The old control hears OnMouseOut before the new one hears OnMouseOver. Moves within one
  // control skip this step.
  if (c != mMouseOver) {
    if (mMouseOver) mMouseOver->OnMouseOut();
    mMouseOver = c;
  }
  if (c) c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
  if (GetOverlay()) return;
  if (mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

// Collects fractional turns and passes on whole notches. Three steps of 0.4 add up to 1.2: the
// third sends one notch and leaves 0.2. Values that are not finite are dropped, since a NaN would
// stay in the accumulator.
void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  if (GetOverlay() || !std::isfinite(d) || d == 0.f) return;
  // A turn in the other direction drops the fraction collected so far.
  if ((mWheelAccumulator > 0.f && d < 0.f) || (mWheelAccumulator < 0.f && d > 0.f)) mWheelAccumulator = 0.f;
  mWheelAccumulator += d;
  const float notches = std::trunc(mWheelAccumulator);
  if (notches == 0.f) return;
  mWheelAccumulator -= notches;
  if (IControl* c = MouseTarget(x, y)) c->OnMouseWheel(x, y, mod, notches);
}

// There is no keyboard focus: a key goes to the control under the given position. While an overlay
// is open it gets the key, and true is returned whether or not it used it, so the host does not
// act on it.
bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
  if (ModalOverlay* overlay = GetOverlay()) {
    overlay->OnKeyDown(key);
    FinishDoneModals();
    return true;
  }
  IControl* c = MouseTarget(x, y);
  return c ? c->OnKeyDown(x, y, key) : false;
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key) {
  if (GetOverlay()) return true;
  IControl* c = MouseTarget(x, y);
  return c ? c->OnKeyUp(x, y, key) : false;
}

// ----- Window services -----

void IGraphics::SetMouseCursor(ECursor cursor) {
  mCursor = cursor;
  if (mHost) mHost->SetCursor(cursor);
}

bool IGraphics::SetTextInClipboard(const char* str) { return mHost && mHost->SetClipboardText(str ? str : ""); }

// On failure str is cleared, so the caller never sees its old content as clipboard text.
bool IGraphics::GetTextFromClipboard(WDL_String& str) {
  std::string text;
  if (!mHost || !mHost->GetClipboardText(text)) {
    str.Clear();
    return false;
  }
  str.Set(text);
  return true;
}

bool IGraphics::OpenURL(const char* url, const char*, const char*, const char*) {
  return url && *url && mHost && mHost->OpenURL(url);
}

// ----- Modal UI -----

void IGraphics::SetDialogs(IDialogs* dialogs) { mDialogs = dialogs; }

// SetDialogs stores a bare pointer, so its target must stay alive while it is set; setting null
// returns to the built-in dialogs.
IDialogs& IGraphics::GetDialogs() { return mDialogs ? *mDialogs : *mOwnDialogs; }

EMsgBoxResult IGraphics::ShowMessageBox(const char* str, const char* caption, EMsgBoxType type,
                                        IMsgBoxCompletionHandlerFunc completionHandler) {
  return GetDialogs().ShowMessageBox(str ? str : "", caption ? caption : "", type, std::move(completionHandler));
}

void IGraphics::PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                              IFileDialogCompletionHandlerFunc completionHandler) {
  const std::string proposedName = fileName.Str();
  const std::string proposedFolder = path.Str();
  // The answer may come long after the caller's strings are gone: only an answer given before this
  // returns is written into them.
  auto answer = std::make_shared<std::pair<std::string, std::string>>();
  // Held by shared pointers because the completion may run after this function has returned, when
  // its locals are gone.
  auto answered = std::make_shared<bool>(false);
  GetDialogs().PromptForFile(proposedName, proposedFolder, action, ext ? ext : "",
                             [answer, answered, completionHandler](const std::string& chosen, const std::string& folder) {
                               *answer = {chosen, folder};
                               *answered = true;
                               // Runs before fileName and path are updated, so a handler must take
                               // the answer from its arguments.
                               if (completionHandler) completionHandler(WDL_String(chosen), WDL_String(folder));
                             });
  if (*answered) {
    fileName.Set(answer->first);
    path.Set(answer->second);
  }
}

// Takes one of three ways: a responder answers at once, an event-driven host gets an open overlay,
// and any other host runs a nested loop. Without responder or host the menu counts as dismissed.
// Null is also returned when the overlay stays open, so the control must rely on
// OnPopupMenuSelection, which is called in all these cases.
IPopupMenu* IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx) {
  IPopupMenu* result = nullptr;
  menu.SetChosenItemIdx(-1);
  if (mMenuResponder) {
    result = mMenuResponder->Respond(menu);
  } else if (AnswersModalsFromEvents()) {
    IControl* target = &control;
    // The control is held by a bare pointer. That works because RemoveAllControls ends open modals
    // before deleting controls.
    OpenModal(std::make_unique<MenuOverlay>(*this, menu, bounds), [target, valIdx](ModalOverlay& overlay) {
      target->OnPopupMenuSelection(static_cast<MenuOverlay&>(overlay).Result(), valIdx);
    });
    return nullptr;
  } else if (mHost) {
    MenuOverlay overlay(*this, menu, bounds);
    RunModalLoop(overlay);
    result = overlay.Result();
  }
  control.OnPopupMenuSelection(result, valIdx);
  return result;
}

EMsgBoxResult IGraphics::ShowMessageBoxInWindow(const std::string& text, const std::string& caption, EMsgBoxType type,
                                                MessageBoxCompletion completion) {
  if (AnswersModalsFromEvents()) {
    OpenModal(std::make_unique<MessageBoxOverlay>(*this, text, caption, type),
              [completion = std::move(completion)](ModalOverlay& overlay) {
                if (completion) completion(static_cast<MessageBoxOverlay&>(overlay).Result());
              });
    // The box is still open at this point, so this value is no answer; the real one reaches the
    // completion.
    return EMsgBoxResult::CANCEL;
  }
  // The answer when there is no host to show the box: OK for a box that offers nothing else,
  // CANCEL for the other types.
  EMsgBoxResult result = type == EMsgBoxType::OK ? EMsgBoxResult::OK : EMsgBoxResult::CANCEL;
  if (mHost) {
    MessageBoxOverlay overlay(*this, text, caption, type);
    RunModalLoop(overlay);
    result = overlay.Result();
  }
  if (completion) completion(result);
  return result;
}

bool IGraphics::AnswersModalsFromEvents() const { return mHost && mHost->AnswersModalsFromEvents(); }

// The overlay enters two lists: mOpenOverlays owns it together with its completion, while
// mOverlays gives the drawing order and also holds overlays owned elsewhere. Returns at once; done
// runs later from FinishDoneModals.
void IGraphics::OpenModal(std::unique_ptr<ModalOverlay> overlay, std::function<void(ModalOverlay&)> done) {
  if (!overlay) return;
  ModalOverlay* raw = overlay.get();
  mOpenOverlays.push_back({std::move(overlay), std::move(done)});
  mOverlays.push_back(raw);
  ++mModalDepth;
  // The press that opened the modal ends inside it; the control that took it gets no release.
  mCaptured = nullptr;
  RequestRepaint();
  // A completion run by CancelModals may open another modal. It is cancelled on the spot, so
  // cancelling does not leave a new one behind.
  if (mCancellingModals) {
    raw->Cancel();
    FinishDoneModals();
  }
}

// Works for overlays opened through OpenModal; any other pointer is ignored.
void IGraphics::EndModal(ModalOverlay* overlay) {
  for (const OpenOverlay& open : mOpenOverlays) {
    if (open.overlay.get() == overlay) {
      overlay->Cancel();
      FinishDoneModals();
      // Must leave the loop here: FinishDoneModals has changed the list being walked.
      return;
    }
  }
}

// Searches from the start on each round, because a completion may open or finish other modals and
// so invalidate any iterator. An entry is taken out before its completion runs, so a nested call
// cannot run it twice.
void IGraphics::FinishDoneModals() {
  for (;;) {
    auto it = std::find_if(mOpenOverlays.begin(), mOpenOverlays.end(),
                           [](const OpenOverlay& open) { return open.overlay->Done(); });
    if (it == mOpenOverlays.end()) return;
    // Moved out before the erase, so the overlay lives until its completion has read the result.
    OpenOverlay finished = std::move(*it);
    mOpenOverlays.erase(it);
    mOverlays.erase(std::remove(mOverlays.begin(), mOverlays.end(), finished.overlay.get()), mOverlays.end());
    --mModalDepth;
    RequestRepaint();
    // The overlay is closed before its completion runs, which may open the next one.
    if (finished.done) finished.done(*finished.overlay);
  }
}

// Blocks until the overlay is done, while the host's steps deliver events that reach it through
// the input methods. The caller owns the overlay; it is absent from mOpenOverlays, so
// FinishDoneModals never touches it.
void IGraphics::RunModalLoop(ModalOverlay& overlay) {
  mOverlays.push_back(&overlay);
  ++mModalDepth;
  // The press that opened the modal ends inside it; the control that took it gets no release.
  mCaptured = nullptr;
  RequestRepaint();
  while (!overlay.Done()) {
    // If the host is gone or cannot step any further, the overlay is cancelled, so the loop ends
    // and Result can still be read.
    if (!mHost || !mHost->RunModalStep()) {
      overlay.Cancel();
      break;
    }
  }
  // Removed by address, not from the end, since another overlay may have opened above it
  // meanwhile.
  mOverlays.erase(std::remove(mOverlays.begin(), mOverlays.end(), &overlay), mOverlays.end());
  --mModalDepth;
  RequestRepaint();
}

// Blocks input to the controls until the matching EndBusyModal. Calls may nest, and no completion
// is involved.
void IGraphics::BeginBusyModal() {
  mBusyOverlays.push_back(std::make_unique<BusyOverlay>());
  mOverlays.push_back(mBusyOverlays.back().get());
  ++mModalDepth;
  mCaptured = nullptr;
  RequestRepaint();
}

void IGraphics::EndBusyModal() {
  if (mBusyOverlays.empty()) return;
  ModalOverlay* overlay = mBusyOverlays.back().get();
  // Ends the newest busy overlay. Its pointer leaves mOverlays before pop_back destroys the
  // object. A call without a matching begin was ignored above.
  mOverlays.erase(std::remove(mOverlays.begin(), mOverlays.end(), overlay), mOverlays.end());
  mBusyOverlays.pop_back();
  --mModalDepth;
  RequestRepaint();
}

bool IGraphics::StepModal() { return mHost && mHost->RunModalStep(); }

// Cancels overlays of all kinds, but removes just those from OpenModal. One in a nested loop is
// taken out by RunModalLoop when that loop ends, a busy one by EndBusyModal.
void IGraphics::CancelModals() {
  // A completion may call this again; the outermost call alone resets the flag, so modals opened
  // later in the same round are still cancelled.
  const bool outer = !mCancellingModals;
  mCancellingModals = true;
  // Walks a copy, so changes to mOverlays during the loop cannot invalidate the iteration.
  const std::vector<ModalOverlay*> open = mOverlays;
  for (ModalOverlay* overlay : open) overlay->Cancel();
  FinishDoneModals();
  if (outer) mCancellingModals = false;
}
