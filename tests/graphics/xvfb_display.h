#pragma once
// A private X server for one test program: Xvfb on a free display number, started on first use and
// stopped when the program ends.

#include <string>

// Starts Xvfb once and points DISPLAY at it; false (with a reason) when it cannot be started.
bool StartPrivateDisplay(std::string* error);
void StopPrivateDisplay();
