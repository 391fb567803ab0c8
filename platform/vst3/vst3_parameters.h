#pragma once

#include <string>

#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// The parameters the wrapper shows a host. The plug-in declares none of its own; the wrapper adds the
// host's bypass switch and one hidden parameter per MIDI controller, through which hosts that speak the
// MIDI-mapping interface deliver controller moves. Identifiers are stored in host projects: never change
// them.
inline constexpr v3_param_id kBypassParamId = 0x42797073;      // "Byps"
inline constexpr v3_param_id kMidiCCParamIdBase = 0x4D430000;  // "MC" followed by the controller number
inline constexpr int kMidiControllerCount = 128;
inline constexpr int kWrapperParamCount = 1 + kMidiControllerCount;

// Index order: the bypass first, then controllers 0..127.
v3_param_id ParamIdAt(int index);
// -1 for an identifier the wrapper does not know.
int ParamIndexOf(v3_param_id id);
bool IsMidiCCParam(v3_param_id id);
int MidiControllerOf(v3_param_id id);

bool FillParamInfo(int index, v3_param_info& info);

// A normalised controller value as the 7-bit value of a control change: round(v x 127) after clamping
// to 0..1. -1 for NaN (the point is dropped).
int MidiValueFromNormalised(double normalised);
// The bypass is on from the middle of the range up.
inline bool BypassFromNormalised(double normalised)
{
    return normalised >= 0.5;
}

// Display text and its inverse. Bypass: "Off" and "On"; controllers: the 7-bit value.
std::string ParamValueText(v3_param_id id, double normalised);
bool ParamValueFromText(v3_param_id id, const std::string& text, double& normalised);
double ParamToPlain(v3_param_id id, double normalised);
double ParamToNormalised(v3_param_id id, double plain);

} // namespace tubrix::vst3
