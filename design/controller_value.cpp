/*
 * Scales a 7-bit MIDI controller value to a slider or switch value, the control's kind choosing
 * the formula.
 */
#include "design/controller_value.h"

#include <algorithm>
#include <cmath>

double SliderValueFromCC(std::uint64_t v)
{
    return std::round(static_cast<double>(v & 127u) * 100.0 / 127.0);
}

double SwitchValueFromCC(std::uint64_t v, std::int32_t positionCount)
{
    if (positionCount < 1)
        return 0.0;
    const std::int64_t n = positionCount;
    // The product is 64-bit, as 127 times a large count would overflow 32 bits. With 3 positions,
    // v = 64 gives 192 / 128 = 1.
    const std::int64_t position = std::min<std::int64_t>(static_cast<std::int64_t>(v & 127u) * n / 128, n - 1);
    return static_cast<double>(position);
}

double ControlValueFromCC(const UserControl& control, std::uint64_t v)
{
    return control.kind == UserControlKind::Switch ? SwitchValueFromCC(v, control.positionCount)
                                                   : SliderValueFromCC(v);
}
