// The drawing context without a screen: routing, drawing calls, text layout, layers, bitmaps, fonts and
// modal UI, checked through the recording renderer.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/graphics_dialogs.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/graphics/font_face.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/menu_responder.h"
#include "platform/graphics/modal_overlay.h"
#include "platform/graphics/recording_backend.h"
#include "platform/graphics/window_host.h"
#include "platform/system/embedded_resources.h"

namespace {

using Op = RecordingBackend::Op;

// Writes its events as "name:event" into a log that several probes can share, so one list shows
// the order of events across controls. A null log turns this off.
class Probe : public IControl {
 public:
  Probe(const IRECT& r, std::string name, std::vector<std::string>* log) : IControl(r), mName(std::move(name)), mLog(log) {}
  void OnMouseDown(float, float, const IMouseMod&) override { Log("down"); }
  void OnMouseUp(float, float, const IMouseMod&) override { Log("up"); }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override { Log("drag"); }
  void OnMouseDblClick(float, float, const IMouseMod&) override { Log("dbl"); }
  // The amounts are kept instead of a log entry, because the wheel test compares the values that
  // arrive.
  void OnMouseWheel(float, float, const IMouseMod&, float d) override { wheel.push_back(d); }
  void OnMouseOver(float x, float y, const IMouseMod& m) override {
    Log("over");
    // The base class keeps the mouse-over flag and asks for the repaint, so the hover tests depend
    // on this call being passed on.
    IControl::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override {
    Log("out");
    IControl::OnMouseOut();
  }
  bool OnKeyDown(float, float, const IKeyPress& k) override {
    Log("key");
    return k.VK != kVK_F1;  // F1 is left to the host
  }
  void OnResize() override { ++resized; }
  void OnRescale() override { ++rescaled; }
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override {
    // A null menu means nothing was chosen and is stored with index -1. The chosen index is read
    // now because the tests show the same menu several times, and a later choice would replace it.
    selections.push_back({menu, menu ? menu->GetChosenItemIdx() : -1, valIdx});
  }
  // A test that sets draw takes over the painting completely; otherwise the probe fills its
  // rectangle once, which gives one recorded call per paint.
  void Draw(IGraphics& g) override {
    if (draw) draw(g);
    else g.FillRect(fill, mRECT);
  }

  struct Selection { IPopupMenu* menu; int index; int valIdx; };
  std::vector<float> wheel;
  std::vector<Selection> selections;
  int resized = 0, rescaled = 0;
  IColor fill = COLOR_GRAY;
  std::function<void(IGraphics&)> draw;

 private:
  void Log(const char* what) {
    if (mLog) mLog->push_back(mName + ":" + what);
  }
  std::string mName;
  std::vector<std::string>* mLog;
};

// Each test gets a fresh 800 by 600 context at scale 1. Members are destroyed in reverse order, so
// log goes before g and the probes attached to it; a Probe must not log from its destructor.
class GraphicsLayer : public ::testing::Test {
 protected:
  GraphicsLayer() : g(800, 600, 1.f) {}
  Probe* Add(const IRECT& r, const std::string& name) {
    return static_cast<Probe*>(g.AttachControl(new Probe(r, name, &log)));
  }
  // The cast is unchecked and holds only as long as the backend in use is a RecordingBackend.
  RecordingBackend& Rec() { return static_cast<RecordingBackend&>(g.GetBackend()); }
  IGraphics g;
  std::vector<std::string> log;
};

// ----- Routing -----

TEST_F(GraphicsLayer, PressGoesToTheTopmostControlThatTakesTheMouse) {
  Add(IRECT(0, 0, 200, 200), "A");
  Add(IRECT(100, 100, 300, 300), "B");
  Add(IRECT(150, 150, 250, 250), "C")->SetIgnoreMouse(true);
  Add(IRECT(0, 0, 800, 600), "D")->Hide(true);
  g.AttachPanelBackground(COLOR_WHITE);  // attached last but lies below everything
  struct Case { float x, y; const char* expected; };
  // (150, 150) lies in A, B, C and D, but C ignores the mouse and D is hidden, so B gets the
  // press. (200, 50) is on A's right edge, which no longer belongs to A, and it is above B, so
  // nothing is pressed.
  const Case cases[] = {
      {50, 50, "A:down"}, {120, 120, "B:down"}, {150, 150, "B:down"}, {299, 299, "B:down"}, {200, 50, ""},
      {350, 350, ""},  // only the background, which ignores the mouse
  };
  for (const Case& c : cases) {
    log.clear();
    g.OnMouseDown(c.x, c.y, IMouseMod(true));
    // The release ends the press, so that no case starts with a control still holding the mouse.
    g.OnMouseUp(c.x, c.y, IMouseMod(true));
    std::string pressed;
    // The release can add "up" and "over" entries, so only a name ending in ":down" counts. The
    // suffix has five characters, and the length test keeps the subtraction from wrapping round on
    // short entries.
    for (const std::string& entry : log)
      if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ":down") == 0) pressed = entry;
    EXPECT_EQ(pressed, c.expected) << c.x << "," << c.y;
  }
}

TEST_F(GraphicsLayer, DragAndReleaseStayWithThePressedControl) {
  Add(IRECT(0, 0, 100, 100), "A");
  Add(IRECT(100, 0, 200, 100), "B");
  g.OnMouseDown(50, 50, IMouseMod(true));
  // This point is over B, and the next one is outside both controls, yet both drags must reach A
  // because it took the press.
  g.OnMouseDrag(150, 50, 100, 0, IMouseMod(true));
  g.OnMouseDrag(500, 500, 350, 450, IMouseMod(true));
  g.OnMouseUp(150, 50, IMouseMod(true));
  // "B:over" follows the release because the hover is worked out again at the release point. There
  // is no "A:out", since A was pressed without having been hovered first.
  const std::vector<std::string> expected = {"A:down", "A:drag", "A:drag", "A:up", "B:over"};
  EXPECT_EQ(log, expected);
}

