/*
 * Applies new rails and hardnesses to the clipper without a jump in the sound. Set clamps the
 * values, stores the curve now heard in a table and only then overwrites the settings, because
 * Curve reads them. Process afterwards blends from that table to the new curve, counting
 * remaining_ down.
 */
#include "engine/clipper.h"

#include <cmath>

namespace {

double Largest(double a, double b, double c, double d, double e) {
  return NanIgnoringMax(NanIgnoringMax(NanIgnoringMax(NanIgnoringMax(a, b), c), d), e);
}

// Input of table entry i over the range -2m..2m.
double TableInput(double m, int i) { return -2.0 * m + 4.0 * m * i / (Clipper::kTableSize - 1); }

}  // namespace

Clipper::Clipper(double upperHardness, double upperRail, double lowerHardness, double lowerRail) {
  Set(upperHardness, upperRail, lowerHardness, lowerRail);
}

void Clipper::Set(double upperHardness, double upperRail, double lowerHardness, double lowerRail) {
  const double uh = NanIgnoringClamp(upperHardness, 0.0, 100.0);
  const double lh = NanIgnoringClamp(lowerHardness, 0.0, 100.0);
  const double ur = NanIgnoringClamp(upperRail, -10000.0, 10000.0);
  const double lr = NanIgnoringClamp(lowerRail, -10000.0, 10000.0);
  // Compared after clamping, so repeating a setting, or asking for hardness 150 when 100 is held,
  // neither restarts a crossfade nor rebuilds a table.
  if (initialised_ && uh == upperHardness_ && ur == upperRail_ && lh == lowerHardness_ && lr == lowerRail_) return;

  if (initialised_ && n_ > 0) {
    if (remaining_ > 0) {
      CaptureBlend(ur, lr);
    } else {
      const double m = Largest(1.0, std::fabs(upperRail_), std::fabs(lowerRail_), std::fabs(ur), std::fabs(lr));
      Table_& table = tables_[active_];
      for (int i = 0; i < kTableSize; ++i) table[i] = Curve(TableInput(m, i));
      tableMin_ = -2.0 * m;
      tableMax_ = 2.0 * m;
      tableValid_ = true;
    }
    // The crossfade keeps this length even if the owner changes N before it ends.
    fadeLength_ = n_;
    // The extra sample lets Process reach both ends: with N = 240, t is 0/240 on the first sample
    // and 240/240 on the last.
    remaining_ = n_ + 1;
    blend_ = 0.0;
  } else {
    remaining_ = 0;
    blend_ = 1.0;
  }

  upperHardness_ = uh;
  lowerHardness_ = lh;
  upperRail_ = ur;
  lowerRail_ = lr;
  halfSpan_ = (lr - ur) / 2.0;
  mid_ = ur + halfSpan_;
  upper_.Configure(uh, halfSpan_);
  lower_.Configure(lh, halfSpan_);
  initialised_ = true;
}

void Clipper::CaptureBlend(double newUpperRail, double newLowerRail) {
  const Table_& source = tables_[active_];
  const double sourceMin = tableMin_;
  const double sourceMax = tableMax_;
  const bool sourceValid = tableValid_;

  double m = Largest(1.0, std::fabs(upperRail_), std::fabs(lowerRail_), std::fabs(newUpperRail),
                     std::fabs(newLowerRail));
  // The halving matches the -2m..2m range, so the new table spans at least as much as the one it
  // replaces.
  if (sourceValid) m = NanIgnoringMax(m, NanIgnoringMax(std::fabs(sourceMin), std::fabs(sourceMax)) / 2.0);

  // Writing goes to the idle table, as Lookup still reads the active one for each entry.
  Table_& target = tables_[1 - active_];
  for (int i = 0; i < kTableSize; ++i) {
    const double x = TableInput(m, i);
    const double old = sourceValid ? Lookup(source, sourceMin, sourceMax, x) : x;
    const double cur = Curve(x);
    target[i] = old + (cur - old) * blend_;
  }
  active_ = 1 - active_;
  tableMin_ = -2.0 * m;
  tableMax_ = 2.0 * m;
  tableValid_ = true;
}

void Clipper::SetCrossfadeLength(int n) {
  n_ = n > 0 ? n : 0;
  if (n_ == 0) StopCrossfade();
}

void Clipper::StopCrossfade() {
  remaining_ = 0;
  blend_ = 1.0;
  tableValid_ = false;
}
