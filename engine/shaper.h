#pragma once

#include <cmath>

// A one-sided polynomial limiter: on its own side of zero it rises with slope 1 from 0 and meets its limit
// with slope 0 at `kneeIn`; inputs on the other side pass unchanged. Two of them make a clipper's curve.
class Shaper {
 public:
  // hardness in percent (0..100) picks the polynomial order 2..10; the sign of limit picks the side.
  // A limit of exactly 0 makes the shaper pass its input.
  void Configure(double hardness, double limit);
  double Process(double x) const;

  bool IsPassThrough() const { return passThrough_; }
  bool IsNegative() const { return negative_; }
  int Order() const { return n_; }
  double Limit() const { return limit_; }
  double KneeIn() const { return kneeIn; }
  double Scale() const { return k_; }

 private:
  bool passThrough_ = true;
  bool negative_ = false;
  int n_ = 2;
  double limit_ = 0.0;
  double kneeIn = 0.0;
  double k_ = 1.0;
  double invK_ = 1.0;
};

inline double Shaper::Process(double x) const {
  if (passThrough_) return x;
  const bool ownSide = negative_ ? x < 0.0 : x >= 0.0;
  if (!ownSide) return x;
  const double u = std::fabs(x);
  double y = limit_;
  if (!(u >= kneeIn)) {
    const double r = u * invK_;
    double p = r;
    for (int i = 1; i < n_; ++i) p *= r;
    y = u - k_ * p;
  }
  return x < 0.0 ? -y : y;
}
