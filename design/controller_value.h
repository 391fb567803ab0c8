#pragma once

#include <cstdint>

#include "design/user_control_script.h"

// The one rule that turns a MIDI controller value v (0..127; higher bits are ignored) into a player value,
// shared by the audio thread's mapping, the publisher's fold-in of held values, the state save and the
// editor's poll.

// A slider gets round(v x 100 / 127), halves away from zero.
double SliderValueFromCC(std::uint64_t v);
// A switch of N positions gets min(floor(v x N / 128), N - 1), in integers; N < 1 gives 0.
double SwitchValueFromCC(std::uint64_t v, std::int32_t positionCount);
// The value for `control` by its kind.
double ControlValueFromCC(const UserControl& control, std::uint64_t v);
