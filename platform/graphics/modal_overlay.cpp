/*
 * Runs pop-up menus and message boxes as overlays drawn inside the window. An open menu is a stack
 * of levels, root first: mouse and key handlers find an item, highlight it, push its submenu as a
 * further level or choose it. The message box wraps its text and places its buttons in a layout
 * step, and drawing and hit tests then read those stored rectangles. Either overlay ends by
 * storing mResult, setting mDone and asking for a repaint.
 */
#include "platform/graphics/modal_overlay.h"

#include <algorithm>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/ipopupmenu.h"

namespace {

// The platform's own neutral look, the same in every theme.
constexpr IColor kMenuFill(255, 246, 245, 241);
constexpr IColor kMenuBorder(255, 60, 60, 60);
constexpr IColor kHighlight(255, 123, 140, 156);
constexpr IColor kTextColour(255, 20, 20, 20);
constexpr IColor kDisabledText(255, 150, 150, 150);
constexpr IColor kSeparator(255, 190, 190, 190);
constexpr IColor kShade(90, 0, 0, 0);
constexpr IColor kCaptionFill(255, 213, 188, 112);

// Menus use these lengths unscaled; the message box multiplies kPadding and kFontSize by its own
// scale.
constexpr float kItemHeight = 22.f;
constexpr float kSeparatorHeight = 9.f;
constexpr float kPadding = 10.f;
constexpr float kArrowRoom = 18.f;
constexpr float kFontSize = 14.f;
// Message box lengths at layout scale 1.
constexpr float kLineHeight = 18.f;
constexpr float kCaptionHeight = 26.f;
constexpr IColor kButtonFill(255, 225, 223, 216);

IText MenuText(const IColor& c, EAlign align = EAlign::Near) {
  return IText(kFontSize, c, DEFAULT_FONT, align, EVAlign::Middle);
}

float TextWidth(IGraphics& g, const IText& style, const std::string& s) {
  IRECT r;
  return s.empty() ? 0.f : g.MeasureText(style, s.c_str(), r);
}

}  // namespace

// ----- Menu -----

MenuOverlay::MenuOverlay(IGraphics& g, IPopupMenu& root, const IRECT& anchor) : mGraphics(g) {
  // Choose writes an index only into the menu that holds the pick, so an index left from an
  // earlier showing has to be cleared here.
  root.SetChosenItemIdx(-1);
  // The root opens at the anchor's lower left corner; -1 says there is no parent menu to flip to
  // the other side of.
  mLevels.push_back(MakeLevel(&root, anchor.L, anchor.B, -1.f));
}

// Works in two passes, because items can only be placed once the size and the final position are
// known. altRight is the right edge to use when the menu would run past the window; a negative
// value pushes it against the window's edge instead. The item rectangles are a snapshot, so the
// menu's items must not change while it is open.
MenuOverlay::Level MenuOverlay::MakeLevel(IPopupMenu* menu, float x, float y, float altRight) const {
  Level level;
  level.menu = menu;
  const IText style = MenuText(kTextColour);
  float width = 120.f;
  // The 8 units are 4 above and 4 below the items. Three items and a separator give 8 + 66 + 9 =
  // 83.
  float height = 8.f;
  for (int i = 0; i < menu->NItems(); ++i) {
    const IPopupMenu::Item* item = menu->GetItem(i);
    if (item->GetIsSeparator()) {
      height += kSeparatorHeight;
    } else {
      width = std::max(width, TextWidth(mGraphics, style, item->GetText()) + 2.f * kPadding + kArrowRoom);
      height += kItemHeight;
    }
  }
  const float windowW = static_cast<float>(mGraphics.Width());
  const float windowH = static_cast<float>(mGraphics.Height());
  // In a window 800 wide, a submenu of width 150 whose parent spans 600 to 750 is asked for at
  // 748. It would end at 898, so with altRight 602 it moves to 452 and overlaps the parent's left
  // edge by 2.
  if (x + width > windowW) x = altRight >= 0.f ? altRight - width : windowW - width;
  x = std::max(0.f, x);
  // A menu taller than the window starts at 0 and its last items run off the bottom.
  if (y + height > windowH) y = std::max(0.f, windowH - height);
  level.rect = IRECT(x, y, x + width, y + height);
  float top = y + 4.f;
  for (int i = 0; i < menu->NItems(); ++i) {
    const float h = menu->GetItem(i)->GetIsSeparator() ? kSeparatorHeight : kItemHeight;
    // Separators get a rectangle too, so that an index here equals the item's index in the menu.
    level.items.emplace_back(x + 1.f, top, x + width - 1.f, top + h);
    top += h;
  }
  return level;
}

