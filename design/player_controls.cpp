#include "design/player_controls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "design/formula.h"

namespace {

bool Fail(std::string& message, const char* text)
{
    message = text;
    return false;
}

bool FailLine(std::string& message, std::uint64_t line, const std::string& text)
{
    message = "Line " + std::to_string(line) + ": " + text;
    return false;
}

double Limit100(double value)
{
    return std::min(std::max(value, 0.0), 100.0);
}

// Position of a switch: rounded half away from zero; a value whose rounding leaves the 32-bit range
// gives 0. A hand-built control with fewer than one position still lands on position 0.
std::int32_t SwitchPosition(double value, std::int32_t positionCount)
{
    const double rounded = std::round(value);
    std::int32_t position = 0;
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        position = static_cast<std::int32_t>(rounded);
    position = std::min(position, positionCount - 1);
    return std::max(position, 0);
}

// Finds piece `index` of a comma-separated list in place. False when the list has fewer pieces, which
// a compiled script never has but a copied or hand-built one might.
bool FindPiece(const std::string& text, std::int32_t index, std::uint64_t& begin, std::uint64_t& end)
{
    begin = 0;
    for (std::int32_t i = 0; i < index; ++i) {
        const std::size_t comma = text.find(',', begin);
        if (comma == std::string::npos)
            return false;
        begin = comma + 1;
    }
    const std::size_t comma = text.find(',', begin);
    end = comma == std::string::npos ? text.size() : comma;
    return true;
}

constexpr const char* kBadDnaIndex = "DNA target index must be between 0 and 72";
constexpr const char* kUnknownTarget = "Unknown target; use dna0\u2013dna72, an amp knob name, or a section name";

// Stores a mapping's result. A compiled script only holds valid targets, but a copied or hand-built one
// may not: such a target is refused (the message names why) rather than written out of bounds.
const char* StoreResult(const ControlMapping& mapping, double r, AmpSettings& out)
{
    const std::int32_t index = mapping.targetIndex;
    switch (mapping.targetKind) {
    case MappingTargetKind::Dna:
        if (index < 0 || index >= static_cast<std::int32_t>(out.dna.size()))
            return kBadDnaIndex;
        out.dna[static_cast<std::size_t>(index)] =
            static_cast<std::uint8_t>(std::round(Limit100(r) * 255.0 / 100.0));
        return nullptr;
    case MappingTargetKind::Knob:
        if (index < 0 || index >= static_cast<std::int32_t>(out.knobs.size()))
            return kUnknownTarget;
        out.knobs[static_cast<std::size_t>(index)] = Limit100(r);
        return nullptr;
    case MappingTargetKind::Section:
        if (index < 0 || index >= static_cast<std::int32_t>(out.sections.size()))
            return kUnknownTarget;
        out.sections[static_cast<std::size_t>(index)] = r > 0.0;
        return nullptr;
    }
    return kUnknownTarget;
}

} // namespace

bool ApplyPlayerControls(const UserControlScript& script, const std::vector<double>& values,
                         std::span<const std::uint8_t, 73> dna, std::span<const double, 7> knobs,
                         std::span<const bool, 6> sections, AmpSettings& out, std::string& message)
{
    if (!script.error.empty()) {
        message = script.error;
        return false;
    }
    if (values.size() != script.controls.size())
        return Fail(message, "Player control values do not match the parsed script");
    std::copy(dna.begin(), dna.end(), out.dna.begin());
    std::copy(knobs.begin(), knobs.end(), out.knobs.begin());
    std::copy(sections.begin(), sections.end(), out.sections.begin());

    for (std::size_t c = 0; c < script.controls.size(); ++c) {
        const UserControl& control = script.controls[c];
        const double v = values[c];
        if (!std::isfinite(v))
            return Fail(message, "Player control value must be finite");
        const bool isSwitch = control.kind == UserControlKind::Switch;
        const double x = isSwitch ? 0.0 : Limit100(v);
        const std::int32_t position = isSwitch ? SwitchPosition(v, control.positionCount) : 0;

        for (const ControlMapping& mapping : control.mappings) {
            std::uint64_t begin = 0;
            std::uint64_t end = mapping.text.size();
            if (isSwitch && !FindPiece(mapping.text, position, begin, end))
                return FailLine(message, mapping.line, "Switch mapping must provide one value per position");
            FormulaContext context(mapping.text, x, begin, end, !isSwitch);
            double r = 0.0;
            if (!EvaluateFormula(context, r, message))
                return FailLine(message, mapping.line, context.error);
            if (const char* refused = StoreResult(mapping, r, out))
                return FailLine(message, mapping.line, refused);
        }
    }
    message.clear();
    return true;
}
