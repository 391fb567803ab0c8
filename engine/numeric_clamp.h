#pragma once

// The engine's clamps ignore a NaN operand, so a NaN input lands on the lower bound instead of spreading
// through every filter and ramp downstream.

// The smaller of a and b; a NaN operand gives the other one.
inline constexpr double NanIgnoringMin(double a, double b) {
  if (a != a) return b;
  if (b != b) return a;
  return b < a ? b : a;
}

// The larger of a and b; a NaN operand gives the other one.
inline constexpr double NanIgnoringMax(double a, double b) {
  if (a != a) return b;
  if (b != b) return a;
  return b > a ? b : a;
}

// min(max(v, lo), hi) with the NaN-ignoring minimum and maximum: a NaN v becomes lo.
inline constexpr double NanIgnoringClamp(double v, double lo, double hi) {
  return NanIgnoringMin(NanIgnoringMax(v, lo), hi);
}