bool MenuOverlay::HitItem(float x, float y, int& level, int& item) const {
  // Searches the deepest level first, since a submenu overlaps its parent and is drawn over it. A
  // point on a menu's margin still counts as a hit, with item -1, and so does not dismiss the
  // menu.
  for (int l = static_cast<int>(mLevels.size()) - 1; l >= 0; --l) {
    const Level& lv = mLevels[static_cast<std::size_t>(l)];
    if (!lv.rect.Contains(x, y)) continue;
    level = l;
    item = -1;
    for (int i = 0; i < static_cast<int>(lv.items.size()); ++i) {
      if (lv.items[static_cast<std::size_t>(i)].Contains(x, y)) item = i;
    }
    return true;
  }
  return false;
}

void MenuOverlay::Hover(int level, int item) {
  // Drops the submenus opened below this level before another one may be pushed.
  mLevels.resize(static_cast<std::size_t>(level) + 1);
  Level& lv = mLevels.back();
  const IPopupMenu::Item* it = lv.menu->GetItem(item);
  lv.hover = (it && it->GetEnabled()) ? item : -1;
  if (lv.hover >= 0 && it->GetSubmenu()) {
    const IRECT& r = lv.items[static_cast<std::size_t>(item)];
    // Placed 4 units above the item, which cancels the menu's top margin and lines up the first
    // entry with it. The push may reallocate mLevels, so lv and r must not be used after it.
    mLevels.push_back(MakeLevel(it->GetSubmenu(), lv.rect.R - 2.f, r.T - 4.f, lv.rect.L + 2.f));
    mLevels.back().menu->SetChosenItemIdx(-1);
  }
  mGraphics.RequestRepaint();
}

void MenuOverlay::Choose(int level, int item) {
  IPopupMenu* menu = mLevels[static_cast<std::size_t>(level)].menu;
  const IPopupMenu::Item* it = menu->GetItem(item);
  if (!it || !it->GetEnabled()) return;
  // A submenu item is never a result itself; choosing it just opens its menu.
  if (it->GetSubmenu()) {
    Hover(level, item);
    return;
  }
  // The index goes into the menu holding the item, which may be a submenu. mResult names that
  // menu, so the two are read together.
  menu->SetChosenItemIdx(item);
  mResult = menu;
  mDone = true;
  mGraphics.RequestRepaint();
}

void MenuOverlay::MoveHover(int step) {
  Level& lv = mLevels.back();
  const int n = lv.menu->NItems();
  if (n == 0) return;
  // With nothing hovered, Down starts at the first item and Up at the last.
  int i = lv.hover >= 0 ? lv.hover : (step > 0 ? n - 1 : 0);
  // At most n steps, so a menu with no enabled item ends the search unchanged. Adding n keeps the
  // remainder from going negative: with 4 items, Up from 0 gives (0 - 1 + 4) % 4 = 3.
  for (int k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    const IPopupMenu::Item* it = lv.menu->GetItem(i);
    if (it && it->GetEnabled()) {
      lv.hover = i;
      mGraphics.RequestRepaint();
      return;
    }
  }
}

void MenuOverlay::OnMouseMove(float x, float y) {
  int level = -1, item = -1;
  // Leaving the menus changes nothing, so an open submenu survives the pointer's way across the
  // outside.
  if (!HitItem(x, y, level, item) || item < 0) return;
  // Moving within the hovered item keeps its submenu open.
  if (mLevels[static_cast<std::size_t>(level)].hover == item) return;
  Hover(level, item);
}

