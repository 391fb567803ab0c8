/*
 * Holds the preset tables and turns a preset's percentages into the bytes of a DNA block:
 * DnaBlockPresetBytes runs the used entries through DnaPercentToByte in order.
 */
#include "editor/dna_presets.h"

#include <cmath>

const std::array<DnaBlockPreset, 2> kPreampStagePresets = {{
    {"Standard amplifier", kDnaBlockPreampStage, kDnaPreampStageBytes, {20, 50, 60, 58, 69, 15, 55, 0, 55, 82, 0}},
    {"Cold Cathode", kDnaBlockPreampStage, kDnaPreampStageBytes, {35, 50, 50, 58, 45, 15, 20, 40, 25, 80, 0}},
}};

const std::array<DnaBlockPreset, 1> kToneStackPresets = {{
    {"Default", kDnaBlockToneStack, kDnaToneStackBytes,
     {38, 25, 38, 48, 56, 56, 31, 44, 33, 25, 44, 38, 38, 49, 38, 53}},
}};

const std::array<DnaBlockPreset, 2> kPowerAmpPresets = {{
    {"Default", kDnaBlockPowerAmp, kDnaPowerAmpBytes, {48, 90, 87, 80, 70, 0, 0, 21, 85, 53, 42, 60, 42}},
    {"Transparent without gain", kDnaBlockPowerAmp, kDnaPowerAmpBytes,
     {0, 100, 100, 100, 100, 0, 0, 40, 100, 53, 60, 60, 60}},
}};

std::uint8_t DnaPercentToByte(double percent)
{
    // fmax returns its other operand when one is NaN, so NaN has become 0 before lround, which has
    // no specified result for it.
    const double p = std::fmin(std::fmax(percent, 0.0), 100.0);
    // 50 percent gives 127.5 and rounds to 128; 20 percent gives 51 exactly.
    return static_cast<std::uint8_t>(std::lround(p * 255.0 / 100.0));
}

std::vector<std::uint8_t> DnaBlockPresetBytes(const DnaBlockPreset& preset)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(preset.count);
    // The second bound keeps a count above 16 from reading past the percent array.
    for (std::size_t k = 0; k < preset.count && k < preset.percent.size(); ++k)
        bytes.push_back(DnaPercentToByte(preset.percent[k]));
    return bytes;
}
