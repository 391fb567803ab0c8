/*
 * Holds the knob and section names and the special members of Design. The JSON code takes its keys
 * from KnobName and SectionName, so the table order ties each array index to its key in a design
 * file.
 */
#include "design/design.h"

#include "design/timestamp.h"

namespace {

constexpr const char* kKnobNames[Design::kKnobCount] = {"gain", "bass", "mid", "treble",
                                                        "master", "resonance", "presence"};
constexpr const char* kSectionNames[Design::kSectionCount] = {"preamp1", "preamp2", "preamp3",
                                                              "preamp4", "toneStack", "powerAmp"};

} // namespace

// Copies and moves keep the source's createdAt instead of reading the clock.
Design::Design() : createdAt(CurrentUtcTimestamp()) {}
Design::~Design() = default;
Design::Design(const Design&) = default;
Design::Design(Design&&) noexcept = default;
Design& Design::operator=(const Design&) = default;
Design& Design::operator=(Design&&) noexcept = default;

const char* KnobName(std::uint32_t index)
{
    return index < Design::kKnobCount ? kKnobNames[index] : "";
}

const char* SectionName(std::uint32_t index)
{
    return index < Design::kSectionCount ? kSectionNames[index] : "";
}
