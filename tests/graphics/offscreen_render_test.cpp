// Off-screen renders through the real renderer, checked at probe pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/offscreen.h"
#include "platform/graphics/png_file.h"
#include "platform/system/embedded_resources.h"

namespace {

struct Picture {
  int w = 0;
  int h = 0;
  std::vector<unsigned char> rgba;
  IColor At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return IColor(rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2]);
  }
  bool Dark(int x, int y) const {
    const IColor c = At(x, y);
    return c.R + c.G + c.B < 3 * 128;
  }
  // Bounding box of dark pixels inside r (empty when none).
  IRECT InkBox(const IRECT& r) const {
    int l = w, t = h, rr = -1, b = -1;
    for (int y = std::max(0, int(r.T)); y < std::min(h, int(r.B)); ++y)
      for (int x = std::max(0, int(r.L)); x < std::min(w, int(r.R)); ++x)
        if (Dark(x, y)) {
          l = std::min(l, x);
          t = std::min(t, y);
          rr = std::max(rr, x);
          b = std::max(b, y);
        }
    if (rr < 0) return IRECT();
    return IRECT(float(l), float(t), float(rr + 1), float(b + 1));
  }
  int InkCount(const IRECT& r) const {
    int n = 0;
    for (int y = std::max(0, int(r.T)); y < std::min(h, int(r.B)); ++y)
      for (int x = std::max(0, int(r.L)); x < std::min(w, int(r.R)); ++x) n += Dark(x, y) ? 1 : 0;
    return n;
  }
};

bool Near(const IColor& a, const IColor& b, int tolerance = 8) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance &&
         std::abs(a.A - b.A) <= tolerance;
}

// A control that draws whatever the test hands it.
class LambdaControl : public IControl {
 public:
  explicit LambdaControl(const IRECT& r, std::function<void(IGraphics&, LambdaControl&)> draw)
      : IControl(r), mDraw(std::move(draw)) {}
  void Draw(IGraphics& g) override { mDraw(g, *this); }
  ILayerPtr layer;

 private:
  std::function<void(IGraphics&, LambdaControl&)> mDraw;
};

class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = OffscreenContext::Create(&error);
    ASSERT_TRUE(context) << error;
    graphics = std::make_unique<IGraphics>(600, 300, 1.f);
    graphics->AttachPanelBackground(COLOR_WHITE);
  }
  Picture Render() {
    Picture p;
    EXPECT_TRUE(context->Render(*graphics, p.rgba, p.w, p.h));
    return p;
  }
  void Add(std::function<void(IGraphics&, LambdaControl&)> draw) {
    graphics->AttachControl(new LambdaControl(graphics->GetBounds(), std::move(draw)));
  }

  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<IGraphics> graphics;
};

TEST_F(OffscreenRender, RoundedFillCoversItsShapeAndLeavesTheCornersOut) {
  Add([](IGraphics& g, LambdaControl&) { g.FillRoundRect(COLOR_RED, IRECT(100, 50, 300, 150), 30.f); });
  const Picture p = Render();
  ASSERT_EQ(p.w, 600);
  ASSERT_EQ(p.h, 300);
  struct Probe { int x, y; IColor expected; };
  const Probe probes[] = {
      {200, 100, COLOR_RED},    // centre
      {101, 100, COLOR_RED},    // left edge, middle
      {200, 51, COLOR_RED},     // top edge, middle
      {102, 52, COLOR_WHITE},   // inside the bounding box but outside the rounded corner
      {297, 147, COLOR_WHITE},  // the opposite corner
      {99, 100, COLOR_WHITE},   // left of the shape
      {305, 100, COLOR_WHITE},  // right of the shape
  };
  for (const Probe& probe : probes) {
    EXPECT_TRUE(Near(p.At(probe.x, probe.y), probe.expected))
        << "at " << probe.x << "," << probe.y << ": " << p.At(probe.x, probe.y).R << " " << p.At(probe.x, probe.y).G
        << " " << p.At(probe.x, probe.y).B;
  }
}

