#pragma once

#include "design/design.h"

// The design a new instance and the new-design command start from: the bare record with the
// engine's built-in DNA, every preamp stage's sharpness bytes set to 0 (cut-off) and 191 (saturation).
Design MakeDefaultDesign();