void MenuOverlay::OnMouseDown(float x, float y, const IMouseMod&) {
  int level = -1, item = -1;
  if (!HitItem(x, y, level, item)) {
    Cancel();
    return;
  }
  mPressedInside = true;
  if (item >= 0) {
    const IPopupMenu::Item* it = mLevels[static_cast<std::size_t>(level)].menu->GetItem(item);
    // Needed for an item highlighted by the arrow keys: its submenu is still closed, and
    // OnMouseMove ignores an item already hovered.
    if (it && it->GetSubmenu() && it->GetEnabled()) Hover(level, item);
  }
}

void MenuOverlay::OnMouseUp(float x, float y, const IMouseMod&) {
  if (!mPressedInside) return;  // the release of the press that opened the menu
  mPressedInside = false;
  int level = -1, item = -1;
  // The item under the release counts, not the one pressed, so a drag through the menu picks where
  // it ends.
  if (HitItem(x, y, level, item) && item >= 0) Choose(level, item);
}

void MenuOverlay::OnKeyDown(const IKeyPress& key) {
  switch (key.VK) {
    case kVK_ESCAPE:
    case kVK_LEFT:
      // Both keys close one submenu at a time; at the root Left does nothing and Escape dismisses
      // the menu.
      if (mLevels.size() > 1) {
        mLevels.pop_back();
        mGraphics.RequestRepaint();
      } else if (key.VK == kVK_ESCAPE) {
        Cancel();
      }
      break;
    case kVK_UP: MoveHover(-1); break;
    case kVK_DOWN: MoveHover(1); break;
    case kVK_RIGHT:
    case kVK_RETURN: {
      const int level = static_cast<int>(mLevels.size()) - 1;
      const int hover = mLevels.back().hover;
      if (hover >= 0) {
        const IPopupMenu::Item* it = mLevels.back().menu->GetItem(hover);
        if (it->GetSubmenu()) Hover(level, hover);
        else if (key.VK == kVK_RETURN) Choose(level, hover);
      }
      break;
    }
    default: break;
  }
}

void MenuOverlay::Cancel() {
  mResult = nullptr;
  mDone = true;
  mGraphics.RequestRepaint();
}

void MenuOverlay::Draw(IGraphics& g) {
  // Root first, so that each submenu covers its parent.
  for (const Level& lv : mLevels) {
    g.FillRect(IColor(60, 0, 0, 0), lv.rect.GetTranslated(2.f, 2.f));
    g.FillRect(kMenuFill, lv.rect);
    g.DrawRect(kMenuBorder, lv.rect, nullptr, 1.f);
    for (int i = 0; i < lv.menu->NItems(); ++i) {
      const IPopupMenu::Item* item = lv.menu->GetItem(i);
      const IRECT& r = lv.items[static_cast<std::size_t>(i)];
      if (item->GetIsSeparator()) {
        g.DrawLine(kSeparator, r.L + 6.f, r.MH(), r.R - 6.f, r.MH(), nullptr, 1.f);
        continue;
      }
      const bool hovered = i == lv.hover;
      if (hovered) g.FillRect(kHighlight, r);
      const IColor colour = !item->GetEnabled() ? kDisabledText : (hovered ? COLOR_WHITE : kTextColour);
      const IRECT textRect(r.L + kPadding, r.T, r.R - kArrowRoom, r.B);
      g.DrawText(MenuText(colour), item->GetText(), textRect);
      if (item->GetChecked()) g.FillCircle(colour, r.L + 5.f, r.MH(), 2.5f);
      if (item->GetSubmenu()) {
        g.FillTriangle(colour, r.R - 12.f, r.MH() - 4.f, r.R - 12.f, r.MH() + 4.f, r.R - 6.f, r.MH());
      }
    }
  }
}

// ----- Message box -----

MessageBoxOverlay::MessageBoxOverlay(IGraphics& g, std::string text, std::string caption, EMsgBoxType type)
    : mGraphics(g), mText(std::move(text)), mCaption(std::move(caption)), mType(type) {
  if (type == EMsgBoxType::OK) {
    // The order matters: Return answers with the first button, and the layout places them from
    // left to right in this order.
    mButtons.push_back({"OK", EMsgBoxResult::OK, IRECT()});
    mResult = EMsgBoxResult::OK;
  } else {
    mButtons.push_back({"Yes", EMsgBoxResult::YES, IRECT()});
    mButtons.push_back({"No", EMsgBoxResult::NO, IRECT()});
    mButtons.push_back({"Cancel", EMsgBoxResult::CANCEL, IRECT()});
    mResult = EMsgBoxResult::CANCEL;
  }
  // Must come after the buttons are added, as it fills in their rectangles.
  Layout();
}

