/*
 * Translates the wrapper's parameters between list index, identifier, normalised value, plain
 * value and text. The functions keep no state and tell two kinds apart by identifier: the bypass
 * switch and the MIDI controllers. Value conversions share the same rounding and threshold
 * helpers, so displayed text and plain values agree.
 */
#include "platform/vst3/vst3_parameters.h"

#include <cmath>
#include <cstdlib>

namespace tubrix::vst3
{

v3_param_id ParamIdAt(int index)
{
    if (index == 0)
        return kBypassParamId;
    // Controller numbers trail the index by one, since the bypass takes index 0: index 65 is
    // controller 64, identifier 0x4D430040. The index is not checked here, so callers keep it
    // within 0 to 128.
    return kMidiCCParamIdBase + static_cast<v3_param_id>(index - 1);
}

bool IsMidiCCParam(v3_param_id id)
{
    return id >= kMidiCCParamIdBase && id < kMidiCCParamIdBase + static_cast<v3_param_id>(kMidiControllerCount);
}

int MidiControllerOf(v3_param_id id)
{
    return IsMidiCCParam(id) ? static_cast<int>(id - kMidiCCParamIdBase) : -1;
}

int ParamIndexOf(v3_param_id id)
{
    if (id == kBypassParamId)
        return 0;
    if (IsMidiCCParam(id))
        return 1 + MidiControllerOf(id);
    return -1;
}

bool FillParamInfo(int index, v3_param_info& info)
{
    if (index < 0 || index >= kWrapperParamCount)
        return false;
    std::memset(&info, 0, sizeof(info));
    info.param_id = ParamIdAt(index);
    info.unit_id = 0; // the root unit
    if (index == 0)
    {
        CopyUtf16(info.title, "Bypass");
        CopyUtf16(info.short_title, "Bypass");
        // This counts steps, not values: one step gives two states, and the 127 below gives the
        // 128 controller values.
        info.step_count = 1;
        info.default_normalised_value = 0.0;
        info.flags = V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_BYPASS | V3_PARAM_IS_LIST;
        return true;
    }
    const std::string name = "MIDI CC " + std::to_string(index - 1);
    CopyUtf16(info.title, name);
    CopyUtf16(info.short_title, "CC " + std::to_string(index - 1));
    info.step_count = 127;
    info.default_normalised_value = 0.0;
    info.flags = V3_PARAM_IS_HIDDEN;
    return true;
}

int MidiValueFromNormalised(double normalised)
{
    // NaN fails both comparisons of the clamp and would reach lround, whose result for it is
    // unspecified.
    if (std::isnan(normalised))
        return -1;
    const double v = normalised < 0.0 ? 0.0 : (normalised > 1.0 ? 1.0 : normalised);
    // Halves round away from zero: 0.5 gives 63.5 and so 64.
    return static_cast<int>(std::lround(v * 127.0));
}

std::string ParamValueText(v3_param_id id, double normalised)
{
    if (id == kBypassParamId)
        return BypassFromNormalised(normalised) ? "On" : "Off";
    if (IsMidiCCParam(id))
    {
        const int v = MidiValueFromNormalised(normalised);
        return std::to_string(v < 0 ? 0 : v);
    }
    return std::string();
}

bool ParamValueFromText(v3_param_id id, const std::string& text, double& normalised)
{
    if (id == kBypassParamId)
    {
        if (text == "On" || text == "1")
            normalised = 1.0;
        else if (text == "Off" || text == "0")
            normalised = 0.0;
        else
            return false;
        return true;
    }
    if (IsMidiCCParam(id))
    {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // Empty text needs its own test, since strtol would stop at the terminator and return 0.
        // Trailing characters are refused, and numbers too large for long saturate and fail the
        // range test. On failure normalised is left as it was.
        if (text.empty() || *end != '\0' || v < 0 || v > 127)
            return false;
        normalised = static_cast<double>(v) / 127.0;
        return true;
    }
    return false;
}

double ParamToPlain(v3_param_id id, double normalised)
{
    if (id == kBypassParamId)
        return BypassFromNormalised(normalised) ? 1.0 : 0.0;
    if (IsMidiCCParam(id))
    {
        const int v = MidiValueFromNormalised(normalised);
        return v < 0 ? 0.0 : static_cast<double>(v);
    }
    return normalised;
}

double ParamToNormalised(v3_param_id id, double plain)
{
    if (std::isnan(plain))
        return 0.0;
    if (id == kBypassParamId)
        return plain >= 0.5 ? 1.0 : 0.0;
    if (IsMidiCCParam(id))
    {
        // Clamped but not rounded, unlike ParamToPlain: 63.5 becomes 0.5 here, and converting that
        // back gives 64.
        const double v = plain < 0.0 ? 0.0 : (plain > 127.0 ? 127.0 : plain);
        return v / 127.0;
    }
    return plain;
}

} // namespace tubrix::vst3
