/*
 * Solves hardness and limit into the constants Process needs for a curve that levels off exactly
 * at the limit.
 */
#include "engine/shaper.h"

#include "engine/numeric_clamp.h"

void Shaper::Configure(double hardness, double limit) {
  if (limit == 0.0) {
    passThrough_ = true;
    return;
  }
  negative_ = limit < 0.0;
  limit_ = std::fabs(limit);
  const double h = NanIgnoringClamp(hardness, 0.0, 100.0) / 100.0;
  n_ = static_cast<int>(std::trunc(8.0 * (h * h) + 2.0));
  // The point where the polynomial's slope reaches zero.
  const double base = std::pow(1.0 / n_, 1.0 / (n_ - 1));
  // At order 2, base is 0.5 and span 0.25, so limit 100 gives scale 400 and knee 200.
  const double span = base - std::pow(base, n_);
  if (span == 0.0) {
    passThrough_ = true;
    return;
  }
  k_ = limit_ / span;
  invK_ = 1.0 / k_;
  kneeIn = k_ * base;
  passThrough_ = false;
}