void MessageBoxOverlay::Layout() {
  const float windowH = static_cast<float>(mGraphics.Height());
  float scale = mGraphics.GetLayoutScale();
  LayoutAt(scale);
  // A text too long for the window's height shrinks the whole box, so that its buttons stay reachable.
  for (int i = 0; i < 4 && mBox.H() > windowH && scale > 0.05f; ++i) {
    // One step may not be enough, because the text can wrap differently at the new scale; each
    // pass measures the box again. A box 400 high in a window of 300 is retried at 0.75 of its
    // scale.
    scale *= windowH / mBox.H();
    LayoutAt(scale);
  }
}

void MessageBoxOverlay::LayoutAt(float scale) {
  mScale = scale;
  const float windowW = static_cast<float>(mGraphics.Width());
  const float windowH = static_cast<float>(mGraphics.Height());
  // At scale 1 a window 600 wide gives 480, one of 220 gives 200, and one of 150 gives 150, as the
  // box never exceeds the window.
  const float boxW = std::min(windowW, std::clamp(windowW - 40.f * scale, 200.f * scale, 480.f * scale));
  const float padding = kPadding * scale;
  const float textW = boxW - 2.f * padding;
  const IText style = IText(kFontSize * scale, kTextColour, DEFAULT_FONT, EAlign::Near, EVAlign::Middle);

  // Greedy word wrap inside each line of the text.
  mLines.clear();
  std::size_t start = 0;
  // The comparison includes the end, so an empty text yields one blank line and a final newline
  // adds one.
  while (start <= mText.size()) {
    std::size_t end = mText.find('\n', start);
    if (end == std::string::npos) end = mText.size();
    const std::string paragraph = mText.substr(start, end - start);
    std::string line;
    std::size_t pos = 0;
    while (pos < paragraph.size()) {
      std::size_t next = paragraph.find(' ', pos);
      if (next == std::string::npos) next = paragraph.size();
      std::string word = paragraph.substr(pos, next - pos);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && TextWidth(mGraphics, style, candidate) > textW) {
        mLines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // A word longer than a whole line (a long path) is broken between characters.
      while (TextWidth(mGraphics, style, line) > textW && line.size() > 1) {
        // Looks for the longest prefix that fits, but takes at least one byte, so the loop always
        // advances. The rest stays in line and the following words join it.
        std::size_t cut = line.size();
        while (cut > 1 && TextWidth(mGraphics, style, line.substr(0, cut)) > textW) {
          do {
            // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to
            // that character's first byte.
            --cut;
          } while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80);
        }
        mLines.push_back(line.substr(0, cut));
        line = line.substr(cut);
      }
      pos = next + 1;
    }
    mLines.push_back(line);
    start = end + 1;
  }

  const float lineH = kLineHeight * scale;
  const float captionH = kCaptionHeight * scale;
  const float buttonsH = 40.f * scale;
  // Three lines at scale 1 give 26 + 12 + 54 + 40 = 132. Draw puts half of the 12 above the text.
  const float boxH = captionH + 12.f * scale + lineH * static_cast<float>(mLines.size()) + buttonsH;
  const float x = std::max(0.f, 0.5f * (windowW - boxW));
  const float y = std::max(0.f, 0.5f * (windowH - boxH));
  mBox = IRECT(x, y, x + boxW, y + boxH);
  float right = mBox.R - padding;
  // Runs from the last button leftwards. At scale 1 with right at 490, Cancel takes 410 to 490, No
  // 322 to 402 and Yes 234 to 314.
  for (auto it = mButtons.rbegin(); it != mButtons.rend(); ++it) {
    it->rect = IRECT(right - 80.f * scale, mBox.B - 34.f * scale, right, mBox.B - 8.f * scale);
    right -= 88.f * scale;
  }
}

void MessageBoxOverlay::OnResize() {
  Layout();
  mGraphics.RequestRepaint();
}

