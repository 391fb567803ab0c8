#pragma once

#include <string>

#include "design/user_control_script.h"

// A one-line picture of compiled controls, so a table row can state what a script must compile to:
//   slider "Gain" cc7 [knob0=x@2] | switch 2 "Mode" ("a","b") [section4=0, 1@5]
// Targets are dnaN, knobN or sectionN, each mapping ends with @ and its script line.
inline std::string SummarizeControls(const UserControlScript& script)
{
    std::string out;
    for (const UserControl& control : script.controls) {
        if (!out.empty())
            out += " | ";
        if (control.kind == UserControlKind::Slider) {
            out += "slider \"" + control.name + "\"";
            if (control.positionCount != 0 || !control.positionNames.empty())
                out += " (slider with positions!)";
        } else {
            out += "switch " + std::to_string(control.positionCount) + " \"" + control.name + "\"";
            if (!control.positionNames.empty()) {
                out += " (";
                for (std::size_t i = 0; i < control.positionNames.size(); ++i)
                    out += (i ? ",\"" : "\"") + control.positionNames[i] + "\"";
                out += ")";
            }
        }
        if (control.hasMidiCc)
            out += " cc" + std::to_string(control.midiCc);
        if (!control.mappings.empty()) {
            out += " [";
            for (std::size_t i = 0; i < control.mappings.size(); ++i) {
                const ControlMapping& m = control.mappings[i];
                if (i)
                    out += ", ";
                switch (m.targetKind) {
                case MappingTargetKind::Dna: out += "dna"; break;
                case MappingTargetKind::Knob: out += "knob"; break;
                case MappingTargetKind::Section: out += "section"; break;
                }
                out += std::to_string(m.targetIndex) + "=" + m.text + "@" + std::to_string(m.line);
            }
            out += "]";
        }
    }
    return out;
}
