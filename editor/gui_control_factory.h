#pragma once
// Builds the editor control from a filled EditorCallbacks record and the design values it starts with,
// spreading them over the constructor's long argument list in its order.

#include <memory>
#include <string>
#include <vector>

#include "editor/tubrix_gui_control.h"

struct EditorStartValues
{
    std::string name;
    std::string description;
    DnaBytes dna{};
    KnobValues knobs{50.0, 50.0, 50.0, 50.0, 50.0, 50.0, 50.0};
    int oversampling = 1;
    double inputTrimDb = 0.0;
    double outputTrimDb = 0.0;
    std::string script;
    std::vector<double> playerControlValues;
    bool playerView = true;
};

std::unique_ptr<TubrixGUIControl> MakeTubrixGUIControl(const IRECT& bounds, EditorCallbacks callbacks,
                                                       EditorStartValues values);