TEST_F(OffscreenRender, TextInBothFontsLandsInsideItsMeasuredBox) {
  ASSERT_TRUE(graphics->LoadFont("MonoFont_Large", kRegularFontResource));
  ASSERT_TRUE(graphics->LoadFont("MonoFont_Bold", kBoldFontResource));
  const IRECT regularCell(20, 20, 580, 120);
  const IRECT boldCell(20, 160, 580, 260);
  IRECT regularBox = regularCell, boldBox = boldCell;
  const IText regular(40.f, COLOR_BLACK, "MonoFont_Large", EAlign::Near, EVAlign::Middle);
  const IText bold(40.f, COLOR_BLACK, "MonoFont_Bold", EAlign::Near, EVAlign::Middle);
  const float w1 = graphics->MeasureText(regular, "TUBRIX 1.0", regularBox);
  const float w2 = graphics->MeasureText(bold, "TUBRIX 1.0", boldBox);
  ASSERT_GT(w1, 0.f);
  ASSERT_GT(w2, 0.f);
  Add([&](IGraphics& g, LambdaControl&) {
    g.DrawText(regular, "TUBRIX 1.0", regularCell);
    g.DrawText(bold, "TUBRIX 1.0", boldCell);
  });
  const Picture p = Render();
  for (const auto& [cell, box] : {std::pair{regularCell, regularBox}, std::pair{boldCell, boldBox}}) {
    const IRECT ink = p.InkBox(cell);
    ASSERT_FALSE(ink.Empty());
    // Glyphs stay inside the measured box (a pixel of antialiasing aside) and fill most of its width.
    EXPECT_GE(ink.L, box.L - 1.f);
    EXPECT_LE(ink.R, box.R + 1.f);
    EXPECT_GE(ink.T, box.T - 1.f);
    EXPECT_LE(ink.B, box.B + 1.f);
    EXPECT_GT(ink.W(), 0.8f * box.W());
  }
  // The bold face puts down more ink than the regular one.
  EXPECT_GT(p.InkCount(boldCell), p.InkCount(regularCell) * 1.15);
}

TEST_F(OffscreenRender, RotatedLabelRunsUpwardsInsideItsStrip) {
  const IRECT strip(40, 20, 80, 280);
  const IText style(24.f, COLOR_BLACK, nullptr, EAlign::Center, EVAlign::Middle, 270.f);
  Add([&](IGraphics& g, LambdaControl&) { g.DrawText(style, "PREAMP DNA", strip); });
  const Picture p = Render();
  const IRECT ink = p.InkBox(IRECT(0, 0, 600, 300));
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.H(), 3.f * ink.W());  // runs along the strip
  EXPECT_GE(ink.L, strip.L);
  EXPECT_LE(ink.R, strip.R);
  EXPECT_NEAR(ink.MH(), strip.MH(), 4.f);
  // Read bottom to top: the first letter (P, with its bowl at the top of the glyph) lies at the bottom,
  // so the lower end of the ink is the text's start; its stem side faces right in screen terms.
  const IRECT lowerQuarter(strip.L, ink.B - ink.H() / 4, strip.R, ink.B);
  const IRECT upperQuarter(strip.L, ink.T, strip.R, ink.T + ink.H() / 4);
  EXPECT_GT(p.InkCount(lowerQuarter), 0);
  EXPECT_GT(p.InkCount(upperQuarter), 0);
}

TEST_F(OffscreenRender, ClippedTextStopsAtTheClip) {
  const IRECT cell(20, 100, 580, 200);
  const IRECT clip(20, 100, 200, 200);
  Add([&](IGraphics& g, LambdaControl&) {
    g.PathClipRegion(clip);
    g.DrawText(IText(40.f, COLOR_BLACK, nullptr, EAlign::Near), "MMMMMMMMMMMMMMMM", cell);
    g.PathClipRegion();
    g.FillRect(COLOR_BLUE, IRECT(400, 20, 420, 40));  // after the clip is removed, drawing reaches everywhere
  });
  const Picture p = Render();
  EXPECT_GT(p.InkCount(IRECT(20, 100, 200, 200)), 0);
  EXPECT_EQ(p.InkCount(IRECT(201, 100, 580, 200)), 0);
  EXPECT_TRUE(Near(p.At(410, 30), COLOR_BLUE));
}

TEST_F(OffscreenRender, LayerKeepsItsContentTheRightWayUp) {
  const IRECT area(300, 40, 500, 240);
  Add([&](IGraphics& g, LambdaControl& self) {
    if (!g.CheckLayer(self.layer)) {
      g.StartLayer(&self, area);
      g.FillRect(COLOR_RED, IRECT(300, 40, 500, 80));    // top band
      g.FillRect(COLOR_BLUE, IRECT(300, 200, 500, 240));  // bottom band
      g.FillRect(COLOR_GREEN, IRECT(300, 80, 340, 200));  // left column
      self.layer = g.EndLayer();
    }
    g.DrawLayer(self.layer);
  });
  for (int pass = 0; pass < 2; ++pass) {  // drawn into the layer, then drawn again from the cached layer
    const Picture p = Render();
    EXPECT_TRUE(Near(p.At(400, 50), COLOR_RED)) << "pass " << pass;
    EXPECT_TRUE(Near(p.At(400, 230), COLOR_BLUE)) << "pass " << pass;
    EXPECT_TRUE(Near(p.At(310, 140), COLOR_GREEN)) << "pass " << pass;
    EXPECT_TRUE(Near(p.At(480, 140), COLOR_TRANSPARENT.WithOpacity(0.f), 300) &&
                Near(p.At(480, 140), COLOR_WHITE))
        << "pass " << pass;  // the layer's empty part shows the background
    EXPECT_TRUE(Near(p.At(290, 50), COLOR_WHITE)) << "pass " << pass;  // nothing outside the layer
  }
}

