// The in-window message box's layout at any window size: scaled with the controls' layout, centred, and
// never with a button outside the window, whatever the length of its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/modal_overlay.h"

namespace {

// Edges that coincide count as inside; the thousandth of a pixel absorbs float rounding in scaled
// coordinates.
bool Inside(const IRECT& inner, const IRECT& outer) {
  return inner.L >= outer.L - 1e-3f && inner.T >= outer.T - 1e-3f && inner.R <= outer.R + 1e-3f &&
         inner.B <= outer.B + 1e-3f;
}

TEST(MessageBoxLayout, ScalesWithTheLayoutAndStaysCentredAtEverySize) {
  struct Case { int w, h; float expectedScale; };
  // The expected scale is the smaller of w / 1392 and h / 783, so the whole layout fits. At 2072 x
  // 400 the height decides (0.51 against 1.49), at 700 x 2000 the width. 700 x 394 is nearly
  // proportional, yet the width still wins, 0.5029 against 0.5032.
  const Case cases[] = {
      {1392, 783, 1.f}, {700, 394, 700.f / 1392.f}, {464, 261, 261.f / 783.f},
      {2784, 1566, 2.f}, {2072, 400, 400.f / 783.f}, {700, 2000, 700.f / 1392.f},
  };
  IGraphics g(1392, 783);
  g.SetLayoutReferenceSize(1392, 783);
  MessageBoxOverlay box(g, "Save your changes before continuing?", "Unsaved design", EMsgBoxType::YESNOCANCEL);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    g.Resize(c.w, c.h, 1.f, false);
    // One box serves all the sizes, so it has to be laid out again after each Resize, before its
    // rectangles are read.
    box.OnResize();
    EXPECT_NEAR(g.GetLayoutScale(), c.expectedScale, 1e-4f);
    const IRECT b = box.BoxRect();
    EXPECT_NEAR(b.W(), 480.f * c.expectedScale, 0.05f);
    EXPECT_NEAR(b.MW(), c.w / 2.f, 0.01f);
    EXPECT_NEAR(b.MH(), c.h / 2.f, 0.01f);
    // Fatal on a mismatch, so the loop below never asks for a button that does not exist.
    ASSERT_EQ(box.NButtons(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(Inside(box.ButtonRect(i), b)) << box.ButtonLabel(i);
      EXPECT_NEAR(box.ButtonRect(i).W(), 80.f * c.expectedScale, 0.05f);
    }
    // Yes, No, Cancel from left to right, apart.
    EXPECT_LT(box.ButtonRect(0).R, box.ButtonRect(1).L);
    EXPECT_LT(box.ButtonRect(1).R, box.ButtonRect(2).L);
  }
}

TEST(MessageBoxLayout, ATextTooLongForTheWindowShrinksTheBoxUntilItsButtonsFit) {
  IGraphics g(464, 261);
  g.SetLayoutReferenceSize(1392, 783);
  std::string reason = "Could not open Tubrix design:\n";
  // Forty more lines of text, in a window where the layout scale is only 261 / 783, a third.
  for (int i = 0; i < 40; ++i) reason += "/a/rather/deep/folder/of/designs/" + std::to_string(i) + "\n";
  MessageBoxOverlay box(g, reason, "Tubrix", EMsgBoxType::OK);
  EXPECT_TRUE(Inside(box.BoxRect(), g.GetBounds()));
  ASSERT_EQ(box.NButtons(), 1);
  EXPECT_TRUE(Inside(box.ButtonRect(0), g.GetBounds()));
  // A rectangle collapsed to nothing could still pass Inside, so the button must also have some
  // width.
  EXPECT_GT(box.ButtonRect(0).W(), 0.f);
}

TEST(MessageBoxLayout, WithoutAReferenceSizeTheBoxKeepsItsOwnSizeAndFollowsTheWindow) {
  IGraphics g(800, 600);
  EXPECT_EQ(g.GetLayoutScale(), 1.f);
  MessageBoxOverlay box(g, "Replace it?", "Replace file", EMsgBoxType::YESNOCANCEL);
  EXPECT_NEAR(box.BoxRect().W(), 480.f, 0.01f);
  // Still wider than the box's 480, so the width can stay while the centre moves to (300, 150).
  g.Resize(600, 300, 1.f, false);
  box.OnResize();
  EXPECT_NEAR(box.BoxRect().W(), 480.f, 0.01f);
  EXPECT_NEAR(box.BoxRect().MW(), 300.f, 0.01f);
  EXPECT_NEAR(box.BoxRect().MH(), 150.f, 0.01f);
}

}  // namespace
