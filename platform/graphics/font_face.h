#pragma once
// One TrueType face: checked before use, measured here, rasterised by the renderer from the same bytes.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FontFace {
 public:
  // Null, with a reason in error, when the bytes are not a well-formed TrueType font: the sfnt version,
  // the table directory and every table record must lie inside the data, and head, hhea, hmtx, cmap,
  // loca, glyf and maxp must be present. The bytes must outlive the face.
  static std::shared_ptr<FontFace> FromBytes(const unsigned char* data, std::size_t size, std::string* error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const unsigned char* Data() const { return mData; }
  std::size_t Size() const { return mSize; }

  // Ascender-to-descender height per em: the renderer sizes glyphs by that height.
  float HeightPerEm() const { return mHeightPerEm; }
  // Ascender (positive, above the baseline) and descender (negative) per em.
  float AscenderPerEm() const { return mAscenderPerEm; }
  float DescenderPerEm() const { return mDescenderPerEm; }

  // Faces that supply the characters this one lacks, tried in order (the renderer is given the same list).
  // The loader runs once, the first time a character this face lacks is measured or drawn, so Latin text
  // never loads them; the faces it returns must outlive this one and have no fallbacks of their own.
  using FallbackLoader = std::function<std::vector<const FontFace*>()>;
  void SetFallbackLoader(FallbackLoader loader) { mFallbackLoader = std::move(loader); }
  bool HasFallbacks() const { return static_cast<bool>(mFallbackLoader); }
  const std::vector<const FontFace*>& Fallbacks() const;
  // Whether this face itself has a glyph for the code point.
  bool HasGlyph(unsigned codepoint) const;

  // Width of a UTF-8 text at em size `em` (UI units), drawn at `pixelScale` pixels per unit. Glyph advances
  // are rounded to whole pixels one by one, as the renderer places them; malformed UTF-8 bytes are skipped.
  // A character this face lacks takes its advance from the first fallback that has it, sized as the
  // renderer sizes it: at the same pixel height, by that face's own ascender-to-descender height.
  float MeasureWidth(const char* text, std::size_t length, float em, float pixelScale) const;

  // Where the glyphs of a text put ink, as offsets in UI units from the left end of its baseline (x to the
  // right, y downwards), with the advances placed as MeasureWidth places them. False when nothing inks.
  struct Ink {
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
  };
  bool MeasureInk(const char* text, std::size_t length, float em, float pixelScale, Ink& ink) const;

 private:
  FontFace() = default;
  int AdvanceUnits(unsigned codepoint) const;
  // The face that draws a code point (this one, a fallback, or this one's empty glyph when none has it).
  const FontFace& FaceFor(unsigned codepoint) const;
  // Scale from font units to pixels at a pixel height.
  float UnitScale(float pixelHeight) const { return pixelHeight / static_cast<float>(mAscentUnits - mDescentUnits); }

  FallbackLoader mFallbackLoader;
  mutable std::once_flag mFallbacksLoaded;
  mutable std::vector<const FontFace*> mFallbacks;

  const unsigned char* mData = nullptr;
  std::size_t mSize = 0;
  struct Info;
  std::unique_ptr<Info> mInfo;
  float mHeightPerEm = 1.f;
  float mAscenderPerEm = 0.8f;
  float mDescenderPerEm = -0.2f;
  int mAscentUnits = 0;
  int mDescentUnits = 0;
  mutable std::vector<int> mAsciiAdvance;  // cache for code points below 128
};

// Decodes one UTF-8 code point at text[i]; advances i past it (past a single byte when malformed) and
// returns false for a malformed sequence.
bool DecodeUtf8(const char* text, std::size_t length, std::size_t& i, unsigned& codepoint);
