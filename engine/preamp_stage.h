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
};
