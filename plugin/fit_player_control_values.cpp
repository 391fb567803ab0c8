/*
 * Makes stored player values match the controls of a script, by position and not by name, so
 * reordering the controls hands a value to a different control.
 */
#include "plugin/fit_player_control_values.h"

#include <algorithm>
#include <cmath>

namespace
{
// NaN-ignoring clamp: a NaN becomes the lower bound.
double Clamp(double v, double lo, double hi)
{
    return std::fmin(std::fmax(v, lo), hi);
}
} // namespace

void FitPlayerControlValues(const UserControlScript& script, std::vector<double>& values)
{
    // Taken before the resize, after which new entries could not be told from stored ones.
    const std::size_t oldCount = values.size();
    values.resize(script.controls.size());
    for (std::size_t i = 0; i < script.controls.size(); ++i)
    {
        const UserControl& control = script.controls[i];
        const bool isSwitch = control.kind == UserControlKind::Switch;
        // For a switch with three positions, a stored 2.6 rounds to 3 and is then held at 2.
        if (i >= oldCount)
            values[i] = isSwitch ? 0.0 : 50.0;
        else if (isSwitch)
            values[i] = Clamp(std::round(values[i]), 0.0, static_cast<double>(std::max(0, control.positionCount - 1)));
        else
            values[i] = Clamp(values[i], 0.0, 100.0);
    }
}

void FitPlayerControlValuesToScript(const std::string& scriptText, std::vector<double>& values)
{
    const UserControlScript script = ParseUserControlScript(scriptText);
    if (script.error.empty())
        FitPlayerControlValues(script, values);
    else
        values.clear();
}
