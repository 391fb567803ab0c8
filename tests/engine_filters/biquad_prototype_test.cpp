#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/biquad.h"
#include "frequency_response.h"

// Every design is the bilinear image of an analogue prototype, pre-warped so that the prototype's corner
// (s = j) lands on the design frequency: at f the digital response equals the prototype's at
// s = j tan(pi f / rate) / tan(pi fc / rate). Checking the whole response, phase included, and not just a
// few landmark points, pins down how Q and gain enter each design (a peak's width, a shelf's slope), which
// the landmarks alone do not: a peaking filter has its full gain at the centre whatever its Q.
namespace {

using Complex = std::complex<double>;

struct PrototypeCase {
  const char* name;
  BiquadType type;
  double freqHz;
  double q;
  double gainDb;
  double rate;
  std::function<Complex(Complex s, double q, double gainDb)> prototype;
};

Complex SecondOrderDenominator(Complex s, double q) { return s * s + s / q + 1.0; }

Complex LowShelf(Complex s, double q, double gainDb) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double k = std::sqrt(a) / q;
  return a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
}

Complex HighShelf(Complex s, double q, double gainDb) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double k = std::sqrt(a) / q;
  return a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
}

// First-order shelves: a pole and a zero placed symmetrically around the corner in the log domain, so the
// corner sits at the geometric mean of the two plateaus. Boost and cut are each other's inverse.
Complex FirstOrderLowShelf(Complex s, double, double gainDb) {
  const double r = std::sqrt(std::pow(10.0, std::fabs(gainDb) / 20.0));
  const Complex boost = (s + r) / (s + 1.0 / r);
  return gainDb >= 0.0 ? boost : 1.0 / boost;
}

Complex FirstOrderHighShelf(Complex s, double, double gainDb) {
  const double r = std::sqrt(std::pow(10.0, std::fabs(gainDb) / 20.0));
  const Complex boost = (r * r * s + r) / (s + r);
  return gainDb >= 0.0 ? boost : 1.0 / boost;
}