TEST_F(GraphicsLayer, HoverMovesBetweenControlsWithOneRepaintRequestEach) {
  Probe* a = Add(IRECT(0, 0, 100, 100), "A");
  Add(IRECT(100, 0, 200, 100), "B");
  // Attaching controls leaves the context dirty, so a first paint is needed before the checks on
  // repaint requests mean anything.
  g.Draw();
  EXPECT_FALSE(g.IsDirty());
  g.OnMouseOver(10, 10, IMouseMod());
  EXPECT_TRUE(a->GetMouseIsOver());
  EXPECT_TRUE(g.IsDirty());
  g.Draw();
  g.OnMouseOver(20, 20, IMouseMod());  // still over A: the flag is already set, no repaint
  EXPECT_FALSE(g.IsDirty());
  g.OnMouseOver(150, 10, IMouseMod());
  EXPECT_FALSE(a->GetMouseIsOver());
  g.OnMouseOut();
  // A appears twice under "over" because the handler runs for each move, even when the flag is
  // already set and no repaint is asked for.
  const std::vector<std::string> expected = {"A:over", "A:over", "A:out", "B:over", "B:out"};
  EXPECT_EQ(log, expected);
}

TEST_F(GraphicsLayer, DoubleClickReachesTheDoubleClickHandlerUnlessAskedToCountAsAPress) {
  Probe* a = Add(IRECT(0, 0, 100, 100), "A");
  g.OnMouseDblClick(10, 10, IMouseMod(true));
  a->SetDblAsSingleClick(true);
  g.OnMouseDblClick(10, 10, IMouseMod(true));
  const std::vector<std::string> expected = {"A:dbl", "A:down"};
  EXPECT_EQ(log, expected);
}

TEST_F(GraphicsLayer, WheelDeliversWholeNotchesOnly) {
  struct Case { std::vector<float> in; std::vector<float> out; };
  // In the fifth case 0.6 is collected, then -0.3 turns back and starts again from zero, and -0.8
  // brings the sum to -1.1, so one notch of -1 goes out. In the sixth, 2.5 delivers 2 and keeps
  // 0.5, which the next 0.5 completes to 1.
  const Case cases[] = {
      {{1.f}, {1.f}},
      {{-1.f, -1.f}, {-1.f, -1.f}},
      {{0.5f, 0.5f}, {1.f}},
      {{0.3f, 0.3f, 0.3f}, {}},
      {{0.6f, -0.3f, -0.8f}, {-1.f}},  // turning back drops the collected fraction
      {{2.5f, 0.5f}, {2.f, 1.f}},
      {{0.f}, {}},
  };
  for (const Case& c : cases) {
    // A new context for each case, since a fraction left over from one case, such as the 0.9 of
    // the fourth, would spoil the next.
    IGraphics fresh(800, 600);
    auto* p = static_cast<Probe*>(fresh.AttachControl(new Probe(IRECT(0, 0, 100, 100), "P", nullptr)));
    for (float d : c.in) fresh.OnMouseWheel(10, 10, IMouseMod(), d);
    EXPECT_EQ(p->wheel, c.out);
  }
}

TEST_F(GraphicsLayer, KeysGoToTheControlUnderThePointerAndUnusedKeysComeBack) {
  Add(IRECT(0, 0, 100, 100), "A");
  // M lies over A at (60, 10) but ignores the mouse, and keys must pass through it just as presses
  // do.
  Add(IRECT(50, 0, 100, 100), "M")->SetIgnoreMouse(true);
  EXPECT_TRUE(g.OnKeyDown(60, 10, IKeyPress("a", 'A')));
  EXPECT_FALSE(g.OnKeyDown(60, 10, IKeyPress("", kVK_F1)));
  EXPECT_FALSE(g.OnKeyDown(500, 500, IKeyPress("a", 'A')));  // nothing there
  // Both keys were delivered to A, including F1. The false result for F1 comes from A turning it
  // down, not from the key failing to arrive.
  const std::vector<std::string> expected = {"A:key", "A:key"};
  EXPECT_EQ(log, expected);
}

TEST_F(GraphicsLayer, ResizeKeepsToTheLimitsAndTellsEveryControl) {
  Probe* a = Add(IRECT(0, 0, 100, 100), "A");
  IControl* background = g.AttachPanelBackground(COLOR_WHITE);
  struct Case { int w, h; int expectW, expectH; };
  // 100 by 100 is raised to the smallest size and 9000 by 9000 is cut to the largest. Each case
  // ends at a size different from the one before, which is why the probe must have been told four
  // times.
  const Case cases[] = {{1392, 783, 1392, 783}, {100, 100, 464, 261}, {9000, 9000, 4176, 2349}, {464, 261, 464, 261}};
  for (const Case& c : cases) {
    g.Resize(c.w, c.h, 1.f);
    EXPECT_EQ(g.Width(), c.expectW);
    EXPECT_EQ(g.Height(), c.expectH);
    EXPECT_EQ(background->GetRECT(), IRECT(0, 0, float(c.expectW), float(c.expectH)));
  }
  EXPECT_EQ(a->resized, 4);
  g.Resize(464, 261, 1.f);  // unchanged: nobody is told
  EXPECT_EQ(a->resized, 4);
  EXPECT_EQ(a->rescaled, 0);
  // The size stays the same and only the scale changes, so OnRescale is the call to expect. The
  // window size is in pixels: 464 * 2 = 928.
  g.Resize(464, 261, 2.f);
  EXPECT_EQ(a->rescaled, 1);
  EXPECT_EQ(g.WindowWidth(), 928);
}

// ----- Drawing calls -----

