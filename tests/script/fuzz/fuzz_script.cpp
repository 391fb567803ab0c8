// Input: a byte seeding the player values, a byte choosing declarations put before the text (so that
// random text reaches the assignment and mapping rules), nine bytes unused, then the script text. Invariants: no crash; success, an
// empty message and error line 0 go together; an error line lies within the script; compiled controls
// are well formed; after a successful application every knob lies in 0..100 and the message is empty.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "design/player_controls.h"
#include "design/user_control_script.h"
#include "tests/script/fuzz/fuzz_check.h"

namespace {

// Counts the lines the script's line numbers can refer to. A final newline ends the last line
// without opening another, so "a\n" gives 1, "a\n\nb" gives 3 and an empty text gives 0.
std::uint64_t LineCount(const std::string& text)
{
    std::uint64_t lines = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        ++lines;
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return lines;
}

// Checks every control in the script, including those left behind by a failed compilation.
// `lastLine` is the highest line a stored mapping may carry, and the caller lowers it when
// compilation stopped early.
void CheckControls(const UserControlScript& script, std::uint64_t lastLine)
{
    for (const UserControl& c : script.controls) {
        if (c.kind == UserControlKind::Switch) {
            FUZZ_CHECK(c.positionCount >= 2 && c.positionCount <= kMaxSwitchPositions, "switch positions 2..128");
            FUZZ_CHECK(c.positionNames.empty() || c.positionNames.size() == static_cast<std::size_t>(c.positionCount),
                       "no names or one per position");
        } else {
            FUZZ_CHECK(c.kind == UserControlKind::Slider, "a control is a slider or a switch");
            FUZZ_CHECK(c.positionCount == 0 && c.positionNames.empty(), "a slider has no positions");
        }
        if (c.hasMidiCc)
            FUZZ_CHECK(c.midiCc >= 0 && c.midiCc <= 127, "controller 0..127");
        for (const ControlMapping& m : c.mappings) {
            FUZZ_CHECK(m.line >= 1 && m.line <= lastLine, "mapping line within the script");
            // These are the highest valid indexes, not counts: 73 DNA bytes, 7 knobs and 6
            // sections, each counted from zero.
            const std::int32_t limit = m.targetKind == MappingTargetKind::Dna    ? 72
                                       : m.targetKind == MappingTargetKind::Knob ? 6
                                                                                 : 5;
            FUZZ_CHECK(m.targetIndex >= 0 && m.targetIndex <= limit, "target index in range");
            FUZZ_CHECK(!m.text.empty(), "a mapping has a value");
        }
    }
}

// Steps the generator held in `state`, so one seed byte reproduces the whole series of values.
// Unsigned arithmetic wraps at 32 bits by definition.
double PickValue(std::uint32_t& state)
{
    // The next line drops the low eight bits because the low bits of such a generator repeat after
    // very few steps; the lowest one merely alternates.
    state = state * 1664525u + 1013904223u;
    const std::uint32_t r = state >> 8;
    switch (r % 8) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return (r & 1) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    case 2: return (r & 1) ? 1e10 : -3e9;
    case 3: return static_cast<double>(r % 7) - 1.0;
    case 4: return static_cast<double>(r % 101);
    default: return static_cast<double>(r % 20000) / 100.0 - 50.0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11)
        return 0;
    std::string text;
    if (data[1] & 1)
        text += "slider: \"A\"\n";
    if (data[1] & 2)
        text += "switch,3: \"S\", \"a\", \"b\", \"c\"\n";
    if (data[1] & 4)
        text += "[cc7]\n";
    text.append(reinterpret_cast<const char*>(data + 11), size - 11);
    UserControlScript script;
    // A leftover text makes the check below fail if a successful compilation does not clear the
    // error.
    script.error = "stale";
    const bool compiled = ParseUserControlScript(text, script);
    FUZZ_CHECK(compiled == script.error.empty(), "compiled and an empty error go together");
    FUZZ_CHECK(compiled == (script.errorLine == 0), "compiled and error line 0 go together");
    const std::uint64_t lines = LineCount(text);
    FUZZ_CHECK(script.errorLine <= lines, "error line within the script");
    // After a failure, mappings may only come from lines before the failing one. The subtraction
    // cannot wrap, because the check above has established that a failed compilation has a nonzero
    // error line.
    CheckControls(script, compiled ? lines : script.errorLine - 1);

    std::array<std::uint8_t, 73> dna{};
    for (std::size_t i = 0; i < dna.size(); ++i)
        dna[i] = static_cast<std::uint8_t>(i * 7);
    // The starting knobs already lie in 0..100, so the range check after a success also holds for
    // knobs that no mapping touches.
    const std::array<double, 7> knobs{0, 10, 20, 50, 80, 99.5, 100};
    const std::array<bool, 6> sections{true, false, true, false, true, false};
    std::uint32_t state = data[0];
    // The first round gives each control a plain 50, the next two draw awkward values. The last
    // round may add one value too many, depending on the generator's state, to reach the count
    // mismatch.
    for (int round = 0; round < 3; ++round) {
        std::vector<double> values;
        const std::size_t count = script.controls.size() + (round == 2 ? (state & 1) : 0);
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(round == 0 ? 50.0 : PickValue(state));
        AmpSettings out;
        std::string message = "stale";
        const bool ok = ApplyPlayerControls(script, values, dna, knobs, sections, out, message);
        FUZZ_CHECK(ok == message.empty(), "success and an empty message go together");
        // The compilation error has to come through unchanged whatever the values are, even when
        // they are not finite or their count is wrong.
        if (!compiled)
            FUZZ_CHECK(!ok && message == script.error, "a failed compilation passes its error on");
        if (ok) {
            for (const double k : out.knobs)
                FUZZ_CHECK(k >= 0.0 && k <= 100.0, "knobs 0..100");
        }
    }
    return 0;
}
