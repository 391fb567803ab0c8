#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One complete amplifier design. Plain value: copied to the audio thread, the editor and the
// baseline, so it owns everything it holds and has no locking of its own.
struct Design
{
    static constexpr std::size_t kDnaSize = 73;
    static constexpr std::size_t kKnobCount = 7;
    static constexpr std::size_t kSectionCount = 6;

    std::string name = "Untitled";
    std::string author;
    std::string createdAt; // "YYYY-MM-DDTHH:MM:SSZ", set from the clock by the constructor
    std::string description;
    std::array<std::uint8_t, kDnaSize> dna{};
    std::array<double, kKnobCount> knobs{50.0, 50.0, 50.0, 50.0, 50.0, 50.0, 50.0};
    std::array<bool, kSectionCount> sections{true, true, true, true, true, true};
    std::array<double, kSectionCount> bypassGainDb{};
    std::int32_t toneStackPosition = 4;
    double inputGainDb = 0.0;
    double outputGainDb = 0.0;
    std::string script;
    std::vector<double> playerControlValues;

    // The bare record; reads the clock once for createdAt.
    Design();
    ~Design();
    Design(const Design&);
    Design(Design&&) noexcept;
    Design& operator=(const Design&);
    Design& operator=(Design&&) noexcept;

    bool operator==(const Design&) const = default;
};

// Knob order: "gain", "bass", "mid", "treble", "master", "resonance", "presence".
// Out of range gives the empty text, never a null pointer.
const char* KnobName(std::uint32_t index);

// Section order: "preamp1".."preamp4", "toneStack", "powerAmp". Out of range gives the empty text.
const char* SectionName(std::uint32_t index);
