/*
 * Designs the coefficients of a first- or second-order recursive filter and prepares its state.
 * Design stores the request, computes coefficients for the current rate and puts them in target_;
 * a gliding design leaves current_ where it was, any other copies the target at once.
 * SetSampleRate redesigns from the stored request, so the parameters need not be given again.
 * Settle jumps to the target and fills the history with the values the filter would hold after a
 * long constant input.
 */
#include "engine/biquad.h"

#include <numbers>

#include "engine/numeric_clamp.h"

namespace {

// First-order types and PassThrough give false; their b2 and a2 stay zero.
bool IsSecondOrderType(BiquadType type) {
  switch (type) {
    case BiquadType::HighPass:
    case BiquadType::LowPass:
    case BiquadType::BandPass:
    case BiquadType::BandPassUnity:
    case BiquadType::Peaking:
    case BiquadType::Notch:
    case BiquadType::AllPass:
    case BiquadType::LowShelf:
    case BiquadType::HighShelf:
      return true;
    default:
      return false;
  }
}

}  // namespace

Biquad::Biquad(double sampleRate, const BiquadParams& params) {
  if (sampleRate > 0.0) sampleRate_ = sampleRate;
  Design(params, true);
}

bool Biquad::Design(const BiquadParams& p, bool glide) {
  // Refused parameters return before anything is stored, so the former design stays. The unsigned
  // cast lets one comparison also catch negative type values.
  if (p.freqHz <= 0.0 || p.q <= 0.0 || static_cast<std::uint32_t>(p.type) >= kBiquadTypeCount) return false;

  params_.freqHz = p.freqHz;
  params_.q = NanIgnoringMin(p.q, 100.0);
  params_.gainDb = NanIgnoringClamp(p.gainDb, -120.0, 120.0);
  params_.outputGainDb = p.outputGainDb;
  params_.type = p.type;
  if (!(sampleRate_ > 0.0)) return false;

  const double rate = sampleRate_;
  const double q = params_.q;
  const double gainDb = params_.gainDb;
  // The stored frequency keeps what was asked for, so a later rate change redesigns from it.
  const double fc = NanIgnoringMin(params_.freqHz, 0.99 * rate / 2.0);
  // With the cap, a 30000 Hz request runs at 23760 Hz for a rate of 48000, and at the full 30000
  // Hz once the rate is 96000.
  const double w = 2.0 * std::numbers::pi * fc / rate;
  const double cw = std::cos(w);
  const double sw = std::sin(w);
  const double alpha = sw / (2.0 * q);
  // K is the prewarped frequency of the bilinear transform, used by the first-order types. The cap
  // on fc keeps w / 2 below pi / 2, where the tangent has its pole.
  const double K = std::tan(w / 2.0);

  double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  switch (params_.type) {
    case BiquadType::HighPass:
      b0 = (1.0 + cw) / 2.0;
      b1 = -(1.0 + cw);
      b2 = (1.0 + cw) / 2.0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::LowPass:
      b0 = (1.0 - cw) / 2.0;
      b1 = 1.0 - cw;
      b2 = (1.0 - cw) / 2.0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::FirstOrderHighPass:
      // b0 and b1 cancel, so a constant input gives zero at rest.
      b0 = 1.0 / (K + 1.0);
      b1 = -1.0 / (K + 1.0);
      a1 = (K - 1.0) / (K + 1.0);
      break;
    case BiquadType::FirstOrderLowPass:
      b0 = K / (K + 1.0);
      b1 = K / (K + 1.0);
      a1 = (K - 1.0) / (K + 1.0);
      break;
    case BiquadType::BandPass:
      // The gain at the centre frequency is q here; BandPassUnity drops that factor and peaks at
      // 1.
      b0 = q * alpha;
      b2 = -q * alpha;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::BandPassUnity:
      b0 = alpha;
      b2 = -alpha;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::Peaking: {
      // A is the square root of the linear gain, because the centre gain comes out as A * A: 6 dB
      // gives A of about 1.41 and a gain of about 2. At 0 dB numerator and denominator are equal.
      const double A = std::pow(10.0, gainDb / 40.0);
      b0 = 1.0 + alpha * A;
      b1 = -2.0 * cw;
      b2 = 1.0 - alpha * A;
      a0 = 1.0 + alpha / A;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha / A;
      break;
    }
    case BiquadType::Notch:
      b0 = 1.0;
      b1 = -2.0 * cw;
      b2 = 1.0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::AllPass:
      // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and
      // changes only the phase.
      b0 = 1.0 - alpha;
      b1 = -2.0 * cw;
      b2 = 1.0 + alpha;
      a0 = 1.0 + alpha;
      a1 = -2.0 * cw;
      a2 = 1.0 - alpha;
      break;
    case BiquadType::FirstOrderAllPass: {
      // At constant input this gives -1, so the lowest frequencies come out inverted and those
      // near half the rate do not.
      const double c = (1.0 - K) / (1.0 + K);
      b0 = c;
      b1 = -1.0;
      a1 = -c;
      break;
    }
    case BiquadType::LowShelf: {
      const double A = std::pow(10.0, gainDb / 40.0);
      const double beta = 2.0 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1.0) - (A - 1.0) * cw + beta);
      b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
      b2 = A * ((A + 1.0) - (A - 1.0) * cw - beta);
      a0 = (A + 1.0) + (A - 1.0) * cw + beta;
      a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
      a2 = (A + 1.0) + (A - 1.0) * cw - beta;
      break;
    }
    case BiquadType::FirstOrderLowShelf: {
      const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
      // Dividing by sqrt(V) puts half of the gain in dB at fc. The cut branch swaps the numerator
      // and denominator of the boost, so equal boost and cut cancel exactly in theory.
      const double k = K / std::sqrt(V);
      if (gainDb >= 0.0) {
        const double n = 1.0 / (k + 1.0);
        b0 = n * (k * V + 1.0);
        b1 = n * (k * V - 1.0);
        a1 = n * (k - 1.0);
      } else {
        const double n = 1.0 / (k * V + 1.0);
        b0 = n * (k + 1.0);
        b1 = n * (k - 1.0);
        a1 = n * (k * V - 1.0);
      }
      break;
    }
    case BiquadType::HighShelf: {
      const double A = std::pow(10.0, gainDb / 40.0);
      const double beta = 2.0 * std::sqrt(A) * alpha;
      b0 = A * ((A + 1.0) + (A - 1.0) * cw + beta);
      b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
      b2 = A * ((A + 1.0) + (A - 1.0) * cw - beta);
      a0 = (A + 1.0) - (A - 1.0) * cw + beta;
      a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
      a2 = (A + 1.0) - (A - 1.0) * cw - beta;
      break;
    }
    case BiquadType::FirstOrderHighShelf: {
      const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
      // The mirror of the low shelf: the gain is 1 at constant input and V at half the rate, so k
      // is multiplied by sqrt(V) to keep the half-gain point at fc.
      const double k = K * std::sqrt(V);
      if (gainDb >= 0.0) {
        const double n = 1.0 / (k + 1.0);
        b0 = n * (k + V);
        b1 = n * (k - V);
        a1 = n * (k - 1.0);
      } else {
        const double n = 1.0 / (k + V);
        b0 = n * (k + 1.0);
        b1 = n * (k - 1.0);
        a1 = n * (k - V);
      }
      break;
    }
    case BiquadType::PassThrough:
      b0 = 1.0;
      break;
  }
  secondOrder = IsSecondOrderType(params_.type);
  // The output gain is kept apart from the coefficients, and Settle's history does not include it.
  outputGain_ = std::pow(10.0, params_.outputGainDb / 20.0);
  unityOutputGain_ = outputGain_ == 1.0;

  // Scaling to a0 = 1 lets Settle, and the tolerances below, work without a0.
  if (a0 != 0.0) {
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 /= a0;
    a2 /= a0;
    a0 = 1.0;
  }
  target_ = BiquadCoefficients{a0, a1, a2, b0, b1, b2};

  if (glide) {
    // Each tolerance is a share of its own normalised target, so large and small coefficients are
    // treated in proportion.
    tolerance_ = {std::fabs(glideRate * b0), std::fabs(glideRate * b1), std::fabs(glideRate * b2),
                  std::fabs(glideRate * a1), std::fabs(glideRate * a2)};
    gliding = true;
  } else {
    current_ = target_;
    gliding = false;
  }
  return true;
}

void Biquad::SetSampleRate(double rate) {
  // An unchanged rate returns early and starts no new glide; the negated test also refuses NaN.
  if (!(rate > 0.0) || rate == sampleRate_) return;
  sampleRate_ = rate;
  Design(params_, true);
}

void Biquad::Settle(double v) {
  const BiquadCoefficients& t = target_;
  // At rest y = (b0 + b1 + b2) * v - (a1 + a2) * y, which gives the quotient below. A first-order
  // low-pass yields y = v, a high-pass 0. A zero divisor means there is no single resting output,
  // so coefficients and history stay untouched.
  const double d = 1.0 + t.a1 + t.a2;
  if (d == 0.0) return;
  current_ = target_;
  history_.x1 = v;
  history_.x2 = v;
  const double y = (t.b0 + t.b1 + t.b2) * v / d;
  history_.y1 = y;
  history_.y2 = y;
}