TEST_F(OffscreenRender, FittedBitmapShowsItsQuadrantsInPlace) {
  // A 2 x 2 picture: red, green over blue, white.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  static std::vector<unsigned char> png;
  ASSERT_TRUE(EncodePng(2, 2, pixels, png));
  RegisterEmbeddedResource("test-quadrants.png", png.data(), png.size());
  const IBitmap bitmap = graphics->LoadBitmap("test-quadrants.png");
  ASSERT_TRUE(bitmap.GetAPIBitmap());
  EXPECT_EQ(bitmap.W(), 2);
  EXPECT_EQ(bitmap.H(), 2);
  graphics->FillRect(COLOR_BLACK, IRECT());  // harmless outside a paint
  Add([&](IGraphics& g, LambdaControl&) {
    g.FillRect(COLOR_BLACK, IRECT(90, 90, 310, 310));
    g.DrawFittedBitmap(g.LoadBitmap("test-quadrants.png"), IRECT(100, 100, 300, 300));
  });
  graphics->Resize(600, 400, 1.f);
  const Picture p = Render();
  EXPECT_TRUE(Near(p.At(120, 120), COLOR_RED, 40));
  EXPECT_TRUE(Near(p.At(280, 120), COLOR_GREEN, 40));
  EXPECT_TRUE(Near(p.At(120, 280), COLOR_BLUE, 40));
  EXPECT_TRUE(Near(p.At(280, 280), COLOR_WHITE, 40));
  UnregisterEmbeddedResource("test-quadrants.png");
}

TEST_F(OffscreenRender, DrawScaleRendersMorePixelsForTheSameLayout) {
  Add([](IGraphics& g, LambdaControl&) { g.FillRect(COLOR_RED, IRECT(100, 100, 200, 200)); });
  graphics->Resize(600, 300, 2.f);
  const Picture p = Render();
  EXPECT_EQ(p.w, 1200);
  EXPECT_EQ(p.h, 600);
  EXPECT_TRUE(Near(p.At(205, 205), COLOR_RED));
  EXPECT_TRUE(Near(p.At(395, 395), COLOR_RED));
  EXPECT_TRUE(Near(p.At(405, 300), COLOR_WHITE));
}


// Characters Iosevka's Latin subset lacks come from the fallback faces: a name in Japanese or Greek shows,
// and the Latin letters around it measure as they always did.
TEST_F(OffscreenRender, CharactersTheEditorFontLacksDrawThroughTheFallbacks) {
  ASSERT_TRUE(graphics->LoadFont("MonoFont_Large", kRegularFontResource));
  const IText style(28.f, COLOR_BLACK, "MonoFont_Large", EAlign::Near, EVAlign::Middle);
  IRECT box;
  // Iosevka: 500 of 1000 units a character, ascender 965, descender -215, so 28 px of line give an advance
  // of 28 x 500 / 1180 = 11.86 px, stepped in tenths (11.8) and rounded to 12 pixels.
  EXPECT_FLOAT_EQ(graphics->MeasureText(style, "naïve café;", box), 11 * 12.f);
  // Droid Sans Fallback: 256 units a character over 267 + 68 units of line: 28 x 256 / 335 = 21.4 px, 21.3
  // in tenths, 21 pixels.
  EXPECT_FLOAT_EQ(graphics->MeasureText(style, "日本語", box), 3 * 21.f);
  EXPECT_FLOAT_EQ(graphics->MeasureText(style, "naïve café; 日本語 テスト", box), 13 * 12.f + 6 * 21.f);

  const IRECT japanese(20, 20, 580, 120);
  const IRECT greek(20, 160, 580, 260);
  const std::string latin = "naïve café; ";
  const float latinWidth = 12 * 12.f;
  Add([&](IGraphics& g, LambdaControl&) {
    g.DrawText(style, "naïve café; 日本語 テスト", japanese);
    g.DrawText(style, "Ωμέγα Кириллица", greek);
  });
  const Picture p = Render();
  // Past "café; " the ideographs and the katakana put down ink all the way to the measured end.
  const IRECT after(japanese.L + latinWidth + 1.f, japanese.T, japanese.R, japanese.B);
  const IRECT ink = p.InkBox(after);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LT(ink.L, after.L + 6.f);
  EXPECT_NEAR(ink.R, japanese.L + 13 * 12.f + 6 * 21.f, 4.f);
  EXPECT_GT(p.InkCount(IRECT(after.L, japanese.T, after.L + 3 * 21.f, japanese.B)), 150);
  const IRECT greekInk = p.InkBox(greek);
  ASSERT_FALSE(greekInk.Empty());
  IRECT greekBox = greek;
  const float greekWidth = graphics->MeasureText(style, "Ωμέγα Кириллица", greekBox);
  EXPECT_GT(greekInk.W(), 0.85f * greekWidth);
}
}  // namespace
