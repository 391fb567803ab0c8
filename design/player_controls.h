#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "design/user_control_script.h"

// The DNA, knobs and section switches after the player controls were applied. The design's own values
// are never changed by player controls; this is a separate record.
struct AmpSettings {
    std::array<std::uint8_t, 73> dna{};
    std::array<double, 7> knobs{};
    std::array<bool, 6> sections{};

    bool operator==(const AmpSettings&) const = default;
};

// Runs every mapping of every control of `script` with the matching value of `values` over the design's
// DNA, knobs and sections into `out`. Returns true with `message` emptied; false with the reason (a
// failed compilation's own error, or "Line N: " and a formula's message). Allocates nothing on success,
// so the audio thread may call it when a MIDI controller moves.
bool ApplyPlayerControls(const UserControlScript& script, const std::vector<double>& values,
                         std::span<const std::uint8_t, 73> dna, std::span<const double, 7> knobs,
                         std::span<const bool, 6> sections, AmpSettings& out, std::string& message);
