/*
 * Reads a TrueType font from bytes the caller owns and measures text by the renderer's pixel
 * stepping. FromBytes checks the table directory before stb_truetype parses the data, then keeps
 * the vertical metrics as ratios per em. Measuring decodes UTF-8, picks this face or a fallback
 * for each codepoint and adds up whole-pixel advances. The bytes are not copied, so they must
 * outlive the face.
 */
#include "platform/graphics/font_face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

struct FontFace::Info {
  stbtt_fontinfo font;
};

namespace {

// Font files are big-endian; building the value from bytes works on any host and at any alignment.
std::uint32_t ReadU32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
std::uint16_t ReadU16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Checks that each directory record points inside the file and that the seven tables below are
// present. What the tables contain is not examined.
bool CheckTables(const unsigned char* data, std::size_t size, std::string& error) {
  if (size < 12) {
    error = "font file too short";
    return false;
  }
  const std::uint32_t version = ReadU32(data);
  // Fonts with CFF outlines start with 'OTTO' and are turned away here.
  if (version != 0x00010000u && version != 0x74727565u /* 'true' */) {
    error = "not a TrueType font (unknown sfnt version)";
    return false;
  }
  const std::size_t numTables = ReadU16(data + 4);
  // The directory starts at byte 12 with 16 bytes per record, so 10 tables need at least 172
  // bytes.
  if (numTables == 0 || 12 + numTables * 16 > size) {
    error = "font table directory runs past the end of the file";
    return false;
  }
  const char* required[] = {"head", "hhea", "hmtx", "cmap", "loca", "glyf", "maxp"};
  bool found[7] = {};
  for (std::size_t t = 0; t < numTables; ++t) {
    const unsigned char* rec = data + 12 + t * 16;
    const std::uint64_t offset = ReadU32(rec + 8);
    const std::uint64_t length = ReadU32(rec + 12);
    // Testing offset first keeps size - offset from wrapping below zero.
    if (offset > size || length > size - offset) {
      error = "font table lies outside the file";
      return false;
    }
    for (int k = 0; k < 7; ++k) {
      if (std::memcmp(rec, required[k], 4) == 0) found[k] = true;
    }
  }
  for (int k = 0; k < 7; ++k) {
    if (!found[k]) {
      error = std::string("font has no '") + required[k] + "' table";
      return false;
    }
  }
  return true;
}

}  // namespace

// Reads one codepoint at i, which must be below length. Success moves i past the whole sequence;
// failure moves it by one byte, so a caller can simply continue and the loop still ends.
bool DecodeUtf8(const char* text, std::size_t length, std::size_t& i, unsigned& codepoint) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char c = s[i];
  int extra = 0;
  unsigned cp = 0;
  if (c < 0x80) {
    codepoint = c;
    ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
    // Lead bytes C0 and C1 could only start overlong forms; with them excluded, two-byte results
    // need no range check below.
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return false;
  }
  // With i = 5, extra = 2 and length = 7, the last byte needed is at index 7, so the sequence is
  // cut off.
  if (i + static_cast<std::size_t>(extra) >= length) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = s[i + static_cast<std::size_t>(k)];
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past 0x10FFFF can have well-formed bytes but are not
  // valid UTF-8.
  if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
    ++i;
    return false;
  }
  i += static_cast<std::size_t>(extra) + 1;
  codepoint = cp;
  return true;
}

std::shared_ptr<FontFace> FontFace::FromBytes(const unsigned char* data, std::size_t size, std::string* error) {
  std::string reason;
  if (!data || !CheckTables(data, size, reason)) {
    if (error) *error = data ? reason : "no font data";
    return nullptr;
  }
  std::shared_ptr<FontFace> face(new FontFace());
  face->mData = data;
  face->mSize = size;
  face->mInfo = std::make_unique<Info>();
  if (!stbtt_InitFont(&face->mInfo->font, data, 0)) {
    if (error) *error = "font tables could not be read";
    return nullptr;
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&face->mInfo->font, &ascent, &descent, &lineGap);
  // The scale for a one-pixel em is 1 / units per em, so inverting it gives the font's own figure,
  // such as 2048.
  const float unitsPerEm = 1.f / stbtt_ScaleForMappingEmToPixels(&face->mInfo->font, 1.f);
  if (!(unitsPerEm > 0.f) || ascent - descent <= 0) {
    if (error) *error = "font has no usable vertical metrics";
    return nullptr;
  }
  face->mAscentUnits = ascent;
  face->mDescentUnits = descent;
  // Descent is normally negative, so subtracting it adds: 1900 and -500 at 2048 units per em give
  // about 1.17.
  face->mHeightPerEm = static_cast<float>(ascent - descent) / unitsPerEm;
  face->mAscenderPerEm = static_cast<float>(ascent) / unitsPerEm;
  face->mDescenderPerEm = static_cast<float>(descent) / unitsPerEm;
  // -1 marks an advance not looked up yet; AdvanceUnits fills the entries on first use.
  face->mAsciiAdvance.assign(128, -1);
  return face;
}

