#pragma once

#include <array>

#include "engine/numeric_clamp.h"
#include "engine/shaper.h"

// A two-rail soft clipper: excursions above the mid point approach the upper rail, those below approach the
// lower rail, each with its own hardness. A settings change while audio runs crossfades from the old curve,
// captured in a table, to the new one over N+1 samples; a change mid-crossfade first freezes the blend being
// heard into a new table. Nothing allocates after construction.
class Clipper {
 public:
  static constexpr int kTableSize = 4097;
  static constexpr int kDefaultCrossfadeLength = 240;

  // Applies the settings at once (nothing to crossfade from yet).
  explicit Clipper(double upperHardness = 50.0, double upperRail = 100.0, double lowerHardness = 50.0,
                   double lowerRail = -100.0);

  // Hardnesses in percent (0..100), rails in volts (-10000..10000); clamped silently.
  void Set(double upperHardness, double upperRail, double lowerHardness, double lowerRail);
  double Process(double x);
  // The curve of the present settings, without any crossfade.
  double Curve(double x) const;
  // Length of crossfades started from now on; a running crossfade keeps its own. 0 also stops it.
  void SetCrossfadeLength(int n);
  void StopCrossfade();

  double UpperHardness() const { return upperHardness_; }
  double LowerHardness() const { return lowerHardness_; }
  double UpperRail() const { return upperRail_; }
  double LowerRail() const { return lowerRail_; }
  double HalfSpan() const { return halfSpan_; }
  double Mid() const { return mid_; }
  const Shaper& UpperShaper() const { return upper_; }
  const Shaper& LowerShaper() const { return lower_; }
  double Blend() const { return blend_; }
  int CrossfadeLength() const { return n_; }
  // Length of the crossfade under way (the N it started with).
  int RunningCrossfadeLength() const { return fadeLength_; }
  int Remaining() const { return remaining_; }
  bool IsCrossfading() const { return remaining_ > 0; }
  bool IsInitialised() const { return initialised_; }
  bool IsTableValid() const { return tableValid_; }
  double TableMinimum() const { return tableMin_; }
  double TableMaximum() const { return tableMax_; }
  const std::array<double, kTableSize>& Table() const { return tables_[active_]; }

 private:
  using Table_ = std::array<double, kTableSize>;

  static double Lookup(const Table_& table, double minimum, double maximum, double x);
  void CaptureBlend(double newUpperRail, double newLowerRail);

  double upperHardness_ = 50.0;
  double lowerHardness_ = 50.0;
  double lowerRail_ = -100.0;
  double upperRail_ = 100.0;
  double halfSpan_ = 0.0;
  double mid_ = 0.0;
  Shaper upper_;
  Shaper lower_;
  double blend_ = 1.0;
  double tableMin_ = -200.0;
  double tableMax_ = 200.0;
  int n_ = kDefaultCrossfadeLength;
  int remaining_ = 0;
  int fadeLength_ = 0;
  bool initialised_ = false;
  bool tableValid_ = false;
  // Two tables so that a mid-crossfade capture reads the old one while writing the other.
  int active_ = 0;
  std::array<Table_, 2> tables_{};
};

inline double Clipper::Curve(double x) const { return mid_ - upper_.Process(-lower_.Process(x - mid_)); }

inline double Clipper::Lookup(const Table_& table, double minimum, double maximum, double x) {
  if (x <= minimum) return table[0];
  if (x >= maximum) return table[kTableSize - 1];
  // Past the two tests the position is at least 0, but rounding can put an input just below the maximum on
  // the last entry, and a NaN input has no position at all: both interpolate from the last pair of entries
  // instead of reading past the table.
  const double pos = (x - minimum) / (maximum - minimum) * (kTableSize - 1);
  const int i = pos < kTableSize - 2 ? static_cast<int>(pos) : kTableSize - 2;
  const double frac = pos - i;
  return table[i] + (table[i + 1] - table[i]) * frac;
}

inline double Clipper::Process(double x) {
  const double fresh = Curve(x);
  if (remaining_ <= 0) return fresh;
  const double old = tableValid_ ? Lookup(tables_[active_], tableMin_, tableMax_, x) : x;
  // remaining_ counts down from fadeLength_ + 1, so t runs from 0 to 1.
  double t = static_cast<double>(fadeLength_ - remaining_ + 1) / fadeLength_;
  if (t > 1.0) t = 1.0;
  --remaining_;
  blend_ = (3.0 - 2.0 * t) * (t * t);
  return old + (fresh - old) * blend_;
}
