#pragma once
// The built-in DNA block presets of the EDIT page's DNA menus: a title and one percent value per byte of a
// block, turned into bytes by the DNA sliders' percent-to-byte rule.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The three DNA blocks, as PasteDnaBlock numbers them.
inline constexpr int kDnaBlockPreampStage = 0;
inline constexpr int kDnaBlockToneStack = 1;
inline constexpr int kDnaBlockPowerAmp = 2;

inline constexpr int kDnaPreampStageBytes = 11;
inline constexpr int kDnaToneStackFirst = 44;
inline constexpr int kDnaToneStackBytes = 16;
inline constexpr int kDnaPowerAmpFirst = 60;
inline constexpr int kDnaPowerAmpBytes = 13;

struct DnaBlockPreset
{
    const char* title;
    int block;
    std::size_t count;
    std::array<std::uint8_t, 16> percent; // the first count entries are used
};

// In menu order.
extern const std::array<DnaBlockPreset, 2> kPreampStagePresets;
extern const std::array<DnaBlockPreset, 1> kToneStackPresets;
extern const std::array<DnaBlockPreset, 2> kPowerAmpPresets;

// lround(clamp(percent, 0, 100) x 255 / 100), halves away from zero; NaN gives 0.
std::uint8_t DnaPercentToByte(double percent);

// The block's bytes (count of them).
std::vector<std::uint8_t> DnaBlockPresetBytes(const DnaBlockPreset& preset);