std::vector<PrototypeCase> Cases() {
  auto lowPass = [](Complex s, double q, double) { return 1.0 / SecondOrderDenominator(s, q); };
  auto highPass = [](Complex s, double q, double) { return s * s / SecondOrderDenominator(s, q); };
  auto bandPass = [](Complex s, double q, double) { return s / SecondOrderDenominator(s, q); };
  auto bandPassUnity = [](Complex s, double q, double) { return (s / q) / SecondOrderDenominator(s, q); };
  auto notch = [](Complex s, double q, double) { return (s * s + 1.0) / SecondOrderDenominator(s, q); };
  auto allPass = [](Complex s, double q, double) {
    return (s * s - s / q + 1.0) / SecondOrderDenominator(s, q);
  };
  auto peaking = [](Complex s, double q, double gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
  };
  auto firstLowPass = [](Complex s, double, double) { return 1.0 / (s + 1.0); };
  auto firstHighPass = [](Complex s, double, double) { return s / (s + 1.0); };
  auto firstAllPass = [](Complex s, double, double) { return (s - 1.0) / (s + 1.0); };
  auto passThrough = [](Complex, double, double) { return Complex(1.0); };
  return {
      {"HighPassSubsonic", BiquadType::HighPass, 6.0, 0.3, 0.0, 48000.0, highPass},
      {"HighPassResonant", BiquadType::HighPass, 900.0, 4.0, 0.0, 44100.0, highPass},
      {"LowPassBankFirst", BiquadType::LowPass, 16000.0, 0.50128, 0.0, 96000.0, lowPass},
      {"LowPassBankLast", BiquadType::LowPass, 18000.0, 7.00877, 0.0, 384000.0, lowPass},
      {"FirstOrderHighPass", BiquadType::FirstOrderHighPass, 45.0, 0.7, 0.0, 48000.0, firstHighPass},
      {"FirstOrderLowPass", BiquadType::FirstOrderLowPass, 6500.0, 0.7, 0.0, 48000.0, firstLowPass},
      {"BandPassNarrow", BiquadType::BandPass, 1500.0, 6.0, 0.0, 48000.0, bandPass},
      {"BandPassWide", BiquadType::BandPass, 300.0, 0.4, 0.0, 48000.0, bandPass},
      {"BandPassUnity", BiquadType::BandPassUnity, 2500.0, 2.5, 0.0, 48000.0, bandPassUnity},
      {"PeakingCutWide", BiquadType::Peaking, 630.0, 0.425, -15.15, 48000.0, peaking},
      {"PeakingBoostNarrow", BiquadType::Peaking, 3000.0, 5.0, 9.0, 96000.0, peaking},
      {"NotchNarrow", BiquadType::Notch, 1000.0, 8.0, 0.0, 48000.0, notch},
      {"NotchWide", BiquadType::Notch, 1000.0, 0.5, 0.0, 48000.0, notch},
      {"AllPass", BiquadType::AllPass, 2000.0, 0.8, 0.0, 48000.0, allPass},
      {"FirstOrderAllPass", BiquadType::FirstOrderAllPass, 700.0, 1.0, 0.0, 48000.0, firstAllPass},
      {"LowShelfResonance", BiquadType::LowShelf, 125.0, 0.71, 5.3, 48000.0, LowShelf},
      {"LowShelfCutSteep", BiquadType::LowShelf, 400.0, 2.0, -12.0, 48000.0, LowShelf},
      {"FirstOrderLowShelfBoost", BiquadType::FirstOrderLowShelf, 180.0, 0.7, 6.0, 48000.0, FirstOrderLowShelf},
      {"FirstOrderLowShelfCut", BiquadType::FirstOrderLowShelf, 150.0, 0.7, -15.0, 48000.0, FirstOrderLowShelf},
      {"FirstOrderLowShelfFlat", BiquadType::FirstOrderLowShelf, 150.0, 0.7, 0.0, 48000.0, FirstOrderLowShelf},
      {"HighShelfPresence", BiquadType::HighShelf, 1000.0, 0.4, 4.8, 48000.0, HighShelf},
      {"HighShelfUpperPresenceCut", BiquadType::HighShelf, 3700.0, 0.7, -8.0, 48000.0, HighShelf},
      {"FirstOrderHighShelfBoost", BiquadType::FirstOrderHighShelf, 2800.0, 0.7, 10.0, 48000.0,
       FirstOrderHighShelf},
      {"FirstOrderHighShelfCut", BiquadType::FirstOrderHighShelf, 1100.0, 0.7, -20.0, 44100.0, FirstOrderHighShelf},
      {"PassThrough", BiquadType::PassThrough, 1000.0, 1.0, 0.0, 48000.0, passThrough},
  };
}

void PrintTo(const PrototypeCase& c, std::ostream* os) { *os << c.name; }

class BiquadPrototype : public ::testing::TestWithParam<PrototypeCase> {};

TEST_P(BiquadPrototype, ResponseFollowsThePrewarpedAnaloguePrototypeEverywhere) {
  const PrototypeCase& c = GetParam();
  const Biquad f = Designed(c.type, c.freqHz, c.q, c.gainDb, c.rate);
  const double corner = std::tan(std::numbers::pi * c.freqHz / c.rate);
  // From a tenth of the corner (or 1 Hz) to just below half the rate, on a logarithmic grid.
  const double lo = std::fmax(1.0, c.freqHz / 10.0);
  const double hi = 0.49 * c.rate;
  for (int i = 0; i <= 60; ++i) {
    const double hz = lo * std::pow(hi / lo, i / 60.0);
    const Complex s(0.0, std::tan(std::numbers::pi * hz / c.rate) / corner);
    const Complex expected = c.prototype(s, c.q, c.gainDb);
    const Complex got = Response(f.Current(), hz, c.rate);
    EXPECT_NEAR(got.real(), expected.real(), 1e-9 * (1.0 + std::abs(expected))) << hz << " Hz";
    EXPECT_NEAR(got.imag(), expected.imag(), 1e-9 * (1.0 + std::abs(expected))) << hz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, BiquadPrototype, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