TEST_F(GraphicsLayer, PaintDrawsEveryControlInAttachOrderEachTime) {
  Add(IRECT(0, 0, 100, 100), "A")->fill = COLOR_RED;
  Add(IRECT(50, 50, 150, 150), "B")->fill = COLOR_BLUE;
  Add(IRECT(0, 0, 10, 10), "H")->Hide(true);
  // The second pass has no change before it and must still record both fills, which shows that a
  // paint does not skip controls that stayed the same.
  for (int pass = 0; pass < 2; ++pass) {
    Rec().Clear();
    g.Draw();
    const auto fills = Rec().CallsOf(Op::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, COLOR_RED);
    EXPECT_EQ(fills[0].rect, IRECT(0, 0, 100, 100));
    EXPECT_EQ(fills[1].color, COLOR_BLUE);
  }
}

TEST_F(GraphicsLayer, PrimitivesReachTheRendererAsAsked) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  // A blend weight of one half scales the colour's alpha, so the fill below with alpha 200 must be
  // recorded with 100.
  const IBlend half(EBlend::Default, 0.5f);
  p->draw = [&](IGraphics& gr) {
    gr.DrawRect(COLOR_BLACK, IRECT(1, 2, 3, 4), nullptr, 2.5f);
    gr.DrawLine(COLOR_GREEN, 0, 0, 10, 20, nullptr, 1.3f);
    gr.FillCircle(COLOR_RED, 5, 6, 7);
    gr.FillRect(IColor(200, 1, 2, 3), IRECT(0, 0, 1, 1), &half);
    gr.DrawText(IText(14), "", IRECT(0, 0, 100, 20));       // empty: nothing
    gr.DrawText(IText(14), nullptr, IRECT(0, 0, 100, 20));  // null: nothing
    gr.PathClipRegion(IRECT(10, 10, 20, 20));
    gr.PathMoveTo(0, 0);
    gr.PathLineTo(10, 0);
    gr.PathLineTo(10, 10);
    // This stroke is recorded with three points and the clip in force. It also uses up the path,
    // so the same call again records nothing, and four calls to PathStroke leave three strokes in
    // the record.
    gr.PathStroke(COLOR_BLUE, 2.f);
    gr.PathStroke(COLOR_BLUE, 2.f);  // the first stroke cleared the path
    gr.PathClipRegion();
    gr.PathMoveTo(1, 1);
    gr.PathLineTo(2, 2);
    IStrokeOptions keep;
    // With this set the red stroke leaves the path in place, and the green one draws the same two
    // points again.
    keep.mPreserve = true;
    gr.PathStroke(COLOR_RED, 1.f, keep);
    gr.PathStroke(COLOR_GREEN, 1.f);
  };
  g.Draw();
  const auto rects = Rec().CallsOf(Op::StrokeRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].thickness, 2.5f);
  const auto lines = Rec().CallsOf(Op::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].y2, 20.f);
  EXPECT_EQ(Rec().CallsOf(Op::FillCircle).at(0).radius, 7.f);
  EXPECT_EQ(Rec().CallsOf(Op::FillRect).at(0).color, IColor(100, 1, 2, 3));
  EXPECT_TRUE(Rec().CallsOf(Op::Text).empty());
  const auto strokes = Rec().CallsOf(Op::StrokePath);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0].path.size(), 3u);
  EXPECT_EQ(strokes[0].clip, IRECT(10, 10, 20, 20));
  // No options were passed to this stroke, so these three checks pin down the defaults.
  EXPECT_EQ(strokes[0].stroke.mJoinOption, ELineJoin::Miter);
  EXPECT_EQ(strokes[0].stroke.mCapOption, ELineCap::Butt);
  EXPECT_EQ(strokes[0].stroke.mMiterLimit, 10.f);
  EXPECT_TRUE(strokes[1].clip.Empty());  // the all-zero rectangle removed the clip
  EXPECT_EQ(strokes[2].color, COLOR_GREEN);
  EXPECT_EQ(strokes[2].path.size(), 2u);  // kept by the preserving stroke
}

// ----- Text -----

TEST_F(GraphicsLayer, TextIsPlacedByItsAlignmentsInsideTheRectangle) {
  ASSERT_TRUE(g.LoadFont("MonoFont_Large", kRegularFontResource));
  const IRECT r(100, 100, 400, 200);
  // MeasureText reads the rectangle as the area to align in and overwrites it with the box of the
  // text, so r itself is kept unchanged for the sums below.
  IRECT box = r;
  const float w = g.MeasureText(IText(20, COLOR_BLACK, "MonoFont_Large"), "TUBRIX", box);
  const float h = box.H();
  ASSERT_GT(w, 0.f);
  EXPECT_FLOAT_EQ(h, 20.f);  // the style's size is the ascender-to-descender height
  struct Case { EAlign a; EVAlign v; float left, top; };
  // With r from (100, 100) to (400, 200) and a height of 20, the centred text has its top at 150 -
  // 10 = 140 and the bottom-aligned text at 200 - 20 = 180. The left edges follow in the same way
  // from the measured width.
  const Case cases[] = {
      {EAlign::Near, EVAlign::Top, r.L, r.T},
      {EAlign::Center, EVAlign::Middle, r.MW() - w / 2, r.MH() - h / 2},
      {EAlign::Far, EVAlign::Bottom, r.R - w, r.B - h},
      {EAlign::Near, EVAlign::Bottom, r.L, r.B - h},
      {EAlign::Far, EVAlign::Top, r.R - w, r.T},
  };
  for (const Case& c : cases) {
    IRECT measured = r;
    const IText style(20, COLOR_BLACK, "MonoFont_Large", c.a, c.v);
    g.MeasureText(style, "TUBRIX", measured);
    EXPECT_NEAR(measured.L, c.left, 0.01f);
    EXPECT_NEAR(measured.T, c.top, 0.01f);
    TextRun run;
    ASSERT_TRUE(g.LayoutText(style, "TUBRIX", r, run));
    // Compared exactly, not within a tolerance: measuring and laying out have to agree, or a box
    // sized by MeasureText would not fit the text drawn in it.
    EXPECT_EQ(run.box, measured);
  }
}

