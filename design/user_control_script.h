#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The compiled form of a design's user-controls script: the player controls it declares, their MIDI
// controllers and their mappings onto DNA bytes, amp knobs and section switches. Plain values, owned by
// whoever holds the compiled script (a design snapshot, the editor).

enum class UserControlKind : std::uint32_t { Slider = 0, Switch = 1 };

enum class MappingTargetKind : std::uint32_t { Dna = 0, Knob = 1, Section = 2 };

// A switch may have at most this many positions: one MIDI controller addresses 128 values, and the
// PLAY page draws one cell per position.
inline constexpr std::int32_t kMaxSwitchPositions = 128;

struct ControlMapping {
    MappingTargetKind targetKind = MappingTargetKind::Dna;
    std::int32_t targetIndex = -1; // DNA 0..72, knob 0..6 or section 0..5
    std::string text;              // right-hand side, trimmed: a formula, or a switch's value list
    std::uint64_t line = 0;        // 1-based script line

    bool operator==(const ControlMapping&) const = default;
};

struct UserControl {
    UserControlKind kind = UserControlKind::Slider;
    std::string name;
    std::int32_t positionCount = 0; // switches: 2..128; sliders: 0
    std::vector<std::string> positionNames; // switches: empty or positionCount names
    std::int32_t midiCc = 0;        // meaningful only with hasMidiCc
    bool hasMidiCc = false;
    std::vector<ControlMapping> mappings;

    bool operator==(const UserControl&) const = default;
};

struct UserControlScript {
    std::vector<UserControl> controls; // after a failure: the controls completed before the failing line
    std::uint64_t errorLine = 0;       // 0 when the script compiled
    std::string error;                 // empty when the script compiled

    bool operator==(const UserControlScript&) const = default;
};

// Compiles a script. `out` is replaced whole; on failure it holds the first error's line and message
// and the controls completed before that line. Returns true when the script compiled.
bool ParseUserControlScript(const std::string& text, UserControlScript& out);

// The same, for callers that only want the record (the error travels inside it).
UserControlScript ParseUserControlScript(const std::string& text);

// A copy without leading and trailing space, tab, carriage return and line feed.
std::string TrimWhitespace(const std::string& text);

// Reads one double-quoted string starting at `position` (whitespace before it is skipped), resolving
// backslash escapes, and leaves `position` just after the closing quote. False when no string starts
// there, it is unclosed, or it is empty or blank.
bool ReadQuotedString(const std::string& text, std::uint64_t& position, std::string& out);
