#pragma once
// Text style: font, size, colour, alignment and angle.

#include <cstring>

#include "platform/graphics/icolor.h"

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

// The font a style names when it names none.
inline constexpr const char* DEFAULT_FONT = "Roboto-Regular";
inline constexpr float DEFAULT_TEXT_SIZE = 14.f;

// mSize is the text's height in UI units, from the face's ascender to its descender (the box MeasureText
// reports is that tall; the em is smaller by the face's proportion). mAngle is in degrees, clockwise on
// screen; the text is rotated about its own centre and its rotated bounding box is placed by the two
// alignments.
struct IText {
  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  char mFont[64] = {};
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;

  IText(float size = DEFAULT_TEXT_SIZE, const IColor& color = DEFAULT_TEXT_FGCOLOR, const char* font = nullptr,
        EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& textEntryBG = DEFAULT_TEXTENTRY_BGCOLOR, const IColor& textEntryFG = DEFAULT_TEXTENTRY_FGCOLOR)
      : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign), mAngle(angle),
        mTextEntryBGColor(textEntryBG), mTextEntryFGColor(textEntryFG) {
    SetFont(font);
  }
  IText(float size, EVAlign valign, const IColor& color = DEFAULT_TEXT_FGCOLOR)
      : IText(size, color, nullptr, EAlign::Center, valign) {}
  IText(float size, EAlign align, const IColor& color = DEFAULT_TEXT_FGCOLOR)
      : IText(size, color, nullptr, align) {}

  // Names longer than 63 bytes are cut; a null or empty name selects the default font.
  void SetFont(const char* font) {
    const char* f = (font && *font) ? font : DEFAULT_FONT;
    std::strncpy(mFont, f, sizeof(mFont) - 1);
    mFont[sizeof(mFont) - 1] = '\0';
  }

  IText WithFGColor(const IColor& c) const { IText t(*this); t.mFGColor = c; return t; }
  IText WithSize(float s) const { IText t(*this); t.mSize = s; return t; }
  IText WithAlign(EAlign a) const { IText t(*this); t.mAlign = a; return t; }
  IText WithVAlign(EVAlign a) const { IText t(*this); t.mVAlign = a; return t; }
  IText WithAngle(float a) const { IText t(*this); t.mAngle = a; return t; }
  IText WithFont(const char* f) const { IText t(*this); t.SetFont(f); return t; }
};
