#pragma once

// Value smoothers embedded by value in their owners. Both take their first target at once and afterwards
// move to each new target over the owner's smoothing length N.

// Follows a smoothstep curve over N+1 samples: the start value, the points at t = 1/N .. (N-1)/N, then
// exactly the target.
struct SmoothstepRamp {
  double current = 0.0;
  double target = 0.0;
  double start = 0.0;
  int remaining = 0;
  int length = 0;
  int elapsed = 0;
  bool initialised = false;

  void SetTarget(double value, int n) {
    if (!initialised) {
      current = value;
      target = value;
      remaining = 0;
      initialised = true;
      return;
    }
    if (value == target) return;
    target = value;
    elapsed = 0;
    length = n > 0 ? n : 0;
    remaining = length >= 1 ? length + 1 : 0;
    if (remaining == 0) {
      current = value;
    } else {
      // An interrupted ramp restarts from the value being heard, so the change never jumps.
      start = current;
    }
  }

  double Next() {
    if (remaining <= 0) return current;
    double t = 1.0;
    if (length >= 1) {
      t = static_cast<double>(elapsed) / static_cast<double>(length);
      if (t > 1.0) t = 1.0;
    }
    const double v = start + (target - start) * (3.0 - 2.0 * t) * (t * t);
    ++elapsed;
    --remaining;
    if (remaining == 0) {
      current = target;
      return target;
    }
    current = v;
    return v;
  }

  void Snap() {
    current = target;
    remaining = 0;
  }
};

// Takes N equal steps, landing exactly on the target with the last one.
struct LinearRamp {
  double current = 0.0;
  double target = 0.0;
  double step = 0.0;
  int remaining = 0;
  bool initialised = false;

  void SetTarget(double value, int n) {
    if (!initialised) {
      current = value;
      target = value;
      remaining = 0;
      initialised = true;
      return;
    }
    if (value == target) return;
    target = value;
    remaining = n > 0 ? n : 0;
    if (remaining > 0) {
      step = (value - current) / remaining;
    } else {
      current = value;
    }
  }

  double Next() {
    if (remaining > 0) {
      current += step;
      --remaining;
      if (remaining == 0) current = target;
    }
    return current;
  }

  void Snap() {
    current = target;
    remaining = 0;
  }
};
