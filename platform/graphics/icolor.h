#pragma once
// Colours, fill patterns, blending and stroke options.

#include <algorithm>

// An 8-bit colour; the constructor takes alpha first: IColor(255, r, g, b) is opaque.
struct IColor {
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  constexpr bool operator==(const IColor& c) const { return A == c.A && R == c.R && G == c.G && B == c.B; }
  constexpr bool operator!=(const IColor& c) const { return !(*this == c); }

  constexpr IColor WithOpacity(float alpha) const {
    return IColor(std::clamp(static_cast<int>(alpha * 255.f + 0.5f), 0, 255), R, G, B);
  }
  // Channels limited to 0..255.
  constexpr IColor Clamped() const {
    return IColor(std::clamp(A, 0, 255), std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255));
  }
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);
inline constexpr IColor COLOR_GRAY(255, 127, 127, 127);
inline constexpr IColor COLOR_LIGHT_GRAY(255, 200, 200, 200);
inline constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
inline constexpr IColor COLOR_RED(255, 255, 0, 0);
inline constexpr IColor COLOR_GREEN(255, 0, 255, 0);
inline constexpr IColor COLOR_BLUE(255, 0, 0, 255);

inline constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
inline constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;

// A fill or stroke pattern. Only solid colours are drawn; the type leaves room for gradients.
enum class EPatternType { Solid };

struct IPattern {
  EPatternType mType = EPatternType::Solid;
  IColor mColor = COLOR_BLACK;

  constexpr IPattern() = default;
  constexpr IPattern(const IColor& color) : mColor(color) {}  // NOLINT: a colour is a solid pattern

  static constexpr IPattern Solid(const IColor& color) { return IPattern(color); }
  constexpr const IColor& GetColor() const { return mColor; }
};

enum class EBlend { Default, Clobber, SourceOver, Add };

// Blend mode and a weight multiplied into the alpha. A null blend pointer means "no blend": plain source-over at full weight.
struct IBlend {
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  constexpr IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

inline float BlendWeight(const IBlend* blend) { return blend ? std::clamp(blend->mWeight, 0.f, 1.f) : 1.f; }

enum class ELineCap { Butt, Round, Square };
enum class ELineJoin { Miter, Round, Bevel };

struct IStrokeOptions {
  float mMiterLimit = 10.f;
  bool mPreserve = false;  // keep the path after stroking
  ELineCap mCapOption = ELineCap::Butt;
  ELineJoin mJoinOption = ELineJoin::Miter;
};

struct IFillOptions {
  bool mPreserve = false;
};
