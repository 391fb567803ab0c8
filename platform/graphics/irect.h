#pragma once
// Axis-aligned rectangle in UI units (left, top, right, bottom; y grows downwards).

#include <algorithm>
#include <cmath>

struct IRECT {
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  static constexpr IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr float Area() const { return W() * H(); }

  // The all-zero rectangle is the "no rectangle" value: it never contains a point.
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  constexpr void Clear() { L = T = R = B = 0.f; }

  // Half-open containment: left and top edges inside, right and bottom edges outside.
  constexpr bool Contains(float x, float y) const {
    return !Empty() && x >= L && x < R && y >= T && y < B;
  }
  constexpr bool Contains(const IRECT& r) const {
    return !Empty() && !r.Empty() && r.L >= L && r.R <= R && r.T >= T && r.B <= B;
  }
  constexpr bool Intersects(const IRECT& r) const {
    return !Empty() && !r.Empty() && r.L < R && r.R > L && r.T < B && r.B > T;
  }

  constexpr bool operator==(const IRECT& r) const { return L == r.L && T == r.T && R == r.R && B == r.B; }
  constexpr bool operator!=(const IRECT& r) const { return !(*this == r); }

  // Smallest rectangle holding both; an empty operand does not count.
  constexpr IRECT Union(const IRECT& r) const {
    if (Empty()) return r;
    if (r.Empty()) return *this;
    return IRECT(std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B));
  }
  // Overlap of both, or the empty rectangle when they do not overlap.
  constexpr IRECT Intersect(const IRECT& r) const {
    if (!Intersects(r)) return IRECT();
    return IRECT(std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B));
  }

  constexpr IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  constexpr IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
  constexpr IRECT GetTranslated(float dx, float dy) const { return IRECT(L + dx, T + dy, R + dx, B + dy); }
  constexpr IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  constexpr IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  constexpr IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  constexpr IRECT GetFromLeft(float w) const { return IRECT(L, T, L + w, B); }
  constexpr IRECT GetFromRight(float w) const { return IRECT(R - w, T, R, B); }
  constexpr IRECT GetCentredInside(float w, float h) const {
    return IRECT(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
  }

  // Edges rounded outwards to whole units (the pixel cover of the rectangle).
  IRECT GetPixelAligned() const { return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)); }
};
