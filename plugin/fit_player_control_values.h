#pragma once

#include <string>
#include <vector>

#include "design/user_control_script.h"

// Re-fits stored player values to a compiled script without error: one value per control; a new
// slider gets 50 and a new switch 0; an existing slider is clamped to 0..100 and an existing switch
// rounded (halves away from zero) and clamped to 0..positionCount-1. A NaN clamps to the lower bound.
void FitPlayerControlValues(const UserControlScript& script, std::vector<double>& values);

// Fits values to the controls of `scriptText` as a design is taken in (opened, restored, started with):
// a script that does not compile keeps no player values.
void FitPlayerControlValuesToScript(const std::string& scriptText, std::vector<double>& values);