void MessageBoxOverlay::Draw(IGraphics& g) {
  // Uses the scale the layout ended with, which may be smaller than the window's layout scale; any
  // other would not match the stored rectangles.
  const float padding = kPadding * mScale;
  const float lineH = kLineHeight * mScale;
  const auto text = [this](const IColor& c, EAlign align = EAlign::Near) {
    return IText(kFontSize * mScale, c, DEFAULT_FONT, align, EVAlign::Middle);
  };
  g.FillRect(kShade, g.GetBounds());
  g.FillRect(kMenuFill, mBox);
  const IRECT caption = mBox.GetFromTop(kCaptionHeight * mScale);
  g.FillRect(kCaptionFill, caption);
  // This GetPadded adds each value to its edge, so the right inset is negative.
  g.DrawText(text(kTextColour), mCaption.c_str(), caption.GetPadded(padding, 0.f, -padding, 0.f));
  g.DrawRect(kMenuBorder, mBox, nullptr, 1.f);
  float y = caption.B + 6.f * mScale;
  for (const std::string& line : mLines) {
    g.DrawText(text(kTextColour), line.c_str(), IRECT(mBox.L + padding, y, mBox.R - padding, y + lineH));
    y += lineH;
  }
  for (int i = 0; i < NButtons(); ++i) {
    const Button& b = mButtons[static_cast<std::size_t>(i)];
    g.FillRect(i == mHover ? kHighlight : kButtonFill, b.rect);
    g.DrawRect(kMenuBorder, b.rect, nullptr, 1.f);
    g.DrawText(text(i == mHover ? COLOR_WHITE : kTextColour, EAlign::Center), b.label.c_str(), b.rect);
  }
}

void MessageBoxOverlay::OnMouseDown(float x, float y, const IMouseMod&) {
  mPressed = -1;
  for (int i = 0; i < NButtons(); ++i) {
    if (mButtons[static_cast<std::size_t>(i)].rect.Contains(x, y)) mPressed = i;
  }
}

void MessageBoxOverlay::OnMouseUp(float x, float y, const IMouseMod&) {
  // Press and release must fall on the same button; sliding off before the release leaves the box
  // open.
  if (mPressed >= 0 && mButtons[static_cast<std::size_t>(mPressed)].rect.Contains(x, y)) {
    mResult = mButtons[static_cast<std::size_t>(mPressed)].result;
    mDone = true;
    mGraphics.RequestRepaint();
  }
  mPressed = -1;
}

void MessageBoxOverlay::OnMouseMove(float x, float y) {
  int hover = -1;
  for (int i = 0; i < NButtons(); ++i) {
    if (mButtons[static_cast<std::size_t>(i)].rect.Contains(x, y)) hover = i;
  }
  if (hover != mHover) {
    mHover = hover;
    mGraphics.RequestRepaint();
  }
}

void MessageBoxOverlay::OnKeyDown(const IKeyPress& key) {
  // Setting bit 32 folds letter case: 'Y' is 89 and 89 | 32 is 121, which is 'y'.
  const int letter = key.VK | 32;
  if (key.VK == kVK_RETURN) {
    mResult = mButtons.front().result;  // OK or Yes
  } else if (key.VK == kVK_ESCAPE) {
    mResult = mType == EMsgBoxType::OK ? EMsgBoxResult::OK : EMsgBoxResult::CANCEL;
  } else if (mType == EMsgBoxType::YESNOCANCEL && letter == 'y') {
    mResult = EMsgBoxResult::YES;
  } else if (mType == EMsgBoxType::YESNOCANCEL && letter == 'n') {
    mResult = EMsgBoxResult::NO;
  } else {
    // Other keys return before mDone is set, so the box stays open.
    return;
  }
  mDone = true;
  mGraphics.RequestRepaint();
}

void MessageBoxOverlay::Cancel() {
  // A box with only an OK button has no cancel answer, so dismissing it counts as OK.
  mResult = mType == EMsgBoxType::OK ? EMsgBoxResult::OK : EMsgBoxResult::CANCEL;
  mDone = true;
  mGraphics.RequestRepaint();
}

void BusyOverlay::Draw(IGraphics& g) { g.FillRect(IColor(60, 0, 0, 0), g.GetBounds()); }
