/*
 * Turns a block of real samples into the magnitudes of the lower half of its spectrum.
 * MagnitudeSpectrum checks length and rate, widens the samples to complex values, runs FftInPlace
 * over them and keeps bins 0 to n/2. FftInPlace first reorders the data by bit-reversed index and
 * then merges blocks of doubling length.
 */
#include "editor/fft.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

bool IsPowerOfTwo(std::size_t n)
{
    // Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // would pass that test too, hence the first condition.
    return n != 0 && (n & (n - 1)) == 0;
}

} // namespace

bool FftInPlace(std::span<std::complex<double>> data)
{
    const std::size_t n = data.size();
    if (!IsPowerOfTwo(n))
        return false;

    // j counts along with i in bit-reversed order: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping
    // only where i < j moves each pair once; a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }

    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = 2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), -std::sin(angle));
        const std::size_t half = len / 2;
        for (std::size_t block = 0; block < n; block += len)
        {
            // Twiddles by repeated multiplication: no table to keep, and the drift over at most 8192 steps
            // stays far below what a plot in dB can show.
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < half; ++k)
            {
                const std::complex<double> u = data[block + k];
                const std::complex<double> v = data[block + k + half] * w;
                data[block + k] = u + v;
                data[block + k + half] = u - v;
                w *= step;
            }
        }
    }
    return true;
}

bool MagnitudeSpectrum(std::span<const double> signal, double rate, std::vector<double>& frequencies,
                       std::vector<double>& magnitudes)
{
    const std::size_t n = signal.size();
    if (!IsPowerOfTwo(n) || !std::isfinite(rate) || !(rate > 0.0))
    {
        frequencies.clear();
        magnitudes.clear();
        return false;
    }

    std::vector<std::complex<double>> bins(signal.begin(), signal.end());
    if (!FftInPlace(bins))
    {
        frequencies.clear();
        magnitudes.clear();
        return false;
    }

    // The bins above n/2 mirror the lower ones for real input. A length of 8 gives 5 bins, a
    // length of 1 just the one at 0 Hz.
    const std::size_t count = n / 2 + 1;
    frequencies.resize(count);
    magnitudes.resize(count);
    for (std::size_t k = 0; k < count; ++k)
    {
        frequencies[k] = static_cast<double>(k) * rate / static_cast<double>(n);
        magnitudes[k] = std::hypot(bins[k].real(), bins[k].imag());
    }
    return true;
}
