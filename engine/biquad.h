#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// The fifteen filter designs. The values are stored and compared, so their order is fixed.
enum class BiquadType : std::uint32_t {
  HighPass = 0,
  LowPass = 1,
  FirstOrderHighPass = 2,
  FirstOrderLowPass = 3,
  BandPass = 4,       // constant skirt gain, peak gain equal to Q
  BandPassUnity = 5,  // 0 dB peak gain
  Peaking = 6,
  Notch = 7,
  AllPass = 8,
  FirstOrderAllPass = 9,
  LowShelf = 10,
  FirstOrderLowShelf = 11,
  HighShelf = 12,
  FirstOrderHighShelf = 13,
  PassThrough = 14,
};

inline constexpr std::uint32_t kBiquadTypeCount = 15;

// One design record. The defaults are the placeholder every engine filter starts from.
struct BiquadParams {
  double freqHz = 1000.0;
  double q = 1.0;
  double gainDb = 0.0;
  double outputGainDb = 0.0;
  BiquadType type = BiquadType::AllPass;
};

// The placeholder design of freshly built engine filters: all-pass at 1000 Hz, Q 1.
inline constexpr BiquadParams kBiquadPlaceholder{1000.0, 1.0, 0.0, 0.0, BiquadType::AllPass};

// A coefficient set; a designed set is normalised so that a0 is 1.
struct BiquadCoefficients {
  double a0 = 1.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
};

struct BiquadHistory {
  double x1 = 0.0;
  double x2 = 0.0;
  double y1 = 0.0;
  double y2 = 0.0;
};

// A second- (or first-) order IIR section in direct form I. Every redesign with glide on is reached by a
// per-sample coefficient glide rather than a jump, so parameter changes do not click. Held by value, no
// virtual calls, one owner on one thread.
class Biquad {
 public:
  static constexpr double kDefaultSampleRate = 48000.0;

  // The placeholder design at 48000 Hz.
  Biquad() : Biquad(kDefaultSampleRate, kBiquadPlaceholder) {}
  // Starts from pass-through and glides to params' design unless the owner settles it. A rate that is not
  // positive keeps 48000 Hz.
  Biquad(double sampleRate, const BiquadParams& params);

  // Computes new targets. Returns false, changing nothing, for freqHz <= 0, q <= 0 or an unknown type;
  // returns false after storing the record when the filter's rate is not positive.
  bool Design(const BiquadParams& params, bool glide);
  // A new positive rate redesigns from the stored record, with glide.
  void SetSampleRate(double rate);
  void ClearState() { history_ = BiquadHistory{}; }
  double Process(double x);
  void GlideStep();
  // Jumps onto the targets and primes the history with the steady state for a constant input v.
  void Settle(double v);
  // Settle(v), then the output the filter gives for v from then on.
  double SettleAt(double v) {
    Settle(v);
    return enabled ? history_.y1 * outputGain_ : v;
  }

  // Owners switch the filter in and out; a disabled filter still runs so that it resumes without a jump.
  bool enabled = false;

  bool IsSecondOrder() const { return secondOrder; }
  bool IsGliding() const { return gliding; }
  double GlideRate() const { return glideRate; }
  double SampleRate() const { return sampleRate_; }
  double OutputGain() const { return outputGain_; }
  const BiquadParams& Params() const { return params_; }
  const BiquadHistory& History() const { return history_; }
  // Snap distances of b0, b1, b2, a1, a2, in that order.
  const std::array<double, 5>& Tolerance() const { return tolerance_; }
  const BiquadCoefficients& Target() const { return target_; }
  const BiquadCoefficients& Current() const { return current_; }

 private:
  // The fields Process touches every sample come first so that they share cache lines.
  BiquadCoefficients current_;
  BiquadHistory history_;
  double outputGain_ = 1.0;
  bool unityOutputGain_ = true;
  bool gliding = false;
  bool secondOrder = false;
  double glideRate = 0.1;
  std::array<double, 5> tolerance_{10.0, 10.0, 10.0, 10.0, 10.0};
  BiquadCoefficients target_;
  double sampleRate_ = kDefaultSampleRate;
  BiquadParams params_;
};

inline void Biquad::GlideStep() {
  // A first-order design has no b2 and a2 to glide: their distance counts as zero, so they take their
  // targets on this step.
  const double d0 = target_.b0 - current_.b0;
  const double d1 = target_.b1 - current_.b1;
  const double d2 = secondOrder ? target_.b2 - current_.b2 : 0.0;
  const double d3 = target_.a1 - current_.a1;
  const double d4 = secondOrder ? target_.a2 - current_.a2 : 0.0;
  const bool s0 = tolerance_[0] >= std::fabs(d0);
  const bool s1 = tolerance_[1] >= std::fabs(d1);
  const bool s2 = tolerance_[2] >= std::fabs(d2);
  const bool s3 = tolerance_[3] >= std::fabs(d3);
  const bool s4 = tolerance_[4] >= std::fabs(d4);
  current_.b0 = s0 ? target_.b0 : current_.b0 + glideRate * d0;
  current_.b1 = s1 ? target_.b1 : current_.b1 + glideRate * d1;
  current_.b2 = s2 ? target_.b2 : current_.b2 + glideRate * d2;
  current_.a1 = s3 ? target_.a1 : current_.a1 + glideRate * d3;
  current_.a2 = s4 ? target_.a2 : current_.a2 + glideRate * d4;
  gliding = !(s0 & s1 & s2 & s3 & s4);
}

inline double Biquad::Process(double x) {
  if (gliding) GlideStep();
  const BiquadCoefficients& c = current_;
  BiquadHistory& h = history_;
  // Summed strictly left to right as the direct form is written, so that every build gives the same numbers.
  const double y = c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2;
  h.x2 = h.x1;
  h.x1 = x;
  h.y2 = h.y1;
  h.y1 = y;
  if (!enabled) return x;
  // Most filters have unity output gain; y x 1 is y exactly, so the multiply is skipped without a change.
  return unityOutputGain_ ? y : y * outputGain_;
}