TEST_F(GraphicsLayer, MeasuredWidthCountsTrailingSpacesAndGrowsWithTheText) {
  const IText style(14);
  // Each call overwrites this rectangle. The test uses only the returned widths, so it can be
  // passed on from call to call.
  IRECT r;
  const float one = g.MeasureText(style, "M", r);
  const float mm = g.MeasureText(style, "MM", r);
  const float spaced = g.MeasureText(style, "M  ", r);
  EXPECT_GT(one, 0.f);
  EXPECT_NEAR(mm, 2 * one, 0.01f);        // monospaced face
  EXPECT_NEAR(spaced, 3 * one, 0.01f);    // trailing spaces are not dropped
  EXPECT_EQ(g.MeasureText(style, "", r), 0.f);
  // Line breaks and tabs have no glyph and take no room.
  EXPECT_NEAR(g.MeasureText(style, "M\nM\t", r), mm, 0.01f);
  EXPECT_EQ(g.MeasureText(style, "\n", r), 0.f);
}

TEST_F(GraphicsLayer, RotatedTextSwapsTheMeasuredBox) {
  // A strip 30 wide and 300 high, the shape in which text is turned to run upwards.
  const IRECT strip(10, 10, 40, 310);
  IRECT flat = strip, upright = strip;
  const float w = g.MeasureText(IText(17), "PREAMP DNA", flat);
  g.MeasureText(IText(17).WithAngle(270.f), "PREAMP DNA", upright);
  // Turned by 270 degrees, the text's height becomes the width of the box and its length the
  // height, while the centre of the box stays at the centre of the strip, (25, 160).
  EXPECT_NEAR(upright.W(), flat.H(), 0.01f);
  EXPECT_NEAR(upright.H(), w, 0.01f);
  EXPECT_NEAR(upright.MW(), strip.MW(), 0.01f);
  EXPECT_NEAR(upright.MH(), strip.MH(), 0.01f);
}

// ----- Layers -----

TEST_F(GraphicsLayer, LayerCatchesItsDrawingAndStaysValidUntilSomethingChanges) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  ILayerPtr layer;
  const IRECT area(100, 50, 300, 250);
  int redrawn = 0;
  // The pattern a caching control follows: check the layer, draw it anew only if it is stale, then
  // put it on the window. Before the first paint the pointer is null, which fails the check and so
  // starts the first drawing.
  p->draw = [&](IGraphics& gr) {
    if (!gr.CheckLayer(layer)) {
      ++redrawn;
      gr.StartLayer(p, area);
      gr.FillRect(COLOR_RED, area);
      layer = gr.EndLayer();
    }
    gr.DrawLayer(layer);
    gr.FillRect(COLOR_BLUE, IRECT(0, 0, 5, 5));
  };
  g.Draw();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->Bounds(), area);
  const auto fills = Rec().CallsOf(Op::FillRect);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[0].layer, 0);  // inside the layer
  EXPECT_EQ(fills[1].layer, 0);  // back on the window
  const auto draws = Rec().CallsOf(Op::DrawLayer);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].rect, area);

  struct Step { std::function<void()> change; bool redraws; };
  // Each step changes one thing and then paints once. The steps that change nothing show that a
  // layer just redrawn is used again; the others cover invalidation, a moved control, a new
  // drawing scale and a new screen scale.
  const Step steps[] = {
      {[] {}, false},
      {[&] { layer->Invalidate(); }, true},
      {[] {}, false},
      {[&] { p->SetRECT(IRECT(0, 0, 700, 600)); }, true},
      {[&] { g.Resize(800, 600, 2.f); }, true},
      {[&] { g.SetScreenScale(1.5f); }, true},
      {[] {}, false},
  };
  for (const Step& s : steps) {
    // Comparing the count before and after one paint keeps the steps independent and would also
    // show up a layer drawn twice.
    const int before = redrawn;
    s.change();
    g.Draw();
    EXPECT_EQ(redrawn - before, s.redraws ? 1 : 0);
  }
  EXPECT_EQ(Rec().LiveLayers(), 1);  // each new layer freed the one it replaced
  layer.reset();
  EXPECT_EQ(Rec().LiveLayers(), 0);
}

TEST_F(GraphicsLayer, LayerCoversWholePixelsAroundAFractionalRectangle) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  ILayerPtr layer;
  // There is no CheckLayer here, so each paint makes a new layer with bounds that belong to the
  // current scale.
  p->draw = [&](IGraphics& gr) {
    gr.StartLayer(p, IRECT(10.3f, 20.6f, 110.2f, 60.5f));
    layer = gr.EndLayer();
  };
  struct Case { float scale; IRECT bounds; int w, h; };
  // Edges are rounded outwards in pixels and then turned back into layout units. At scale 2 the
  // top 20.6 is pixel 41.2, rounded down to 41, which is 20.5; the right edge 110.2 is pixel
  // 220.4, rounded up to 221, which is 110.5. The width is 221 - 20 = 201 pixels.
  const Case cases[] = {
      {1.f, IRECT(10, 20, 111, 61), 101, 41},
      {2.f, IRECT(10, 20.5f, 110.5f, 60.5f), 201, 80},
  };
  for (const Case& c : cases) {
    g.Resize(800, 600, c.scale);
    g.Draw();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Bounds(), c.bounds);
    EXPECT_EQ(layer->PixelWidth(), c.w);
    EXPECT_EQ(layer->PixelHeight(), c.h);
  }
}

