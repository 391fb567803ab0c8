#pragma once
// Measured frequency responses: an impulse through a chain of filters, then its magnitude spectrum.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/biquad.h"

inline constexpr std::size_t kImpulseLength = 16384;

// Runs an impulse of the given amplitude (kImpulseLength samples) through the filters, each sample through
// all of them in order, and measures the result: kImpulseLength / 2 + 1 bins from 0 Hz to half the rate.
// The filters keep the state the impulse left in them. False, with both outputs emptied, when the rate is
// not a positive finite number.
bool ImpulseMagnitudeResponse(std::span<Biquad> filters, double rate, double amplitude,
                              std::vector<double>& frequencies, std::vector<double>& magnitudes);