// Defined here because deleting mInfo needs the complete Info type.
FontFace::~FontFace() = default;

int FontFace::AdvanceUnits(unsigned codepoint) const {
  if (codepoint < 128 && mAsciiAdvance[codepoint] >= 0) return mAsciiAdvance[codepoint];
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&mInfo->font, static_cast<int>(codepoint), &advance, &bearing);
  if (codepoint < 128) mAsciiAdvance[codepoint] = advance;
  return advance;
}

bool FontFace::HasGlyph(unsigned codepoint) const {
  return stbtt_FindGlyphIndex(&mInfo->font, static_cast<int>(codepoint)) != 0;
}

const std::vector<const FontFace*>& FontFace::Fallbacks() const {
  // The loader runs on first need and once only; threads arriving meanwhile wait for the finished
  // list.
  std::call_once(mFallbacksLoaded, [this] {
    if (mFallbackLoader) mFallbacks = mFallbackLoader();
  });
  return mFallbacks;
}

const FontFace& FontFace::FaceFor(unsigned codepoint) const {
  // ASCII stays with this face even when the glyph is missing, so common text never triggers
  // loading the fallbacks.
  if (!HasFallbacks() || codepoint < 128 || HasGlyph(codepoint)) return *this;
  for (const FontFace* f : Fallbacks())
    if (f && f->HasGlyph(codepoint)) return *f;
  // No face has the glyph, so this face's missing-glyph metrics are used.
  return *this;
}

float FontFace::MeasureWidth(const char* text, std::size_t length, float em, float pixelScale) const {
  if (!text || length == 0 || !(em > 0.f) || !(pixelScale > 0.f)) return 0.f;
  // The renderer works at a pixel height quantised to tenths and steps each glyph by its advance in
  // tenths of a pixel, truncated, then rounded to a whole pixel.
  const float pixelHeight = static_cast<float>(static_cast<short>(em * mHeightPerEm * pixelScale * 10.f)) / 10.f;
  long pixels = 0;
  std::size_t i = 0;
  while (i < length && text[i] != '\0') {
    unsigned cp = 0;
    // An invalid byte adds no width; DecodeUtf8 has already stepped over it.
    if (!DecodeUtf8(text, length, i, cp)) continue;
    const FontFace& face = FaceFor(cp);
    const float scale = face.UnitScale(pixelHeight);
    // An advance of 7.58 pixels becomes 75 tenths, then 8 whole pixels.
    const short xadv = static_cast<short>(scale * static_cast<float>(face.AdvanceUnits(cp)) * 10.f);
    pixels += static_cast<int>(static_cast<float>(xadv) / 10.f + 0.5f);
  }
  return static_cast<float>(pixels) / pixelScale;
}

// Finds the box around the visible outlines, relative to the pen's start on the baseline with y
// pointing down. Returns false and leaves ink untouched when nothing is visible, as for spaces
// alone.
bool FontFace::MeasureInk(const char* text, std::size_t length, float em, float pixelScale, Ink& ink) const {
  if (!text || length == 0 || !(em > 0.f) || !(pixelScale > 0.f)) return false;
  const float pixelHeight = static_cast<float>(static_cast<short>(em * mHeightPerEm * pixelScale * 10.f)) / 10.f;
  long pixels = 0;
  bool any = false;
  std::size_t i = 0;
  while (i < length && text[i] != '\0') {
    unsigned cp = 0;
    if (!DecodeUtf8(text, length, i, cp)) continue;
    const FontFace& face = FaceFor(cp);
    const float scale = face.UnitScale(pixelHeight);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_GetCodepointBox(&face.mInfo->font, static_cast<int>(cp), &x0, &y0, &x1, &y1) && x1 > x0) {
      const float l = (static_cast<float>(pixels) + scale * static_cast<float>(x0)) / pixelScale;
      const float r = (static_cast<float>(pixels) + scale * static_cast<float>(x1)) / pixelScale;
      // Font y points up, so the top comes from y1: 1400 units at scale 0.01 and pixelScale 2 give
      // -7.
      const float t = -scale * static_cast<float>(y1) / pixelScale;
      const float b = -scale * static_cast<float>(y0) / pixelScale;
      // The first box replaces whatever the caller's ink held, which would otherwise enter the min
      // and max.
      if (!any) ink = {l, t, r, b};
      ink = {std::min(ink.left, l), std::min(ink.top, t), std::max(ink.right, r), std::max(ink.bottom, b)};
      any = true;
    }
    // The pen must step exactly as in MeasureWidth, or ink and width would disagree; glyphs
    // without an outline advance it too.
    const short xadv = static_cast<short>(scale * static_cast<float>(face.AdvanceUnits(cp)) * 10.f);
    pixels += static_cast<int>(static_cast<float>(xadv) / 10.f + 0.5f);
  }
  return any;
}