TEST_F(GraphicsLayer, ALayerFromAnotherRendererIsNotReused) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  ILayerPtr layer;
  p->draw = [&](IGraphics& gr) {
    if (!gr.CheckLayer(layer)) {
      gr.StartLayer(p, IRECT(0, 0, 10, 10));
      layer = gr.EndLayer();
    }
  };
  g.Draw();
  EXPECT_TRUE(g.CheckLayer(layer));
  RecordingBackend other;
  // The layer's pixels belong to the renderer that made it, so it must fail the check here even
  // though nothing about the control has changed.
  g.AttachBackend(&other);
  EXPECT_FALSE(g.CheckLayer(layer));
  // Null brings back the context's own renderer, and the old layer is valid again because it was
  // only refused, not dropped. It also detaches other before that local is destroyed.
  g.AttachBackend(nullptr);
  EXPECT_TRUE(g.CheckLayer(layer));
  EXPECT_FALSE(g.CheckLayer(nullptr));
  EXPECT_EQ(g.EndLayer(), nullptr);  // nothing started
}

// ----- Bitmaps and fonts -----

TEST_F(GraphicsLayer, BitmapsLoadByNameAndAMissingOneHasNoData) {
  const IBitmap logo = g.LoadBitmap(kLogoResource);
  ASSERT_TRUE(logo.GetAPIBitmap());
  EXPECT_EQ(logo.W(), 256);
  EXPECT_EQ(logo.H(), 256);
  // Equal pointers show that the second load shares the picture instead of decoding it again.
  EXPECT_EQ(g.LoadBitmap(kLogoResource).GetAPIBitmap(), logo.GetAPIBitmap());  // cached
  const IBitmap missing = g.LoadBitmap("No-Such-Picture.png");
  EXPECT_FALSE(missing.GetAPIBitmap());
  EXPECT_EQ(missing.W(), 0);
  static const unsigned char notPng[] = "this is not a picture";
  RegisterEmbeddedResource("broken.png", notPng, sizeof(notPng));
  EXPECT_FALSE(g.LoadBitmap("broken.png").GetAPIBitmap());
  // The registration is not tied to this context, so the name is removed to keep it from reaching
  // other tests.
  UnregisterEmbeddedResource("broken.png");

  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  // Drawing the missing bitmap must be harmless and leave no trace: of the two calls only the logo
  // is recorded.
  p->draw = [&](IGraphics& gr) {
    gr.DrawFittedBitmap(missing, IRECT(0, 0, 50, 50));
    gr.DrawFittedBitmap(logo, IRECT(10, 20, 110, 120));
  };
  g.Draw();
  const auto images = Rec().CallsOf(Op::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, IRECT(10, 20, 110, 120));
}

