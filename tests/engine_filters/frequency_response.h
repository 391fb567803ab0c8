#pragma once

#include <cmath>
#include <complex>
#include <numbers>

#include "engine/biquad.h"

// H(e^jw) of a coefficient set at frequency f (Hz) for sample rate fs, evaluated from the transfer function
// rather than by running the filter.
inline std::complex<double> Response(const BiquadCoefficients& c, double f, double fs) {
  const double w = 2.0 * std::numbers::pi * f / fs;
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  return (c.b0 + c.b1 * z1 + c.b2 * z2) / (c.a0 + c.a1 * z1 + c.a2 * z2);
}

inline double Magnitude(const BiquadCoefficients& c, double f, double fs) { return std::abs(Response(c, f, fs)); }

inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// A filter designed without glide, so its current coefficients are the design.
inline Biquad Designed(BiquadType type, double freqHz, double q, double gainDb, double rate = 48000.0) {
  Biquad f(rate, BiquadParams{freqHz, q, gainDb, 0.0, type});
  f.Design(BiquadParams{freqHz, q, gainDb, 0.0, type}, false);
  f.enabled = true;
  return f;
}
