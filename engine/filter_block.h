#pragma once

#include "engine/biquad.h"

// Block helpers for the engine's hot path. Each runs the very same per-sample arithmetic as calling
// Biquad::Process sample by sample, so results are bit-identical; they only change how the work is laid
// out. The filters are copied into locals for the loop so that their state can live in registers (a
// buffer of doubles could otherwise alias it), and several independent filters share one loop so that
// their recurrences overlap.

// buf[i] = f(buf[i]) for one filter.
inline void FilterBlock(Biquad& filter, double* buf, int n) {
  Biquad f = filter;
  for (int i = 0; i < n; ++i) buf[i] = f.Process(buf[i]);
  filter = f;
}

// buf[i] = f1(f0(buf[i])).
inline void FilterBlock2(Biquad& filter0, Biquad& filter1, double* buf, int n) {
  Biquad f0 = filter0;
  Biquad f1 = filter1;
  for (int i = 0; i < n; ++i) buf[i] = f1.Process(f0.Process(buf[i]));
  filter0 = f0;
  filter1 = f1;
}

// buf[i] = f2(f1(f0(buf[i]))).
inline void FilterBlock3(Biquad& filter0, Biquad& filter1, Biquad& filter2, double* buf, int n) {
  Biquad f0 = filter0;
  Biquad f1 = filter1;
  Biquad f2 = filter2;
  for (int i = 0; i < n; ++i) buf[i] = f2.Process(f1.Process(f0.Process(buf[i])));
  filter0 = f0;
  filter1 = f1;
  filter2 = f2;
}

// A cascade of count filters, in order, over the block.
inline void FilterCascadeBlock(Biquad* filters, int count, double* buf, int n) {
  int k = 0;
  for (; k + 3 <= count; k += 3) FilterBlock3(filters[k], filters[k + 1], filters[k + 2], buf, n);
  if (count - k == 2) {
    FilterBlock2(filters[k], filters[k + 1], buf, n);
  } else if (count - k == 1) {
    FilterBlock(filters[k], buf, n);
  }
}