TEST(FontFace, OnlyWellFormedTrueTypeDataIsAccepted) {
  const EmbeddedResource real = FindEmbeddedResource(kRegularFontResource);
  RegisterGraphicsResources();
  ASSERT_TRUE(FindEmbeddedResource(kRegularFontResource)) << "fonts missing: run scripts/install.sh";
  const EmbeddedResource font = FindEmbeddedResource(kRegularFontResource);
  std::vector<unsigned char> bytes(font.data, font.data + font.size);
  (void)real;

  // Each case changes its own copy of a good font, so it has exactly one defect and a refusal can
  // be traced to it.
  auto mutate = [&](std::function<void(std::vector<unsigned char>&)> f) {
    std::vector<unsigned char> copy = bytes;
    f(copy);
    return copy;
  };
  struct Case { const char* what; std::vector<unsigned char> data; bool ok; };
  std::vector<Case> cases;
  cases.push_back({"the real font", bytes, true});
  cases.push_back({"a web font signature", mutate([](auto& b) { b[0] = 'w'; b[1] = 'O'; b[2] = 'F'; b[3] = 'F'; }), false});
  cases.push_back({"an OpenType CFF signature", mutate([](auto& b) { b[0] = 'O'; b[1] = 'T'; b[2] = 'T'; b[3] = 'O'; }), false});
  // A TrueType file starts with a 12-byte header, followed by 16 bytes for each table. This copy
  // ends just where the first table record should begin.
  cases.push_back({"a header only", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12), false});
  cases.push_back({"too short for a header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6), false});
  // Byte 12 starts the first table record and the table's offset sits 8 bytes into it, highest
  // byte first. Setting that byte to 0x7F moves the table about 2 GB into the file.
  cases.push_back({"a table offset past the end", mutate([](auto& b) { b[12 + 8] = 0x7F; }), false});
  // Bytes 4 and 5 hold the number of tables. 65535 records of 16 bytes each would need about 1 MB
  // for the directory alone.
  cases.push_back({"a table count beyond the data", mutate([](auto& b) { b[4] = 0xFF; b[5] = 0xFF; }), false});
  for (const Case& c : cases) {
    std::string error;
    const auto face = FontFace::FromBytes(c.data.data(), c.data.size(), &error);
    EXPECT_EQ(face != nullptr, c.ok) << c.what;
    if (!c.ok) {
      // A refusal has to come with a reason, so that the caller has something to report.
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

TEST_F(GraphicsLayer, LoadFontRegistersOnlyRealFonts) {
  EXPECT_TRUE(g.LoadFont("MonoFont_Bold", kBoldFontResource));
  EXPECT_TRUE(g.HasFont("MonoFont_Bold"));
  EXPECT_FALSE(g.LoadFont("Missing", "no-such-font.ttf"));
  EXPECT_FALSE(g.HasFont("Missing"));
  static const unsigned char woff[] = {'w', 'O', 'F', 'F', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The name ends in .ttf but the bytes start with a web font signature, so the refusal has to
  // come from the content and not from the name.
  RegisterEmbeddedResource("fake.ttf", woff, sizeof(woff));
  EXPECT_FALSE(g.LoadFont("Fake", "fake.ttf"));
  UnregisterEmbeddedResource("fake.ttf");
  // A style naming an unknown font still measures with the default face.
  IRECT r;
  EXPECT_GT(g.MeasureText(IText(14, COLOR_BLACK, "Missing"), "abc", r), 0.f);
}

// ----- Modal UI -----

TEST_F(GraphicsLayer, ScriptedMenusPickItemsAlongTheirPath) {
  Probe* p = Add(IRECT(0, 0, 100, 100), "P");
  // Separators and disabled items take up an index too: the heading is 0, the separator 1, the
  // submenu 2 and "Copy DNA" 3.
  IPopupMenu menu("Preamp DNA");
  menu.AddItem("PREAMP STAGE 1", -1, IPopupMenu::Item::kDisabled);
  menu.AddSeparator();
  // The pointer is kept after the submenu is added because a choice inside it is reported with the
  // submenu itself, not with the menu that was opened.
  auto* presets = new IPopupMenu("Set preamp stage to");
  presets->AddItem("Standard amplifier");
  presets->AddItem("Cold Cathode");
  menu.AddSubmenuItem("Set preamp stage to", presets);
  menu.AddItem("Copy DNA");
  ScriptedMenuResponder responder;
  g.SetMenuResponder(&responder);
  // The path lists item texts from the opened menu down to the choice. A null menu and index -1
  // stand for no choice.
  struct Case { std::vector<std::string> path; IPopupMenu* menu; int index; };
  const Case cases[] = {
      {{"Copy DNA"}, &menu, 3},
      {{"Set preamp stage to", "Cold Cathode"}, presets, 1},
      {{"PREAMP STAGE 1"}, nullptr, -1},           // disabled: refused
      {{"Set preamp stage to"}, nullptr, -1},      // a submenu item is no choice
      {{"Paste DNA"}, nullptr, -1},                // not in the menu
      {{}, nullptr, -1},                           // dismissed
  };
  for (const Case& c : cases) {
    // The answer has to be in place before the menu opens, since CreatePopupMenu returns only when
    // the choice is settled.
    if (c.path.empty()) responder.Dismiss();
    else responder.Pick(c.path);
    IPopupMenu* result = g.CreatePopupMenu(*p, menu, IRECT(5, 5, 5, 5), 7);
    EXPECT_EQ(result, c.menu);
    ASSERT_FALSE(p->selections.empty());
    // The control is told of each outcome, including no choice, and the 7 passed in comes back so
    // that it knows which value the menu was opened for.
    EXPECT_EQ(p->selections.back().menu, c.menu);
    EXPECT_EQ(p->selections.back().index, c.index);
    EXPECT_EQ(p->selections.back().valIdx, 7);
  }
  // The disabled item, the submenu item and the unknown text are refused. Dismissing is an answer
  // of its own and is not counted.
  EXPECT_EQ(responder.Refused(), 3);
  ASSERT_EQ(responder.Shown().size(), std::size(cases));
  const std::vector<std::string> items = {"PREAMP STAGE 1", "-", "Set preamp stage to", "Copy DNA"};
  EXPECT_EQ(responder.Shown()[0].items, items);
  EXPECT_FALSE(responder.Shown()[0].enabled[0]);
  EXPECT_EQ(responder.Shown()[0].title, "Preamp DNA");
}

TEST_F(GraphicsLayer, WithoutAWindowModalsEndAtOnce) {
  Probe* p = Add(IRECT(0, 0, 100, 100), "P");
  IPopupMenu menu;
  menu.AddItem("One");
  // No host is set, so there is nothing to run a modal loop. The call returns without a choice and
  // the control still gets its callback, so code waiting for an answer is not left hanging.
  EXPECT_EQ(g.CreatePopupMenu(*p, menu, IRECT()), nullptr);
  ASSERT_EQ(p->selections.size(), 1u);
  EXPECT_EQ(p->selections[0].menu, nullptr);
  // A box with only an OK button can give no other answer, while a question without a user ends as
  // a cancel.
  EXPECT_EQ(g.ShowMessageBox("text", "caption", EMsgBoxType::OK), EMsgBoxResult::OK);
  // Starts at a value that is not expected, so the check afterwards also proves that the
  // completion ran.
  EMsgBoxResult got = EMsgBoxResult::YES;
  EXPECT_EQ(g.ShowMessageBox("text", "caption", EMsgBoxType::YESNOCANCEL, [&](EMsgBoxResult r) { got = r; }),
            EMsgBoxResult::CANCEL);
  EXPECT_EQ(got, EMsgBoxResult::CANCEL);
  WDL_String file("proposal.tbx"), folder("/tmp/");
  bool called = false;
  g.PromptForFile(file, folder, EFileAction::Save, "tbx", [&](const WDL_String& f, const WDL_String&) {
    called = true;
    EXPECT_TRUE(f.Empty());
  });
  EXPECT_TRUE(called);
  // The proposed name must not survive, or the caller could take "proposal.tbx" for the user's
  // choice.
  EXPECT_TRUE(file.Empty());
  WDL_String clip;
  EXPECT_FALSE(g.GetTextFromClipboard(clip));
  EXPECT_FALSE(g.SetTextInClipboard("x"));
  EXPECT_FALSE(g.OpenURL("https://example.invalid/"));
}

TEST_F(GraphicsLayer, DialogsGoThroughTheInstalledDialogsAndReachPlugInCode) {
  ScriptedDialogs scripted;
  g.SetDialogs(&scripted);
  EXPECT_EQ(DialogsOfGraphics(&g), &scripted);
  // Answers are queued before the dialog is shown, because the call returns with the result.
  scripted.AnswerMessageBox(EMsgBoxResult::NO);
  EXPECT_EQ(g.ShowMessageBox("Save your changes before continuing?", "Unsaved design", EMsgBoxType::YESNOCANCEL),
            EMsgBoxResult::NO);
  ASSERT_EQ(scripted.MessageBoxes().size(), 1u);
  EXPECT_EQ(scripted.MessageBoxes()[0].caption, "Unsaved design");

  const std::string dir = testing::TempDir();
  // The answer has no extension, and "design" must reach the completion as "design.tbx". The file
  // argument is updated to the same full path.
  scripted.AnswerFileDialog(dir + "design");
  WDL_String file("Untitled.tbx"), folder(dir);
  std::string completed;
  g.PromptForFile(file, folder, EFileAction::Save, "tbx",
                  [&](const WDL_String& f, const WDL_String& d) { completed = std::string(f.Get()) + "|" + d.Get(); });
  EXPECT_EQ(completed, dir + "design.tbx|" + DialogFolderOf(dir + "design.tbx"));
  EXPECT_EQ(file.Str(), dir + "design.tbx");
  ASSERT_EQ(scripted.FileDialogs().size(), 1u);
  // The record holds what was asked for, the proposed name, even though the caller's string has
  // been overwritten with the answer by now.
  EXPECT_EQ(scripted.FileDialogs()[0].fileName, "Untitled.tbx");
  EXPECT_EQ(scripted.FileDialogs()[0].extension, "tbx");
  // The context holds a plain pointer, so it is detached before the local object goes out of
  // scope.
  g.SetDialogs(nullptr);
  EXPECT_NE(DialogsOfGraphics(&g), &scripted);
}

// A window stand-in: each modal step runs the next scripted user action and counts as a timer tick.
class ScriptedHost : public GraphicsWindowHost {
 public:
  explicit ScriptedHost(IGraphics& g) : mG(g) {}
  void RequestRepaint() override {}
  void SetCursor(ECursor c) override { cursor = c; }
  bool SetClipboardText(const std::string& t) override {
    clipboard = t;
    return true;
  }
  bool GetClipboardText(std::string& t) override {
    // An empty clipboard is reported as a failure, so callers can tell it from text.
    t = clipboard;
    return !clipboard.empty();
  }
  bool OpenURL(const std::string& url) override {
    opened = url;
    return true;
  }
  bool RunModalStep() override {
    ++ticks;
    mG.Draw();  // the window keeps painting under the modal
    // A false result tells the modal loop that the window is going away. With no actions left and
    // closing unset the loop carries on, so a test must script enough steps to end its modal.
    if (actions.empty()) return !closing;
    auto action = actions.front();
    // The action is taken off the queue before it runs. It may open another modal that calls this
    // method again, and that inner loop must find the next action, not the same one.
    actions.pop_front();
    action();
    return !closing;
  }
  void ResizeWindow(int, int) override {}

  std::deque<std::function<void()>> actions;
  int ticks = 0;
  bool closing = false;
  ECursor cursor = ECursor::ARROW;
  std::string clipboard, opened;

 private:
  IGraphics& mG;
};

TEST_F(GraphicsLayer, InWindowMenuRunsANestedLoopUntilAnItemIsClicked) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  IPopupMenu menu("Script");
  menu.AddItem("New blank script");
  menu.AddItem("Copy all");
  menu.AddItem("Paste");
  IRECT target;
  // The steps are queued before the menu opens, because CreatePopupMenu does not return until they
  // have run. The item's rectangle is known only once the menu is laid out, so the first step
  // looks it up for the later ones.
  host.actions.push_back([&] {
    auto* overlay = dynamic_cast<MenuOverlay*>(g.GetOverlay());
    ASSERT_TRUE(overlay);
    target = overlay->Levels().front().items[2];
    g.OnMouseUp(target.MW(), target.MH(), IMouseMod(true));  // the release of the opening press: ignored
  });
  host.actions.push_back([&] { g.OnMouseOver(target.MW(), target.MH(), IMouseMod()); });
  host.actions.push_back([&] { g.OnMouseDown(target.MW(), target.MH(), IMouseMod(true)); });
  host.actions.push_back([&] { g.OnMouseUp(target.MW(), target.MH(), IMouseMod(true)); });
  g.OnMouseDown(400, 300, IMouseMod(true));  // the probe logs the press; the menu opens from the test
  // The rectangle has no size, so the menu opens at a point, the place of the press.
  IPopupMenu* result = g.CreatePopupMenu(*p, menu, IRECT(400, 300, 400, 300));
  EXPECT_EQ(result, &menu);
  EXPECT_EQ(menu.GetChosenItemIdx(), 2);
  // One tick for each scripted step: the menu stayed open through the stray release, the move and
  // the press, and closed on the second release.
  EXPECT_EQ(host.ticks, 4);
  EXPECT_EQ(g.ModalDepth(), 0);
  EXPECT_EQ(g.GetOverlay(), nullptr);
  // The overlay was painted above the controls while open.
  EXPECT_FALSE(Rec().TextCalls("Copy all").empty());
}

TEST_F(GraphicsLayer, InWindowMenuFollowsTheKeyboardIntoSubmenusAndPastDisabledItems) {
  Probe* p = Add(IRECT(0, 0, 800, 600), "P");
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  IPopupMenu menu("Power Amp DNA");
  auto* presets = new IPopupMenu("Set Power Amp to");
  presets->AddItem("Default");
  presets->AddItem("Transparent without gain");
  menu.AddSubmenuItem("Set Power Amp to", presets);
  menu.AddSeparator();
  menu.AddItem("Copy DNA", -1, IPopupMenu::Item::kDisabled);
  menu.AddItem("Paste DNA");
  struct Case { std::vector<int> keys; IPopupMenu* menu; int index; };
  // The items are the submenu at 0, the separator at 1, the disabled item at 2 and "Paste DNA" at
  // 3. In the second case Right opens the submenu with nothing marked, so the first Down marks 0
  // and the second marks 1.
  const Case cases[] = {
      {{kVK_DOWN, kVK_DOWN, kVK_RETURN}, &menu, 3},                         // skips the separator and the disabled item
      {{kVK_DOWN, kVK_RIGHT, kVK_DOWN, kVK_DOWN, kVK_RETURN}, presets, 1},  // into the submenu
      {{kVK_UP, kVK_RETURN}, &menu, 3},                                     // Up from nothing starts at the end
      {{kVK_DOWN, kVK_RIGHT, kVK_ESCAPE, kVK_ESCAPE}, nullptr, -1},         // Escape closes a level at a time
  };
  for (const Case& c : cases) {
    // One key per modal step. The key is captured by value because the loop variable is gone by
    // the time the step runs; g is a member and needs the named capture.
    for (int vk : c.keys) host.actions.push_back([&g = g, vk] { g.OnKeyDown(0, 0, IKeyPress("", vk)); });
    IPopupMenu* result = g.CreatePopupMenu(*p, menu, IRECT(100, 100, 100, 100));
    EXPECT_EQ(result, c.menu);
    EXPECT_EQ(p->selections.back().index, c.index);
    // If a case ends early, its unused keys must not be played into the next menu.
    host.actions.clear();
  }
}

TEST_F(GraphicsLayer, MessageBoxAnswersFromKeysAndAClosingWindowCancels) {
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  struct Case { EMsgBoxType type; int vk; const char* utf8; EMsgBoxResult expected; };
  // Return takes the first button and Escape the cancel, but a box with only OK has no cancel, so
  // Escape there answers OK.
  const Case cases[] = {
      {EMsgBoxType::YESNOCANCEL, kVK_RETURN, "", EMsgBoxResult::YES},
      {EMsgBoxType::YESNOCANCEL, kVK_ESCAPE, "", EMsgBoxResult::CANCEL},
      {EMsgBoxType::YESNOCANCEL, 'N', "n", EMsgBoxResult::NO},
      {EMsgBoxType::OK, kVK_ESCAPE, "", EMsgBoxResult::OK},
  };
  for (const Case& c : cases) {
    host.actions.push_back([&] { g.OnKeyDown(10, 10, IKeyPress(c.utf8, c.vk)); });
    EMsgBoxResult completion = EMsgBoxResult::OK;
    EXPECT_EQ(g.ShowMessageBox("Question?", "Caption", c.type, [&](EMsgBoxResult r) { completion = r; }), c.expected);
    EXPECT_EQ(completion, c.expected);
  }
  // No key is scripted, so the first modal step reports the closing window, and that alone must
  // end the box as a cancel.
  host.closing = true;
  EXPECT_EQ(g.ShowMessageBox("Question?", "Caption", EMsgBoxType::YESNOCANCEL), EMsgBoxResult::CANCEL);
}

TEST_F(GraphicsLayer, MessageBoxTextStaysInsideTheBox) {
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  // The run of 120 letters has no space in it, so wrapping at spaces is not enough and the line
  // has to be broken inside the word.
  const std::string path = "\"/home/someone/Documents/Tubrix/Presets/" + std::string(120, 'x') + ".tbx\" already exists.";
  host.actions.push_back([&] {
    // Clearing and painting once here leaves a record that starts with a single full paint of the
    // open box, before Escape closes it.
    Rec().Clear();
    g.Draw();
    g.OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
  });
  g.ShowMessageBox((path + "\nDo you want to replace it?").c_str(), "Replace file", EMsgBoxType::YESNOCANCEL);
  const auto texts = Rec().CallsOf(Op::Text);
  ASSERT_FALSE(texts.empty());
  // No controls are attached, so the first two fills of the paint belong to the box.
  const IRECT box = Rec().CallsOf(Op::FillRect).at(1).rect;  // the shade, then the box
  for (const auto& t : texts) {
    EXPECT_GE(t.rect.L, box.L) << t.text.text;
    EXPECT_LE(t.rect.R, box.R) << t.text.text;
  }
  // The line break in the message starts a new line, so the short question must show up whole as a
  // text call of its own.
  EXPECT_FALSE(Rec().TextCalls("Do you want to replace it?").empty());
}

TEST_F(GraphicsLayer, ABoxOpenedFromACompletionRunsInsideTheFirstOne) {
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  int depthInside = 0;
  host.actions.push_back([&] { g.OnKeyDown(0, 0, IKeyPress("y", 'Y')); });
  // This step runs in the second box's loop: the key in the first step has already ended the first
  // box, and its completion has opened the next one.
  host.actions.push_back([&] {
    depthInside = g.ModalDepth();
    g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN));
  });
  EMsgBoxResult second = EMsgBoxResult::CANCEL;
  g.ShowMessageBox("First?", "One", EMsgBoxType::YESNOCANCEL, [&](EMsgBoxResult r) {
    ASSERT_EQ(r, EMsgBoxResult::YES);
    // The call blocks inside the completion, so the outer ShowMessageBox returns only after the
    // second box has been answered.
    second = g.ShowMessageBox("Done.", "Two", EMsgBoxType::OK);
  });
  EXPECT_EQ(depthInside, 1);  // the first box had closed before its completion ran
  EXPECT_EQ(second, EMsgBoxResult::OK);
  EXPECT_EQ(g.ModalDepth(), 0);
}

TEST_F(GraphicsLayer, WindowServicesGoToTheWindow) {
  ScriptedHost host(g);
  g.SetWindowHost(&host);
  // A cursor can also be given as a number, which is turned into an ECursor before it reaches the
  // window; 11 has to arrive as HAND.
  g.SetMouseCursor(11);
  EXPECT_EQ(host.cursor, ECursor::HAND);
  g.SetMouseCursor(ECursor::ARROW);
  EXPECT_EQ(host.cursor, ECursor::ARROW);
  EXPECT_TRUE(g.SetTextInClipboard("12 34 56"));
  WDL_String back;
  // The text makes the full trip through the host's stored clipboard, so this checks both
  // directions.
  EXPECT_TRUE(g.GetTextFromClipboard(back));
  EXPECT_EQ(back.Str(), "12 34 56");
  EXPECT_TRUE(g.OpenURL("https://tubrix.example/"));
  EXPECT_EQ(host.opened, "https://tubrix.example/");
}

}  // namespace
