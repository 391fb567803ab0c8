#pragma once
// The spectrum tools of the plots: a radix-2 FFT and the magnitude spectrum of a real signal.

#include <complex>
#include <span>
#include <vector>

// Forward transform in place, unscaled. False, changing nothing, when the length is 0 or not a power of
// two.
bool FftInPlace(std::span<std::complex<double>> data);

// Magnitudes of the n/2 + 1 bins of a real signal of power-of-two length n, bin k at k x rate / n Hz.
// False, with both outputs emptied, for a length that is 0 or not a power of two or a rate that is not a
// positive finite number.
bool MagnitudeSpectrum(std::span<const double> signal, double rate, std::vector<double>& frequencies,
                       std::vector<double>& magnitudes);
