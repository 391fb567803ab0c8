/*
 * Checks the transform and the spectra built on it, from the bottom up. FftInPlace is compared
 * with a direct sum over the same irregular data, and a refused length must leave its input
 * untouched. MagnitudeSpectrum then gets a signal whose bins are known in closed form, and
 * ImpulseMagnitudeResponse gets filter lists with a known response. Both of these report unusable
 * input by returning false and emptying their two output vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "editor/fft.h"
#include "editor/impulse_response.h"

namespace {

using Complex = std::complex<double>;

// The reference for the fast transform: each output bin is summed straight from the definition,
// with a negative exponent and no scaling, so the cost grows with the square of the length.
std::vector<Complex> NaiveDft(const std::vector<Complex>& x)
{
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        Complex sum(0.0, 0.0);
        for (std::size_t t = 0; t < n; ++t)
        {
            // The exponential repeats every n steps, so reducing k * t modulo n first keeps the
            // angle within one turn and the cosine and sine accurate. With n = 8, k = 5 and t = 7
            // the product 35 becomes 3, an angle of -3 pi / 4.
            const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n);
            sum += x[t] * Complex(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

// A deterministic, irregular complex sequence (no symmetry a wrong reordering could hide behind).
std::vector<Complex> Irregular(std::size_t n)
{
    std::vector<Complex> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = Complex(std::sin(0.37 * static_cast<double>(i * i) + 0.1), std::cos(1.3 * static_cast<double>(i)) - 0.2);
    return x;
}

TEST(FftInPlace, MatchesANaiveDftAtPowerOfTwoLengths)
{
    for (std::size_t n : {2u, 4u, 8u, 16u, 64u, 512u})
    {
        SCOPED_TRACE(n);
        std::vector<Complex> data = Irregular(n);
        // Taken before the call, since FftInPlace overwrites its input.
        const std::vector<Complex> expected = NaiveDft(data);
        ASSERT_TRUE(FftInPlace(data));
        for (std::size_t k = 0; k < n; ++k)
        {
            // Rounding errors add up with the number of terms, so the tolerance grows with n, from
            // 2e-9 at length 2 to about 5e-7 at 512.
            EXPECT_NEAR(data[k].real(), expected[k].real(), 1e-9 * static_cast<double>(n)) << "bin " << k;
            EXPECT_NEAR(data[k].imag(), expected[k].imag(), 1e-9 * static_cast<double>(n)) << "bin " << k;
        }
    }
}

TEST(FftInPlace, RefusesLengthsThatAreNotPowersOfTwoAndLeavesThemAlone)
{
    for (std::size_t n : {0u, 3u, 6u, 12u, 1000u})
    {
        SCOPED_TRACE(n);
        std::vector<Complex> data = Irregular(n);
        const std::vector<Complex> before = data;
        EXPECT_FALSE(FftInPlace(data));
        // Compared exactly: a refused length must not leave a partly reordered sequence behind.
        EXPECT_EQ(data, before);
    }
}

TEST(FftInPlace, LengthOneIsItsOwnTransform)
{
    std::vector<Complex> data{Complex(2.5, -1.25)};
    EXPECT_TRUE(FftInPlace(data));
    EXPECT_EQ(data[0], Complex(2.5, -1.25));
}

TEST(MagnitudeSpectrum, SineOnABinGivesHalfTheLengthTimesItsAmplitude)
{
    const std::size_t n = 1024;
    const double rate = 48000.0;
    const std::size_t bin = 37;
    // The sine makes exactly 37 turns in 1024 samples, so nothing leaks into other bins. The
    // offset 0.5 sums to 512 in bin 0, and the amplitude 2 gives 2 x 1024 / 2 = 1024 in bin 37, at
    // 37 x 48000 / 1024 = 1734.375 Hz.
    std::vector<double> signal(n);
    for (std::size_t i = 0; i < n; ++i)
        signal[i] = 0.5 + 2.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(bin * i) / static_cast<double>(n));
    std::vector<double> f, m;
    ASSERT_TRUE(MagnitudeSpectrum(signal, rate, f, m));
    ASSERT_EQ(f.size(), n / 2 + 1);
    ASSERT_EQ(m.size(), n / 2 + 1);
    EXPECT_DOUBLE_EQ(f[bin], static_cast<double>(bin) * rate / static_cast<double>(n));
    EXPECT_DOUBLE_EQ(f[n / 2], rate / 2.0);
    EXPECT_NEAR(m[0], 0.5 * n, 1e-9);
    EXPECT_NEAR(m[bin], 2.0 * n / 2.0, 1e-8);
    for (std::size_t k = 1; k <= n / 2; ++k)
    {
        if (k != bin)
        {
            EXPECT_NEAR(m[k], 0.0, 1e-8) << "bin " << k;
        }
    }
}

TEST(MagnitudeSpectrum, UnusableInputEmptiesTheOutputs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::size_t length;
        double rate;
    };
    for (const Case c : {Case{0, 48000.0}, Case{3, 48000.0}, Case{100, 48000.0}, Case{64, 0.0}, Case{64, -48000.0},
                         Case{64, nan}, Case{64, inf}})
    {
        SCOPED_TRACE(testing::Message() << c.length << " samples at " << c.rate);
        std::vector<double> signal(c.length, 1.0);
        // Filled beforehand, so that empty vectors afterwards prove that the failed call cleared
        // them.
        std::vector<double> f(5, 1.0), m(5, 1.0);
        EXPECT_FALSE(MagnitudeSpectrum(signal, c.rate, f, m));
        EXPECT_TRUE(f.empty());
        EXPECT_TRUE(m.empty());
    }
}

TEST(ImpulseMagnitudeResponse, BinsSpanZeroToHalfTheRate)
{
    struct Case
    {
        double rate;
        double spacing;
    };
    // The spacing is rate / 16384, for example 48000 / 16384 = 2.9296875 Hz, and half of 16384
    // points plus one gives the 8193 bins.
    for (const Case c : {Case{48000.0, 2.9296875}, Case{44100.0, 44100.0 / 16384.0}, Case{96000.0, 5.859375}})
    {
        SCOPED_TRACE(c.rate);
        std::vector<Biquad> none;
        std::vector<double> f, m;
        ASSERT_TRUE(ImpulseMagnitudeResponse(none, c.rate, 1.0, f, m));
        ASSERT_EQ(f.size(), 8193u);
        EXPECT_DOUBLE_EQ(f[1] - f[0], c.spacing);
        EXPECT_DOUBLE_EQ(f[8192], c.rate / 2.0);
    }
}

TEST(ImpulseMagnitudeResponse, NoFiltersGiveAFlatResponseAtTheAmplitude)
{
    std::vector<Biquad> none;
    std::vector<double> f, m;
    // Without filters the impulse stays a single sample, whose spectrum has that sample's size in
    // every bin.
    ASSERT_TRUE(ImpulseMagnitudeResponse(none, 48000.0, 3.5, f, m));
    for (double v : m)
        ASSERT_DOUBLE_EQ(v, 3.5);
}

TEST(ImpulseMagnitudeResponse, FirstOrderLowPassIsThreeDecibelsDownAtItsCorner)
{
    // A bilinear first-order low-pass: unity at DC, 1/sqrt(2) at the corner, zero at half the rate.
    std::vector<Biquad> filters(1);
    filters[0].SetSampleRate(48000.0);
    filters[0].Design(BiquadParams{1500.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass}, false);
    filters[0].enabled = true;
    std::vector<double> f, m;
    ASSERT_TRUE(ImpulseMagnitudeResponse(filters, 48000.0, 1.0, f, m));
    EXPECT_NEAR(m[0], 1.0, 1e-9);
    // 1500 Hz is bin 512 exactly at 2.9296875 Hz per bin.
    EXPECT_NEAR(m[512], 1.0 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(m[8192], 0.0, 1e-9);
}

TEST(ImpulseMagnitudeResponse, UnusableRateGivesEmptyVectors)
{
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(rate);
        std::vector<Biquad> filters(2);
        std::vector<double> f(3, 1.0), m(3, 1.0);
        EXPECT_FALSE(ImpulseMagnitudeResponse(filters, rate, 1.0, f, m));
        EXPECT_TRUE(f.empty());
        EXPECT_TRUE(m.empty());
    }
}

} // namespace
