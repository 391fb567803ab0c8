#pragma once

#include "engine/biquad.h"
#include "engine/clipper.h"

// The parts of one preamp stage in signal order: AC coupling, colour shelf, the tube, bandwidth. The engine
// applies the stage's gain and bias between the shelf and the tube.
struct PreampStage {
  Biquad hpf;
  Biquad shelf;
  Clipper clipper{50.0, 100.0, 50.0, -100.0};
  Biquad lpf;

  double Process(double x, double gain, double bias) {
    return lpf.Process(clipper.Process(gain * shelf.Process(hpf.Process(x)) + bias));
  }

  // Process over a block with a gain and a bias per sample (GainStride and BiasStride 1) or one for the
  // whole block (0); sample for sample the same as Process.
  template <int GainStride, int BiasStride>
  void ProcessBlock(double* buf, int n, const double* gain, const double* bias) {
    // Locals keep the filter state in registers across the loop.
    Biquad h = hpf;
    Biquad s = shelf;
    Biquad l = lpf;
    for (int i = 0; i < n; ++i) {
      buf[i] = l.Process(clipper.Process(gain[i * GainStride] * s.Process(h.Process(buf[i])) + bias[i * BiasStride]));
    }
    hpf = h;
    shelf = s;
    lpf = l;
  }
};
