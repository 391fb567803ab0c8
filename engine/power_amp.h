#pragma once

#include <cmath>

#include "engine/biquad.h"
#include "engine/clipper.h"
#include "engine/parameter_ramps.h"

// The output stage: coupling high-pass, crossover-distortion curve, two-rail clipper, bandwidth low-pass.
// Process covers the curve and the clipper; the owner runs `hpf` before it and `lpf` after it. Drive,
// crossover amount and crossover width glide on linear ramps.
class PowerAmp {
 public:
  static constexpr double kLowPassOffAboveHz = 19000.0;

  PowerAmp();

  // Nothing for a rate that is not positive; the filters keep their history.
  void SetSampleRate(double rate);
  // Length of the ramps and of the clipper's crossfades; re-aims the ramps at the stored values.
  void SetRampLength(int n);
  // bandwidth Hz, crossover %, width (volts of the driven signal), drive (linear), hardnesses %, rails V,
  // coupling Hz; clamped silently. A bandwidth above 19000 Hz switches the low-pass off.
  void Set(double bandwidthHz, double crossoverPercent, double width, double drive, double upperHardness,
           double lowerHardness, double upperRail, double lowerRail, double couplingHz);
  double Process(double x);
  // The engine's power-amp section over a block: buf[i] = lpf(Process(hpf(buf[i] * inputGain))), sample for
  // sample the same as the per-sample calls.
  void ProcessBlock(double* buf, int n, double inputGain);
  // Snaps the ramps and stops the clipper's crossfade.
  void Settle();

  double SampleRate() const { return sampleRate_; }
  double BandwidthHz() const { return bandwidth_; }
  double CrossoverWidth() const { return width_; }
  double Drive() const { return drive_; }
  double UpperHardness() const { return upperHardness_; }
  double LowerHardness() const { return lowerHardness_; }
  double UpperRail() const { return upperRail_; }
  double LowerRail() const { return lowerRail_; }
  double CrossoverAmount() const { return crossover_; }
  double CouplingHz() const { return coupling_; }
  double ZoneEdge() const { return zoneEdge_; }
  int RampLength() const { return n_; }
  const LinearRamp& CrossoverRamp() const { return crossoverRamp_; }
  const LinearRamp& WidthRamp() const { return widthRamp_; }
  const LinearRamp& DriveRamp() const { return driveRamp_; }

  Clipper clipper{50.0, 100.0, 50.0, -100.0};
  Biquad lpf;
  Biquad hpf;

 private:
  static double Crossover(double x, double a, double w, double d, double t);

  double sampleRate_ = Biquad::kDefaultSampleRate;
  double bandwidth_ = 15000.0;
  double width_ = 10.0;
  double drive_ = 1.0;
  double upperHardness_ = 50.0;
  double lowerHardness_ = 50.0;
  double upperRail_ = 100.0;
  double lowerRail_ = -100.0;
  double crossover_ = 0.5;
  double coupling_ = 2.0;
  // Edge of the crossover zone in the normalised signal: 1/sqrt(3), where the cubic's slope meets 1.
  double zoneEdge_ = 1.0 / std::sqrt(3.0);
  LinearRamp crossoverRamp_;
  LinearRamp widthRamp_;
  LinearRamp driveRamp_;
  int n_ = 240;
};

inline double PowerAmp::Crossover(double x, double a, double w, double d, double t) {
  // A zone of zero width leaves nothing between the edges: the curve tends to the driven signal itself.
  if (!(w > 0.0)) return x * d;
  const double v = x * d * t / w;
  double y;
  if (std::fabs(v) < t) {
    y = a * (v * v * v) + (1.0 - a) * v;
  } else if (v >= 0.0) {
    y = v - a * (t - t * t * t);
  } else {
    y = v + a * (t - t * t * t);
  }
  return y * w / t;
}

inline double PowerAmp::Process(double x) {
  const double a = crossoverRamp_.Next();
  const double w = widthRamp_.Next();
  const double d = driveRamp_.Next();
  return clipper.Process(Crossover(x, a, w, d, zoneEdge_));
}

inline void PowerAmp::ProcessBlock(double* buf, int n, double inputGain) {
  // Locals keep the filter and ramp state in registers across the loop.
  Biquad h = hpf;
  Biquad l = lpf;
  LinearRamp amount = crossoverRamp_;
  LinearRamp width = widthRamp_;
  LinearRamp drive = driveRamp_;
  const double t = zoneEdge_;
  for (int i = 0; i < n; ++i) {
    const double x = h.Process(buf[i] * inputGain);
    const double a = amount.Next();
    const double w = width.Next();
    const double d = drive.Next();
    buf[i] = l.Process(clipper.Process(Crossover(x, a, w, d, t)));
  }
  hpf = h;
  lpf = l;
  crossoverRamp_ = amount;
  widthRamp_ = width;
  driveRamp_ = drive;
}
