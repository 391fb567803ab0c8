/*
 * Compiles the user-controls script line by line into controls and their mappings.
 * ParseUserControlScript trims and numbers each line and hands it to LineCompiler, which picks a
 * handler by how the line begins. Declarations append a control; MIDI assignments and mappings
 * attach to the control declared last, so line order matters. Formulas are evaluated here only to
 * prove that they work, and their text is what gets stored. The first error ends the compilation,
 * and the result reaches the caller's record in one move at the end.
 */
#include "design/user_control_script.h"

#include <array>
#include <string_view>
#include <utility>

#include "design/formula.h"
#include "design/formula_number.h"

namespace {

// The position in this table is the mapping's targetIndex: "gain" is 0 and "presence" is 6.
// Reordering the names would change what an index means to whoever reads the mappings.
constexpr std::array<std::string_view, 7> kKnobTargets = {"gain",   "bass",      "mid",     "treble",
                                                          "master", "resonance", "presence"};
// Indexed the same way, from "preamp1" as 0 to "poweramp" as 5.
constexpr std::array<std::string_view, 6> kSectionTargets = {"preamp1",   "preamp2", "preamp3",
                                                             "preamp4",   "tonestack", "poweramp"};

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

void SkipSpace(const std::string& text, std::uint64_t& position)
{
    while (position < text.size() && IsSpace(text[position]))
        ++position;
}

// Uses the same four characters as TrimWhitespace, and an empty range counts as blank.
bool IsBlankRange(const std::string& text, std::uint64_t begin, std::uint64_t end)
{
    for (std::uint64_t i = begin; i < end; ++i) {
        const char ch = text[i];
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            return false;
    }
    return true;
}

// Compiles one script line into `script`; on failure leaves `script` as it was and names the error.
class LineCompiler {
public:
    // Keeps a reference, so the script must outlive the compiler.
    explicit LineCompiler(UserControlScript& script) : script_(script) {}

    // Expects a trimmed line. The order of the tests decides what a line is: whatever starts with
    // "slider" is taken as a declaration, even "sliderx = 1", while a switch needs its comma, so
    // "switch: ..." ends up in Mapping. Blank lines and lines starting with '#' succeed without
    // effect.
    bool Compile(const std::string& line, std::uint64_t lineNumber, std::string& error)
    {
        if (line.empty() || line[0] == '#')
            return true;
        if (line.starts_with("slider"))
            return Slider(line, error);
        if (line.starts_with("switch,"))
            return Switch(line, error);
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2)
            return MidiAssignment(line, error);
        return Mapping(line, lineNumber, error);
    }

private:
    static bool Fail(std::string& error, const char* message)
    {
        error = message;
        return false;
    }

    // The pointer goes into the controls vector and is invalid once another control is appended,
    // so handlers fetch it anew for each line.
    UserControl* Current() { return script_.controls.empty() ? nullptr : &script_.controls.back(); }

    // The trimmed text after a declaration's colon holds the quoted name; `position` ends after it.
    static bool ReadName(const std::string& text, std::uint64_t& position, std::string& name, std::string& error)
    {
        position = 0;
        if (!ReadQuotedString(text, position, name))
            return Fail(error, "Control name must be enclosed in double quotes");
        // Skipping the space after the name lets both callers detect leftover text by comparing
        // `position` with the size.
        SkipSpace(text, position);
        return true;
    }

    bool Slider(const std::string& line, std::string& error)
    {
        const std::string rest = TrimWhitespace(line.substr(6));
        if (rest.empty() || rest[0] != ':')
            return Fail(error, "Expected ':' after slider declaration");
        const std::string declaration = TrimWhitespace(rest.substr(1));
        UserControl control;
        std::uint64_t position = 0;
        if (!ReadName(declaration, position, control.name, error))
            return false;
        if (position < declaration.size())
            return Fail(error, "Unexpected text after control name");
        control.kind = UserControlKind::Slider;
        // Appended only after the last check, so a failing declaration leaves no half-built
        // control behind.
        script_.controls.push_back(std::move(control));
        return true;
    }

    bool Switch(const std::string& line, std::string& error)
    {
        // The first colon ends the count, so colons inside the quoted names do no harm. In
        // switch,3: "Mode", "A", "B", "C" the count text is "3", the control name is Mode and the
        // loop below collects three position names.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            return Fail(error, "Expected ':' after switch declaration");
        const std::size_t countBegin = std::string_view("switch,").size();
        const std::string countText = TrimWhitespace(line.substr(countBegin, colon - countBegin));
        std::int32_t count = 0;
        switch (ReadCInt32(countText.c_str(), countText.size(), count)) {
        case Int32ReadResult::NoDigits:
        case Int32ReadResult::OutOfRange:
            return Fail(error, "Invalid switch position count");
        case Int32ReadResult::TrailingText:
            return Fail(error, "Switch must have at least two positions");
        case Int32ReadResult::Ok:
            break;
        }
        // Also catches zero and negative counts, before the count is compared as an unsigned size
        // further down.
        if (count < 2)
            return Fail(error, "Switch must have at least two positions");
        if (count > kMaxSwitchPositions)
            return Fail(error, "Switch must have at most 128 positions");

        const std::string declaration = TrimWhitespace(line.substr(colon + 1));
        UserControl control;
        control.kind = UserControlKind::Switch;
        control.positionCount = count;
        std::uint64_t position = 0;
        if (!ReadName(declaration, position, control.name, error))
            return false;
        // Position names are optional. Without any, positionNames stays empty and the count
        // comparison is skipped.
        if (position < declaration.size()) {
            if (declaration[position] != ',')
                return Fail(error, "Unexpected text after control name");
            ++position;
            for (;;) {
                std::string positionName;
                // After a trailing comma there is no string to read, so the line fails here.
                if (!ReadQuotedString(declaration, position, positionName))
                    return Fail(error, "Switch position names must be non-empty quoted strings");
                control.positionNames.push_back(std::move(positionName));
                SkipSpace(declaration, position);
                if (position >= declaration.size())
                    break;
                if (declaration[position] != ',')
                    return Fail(error, "Switch position names must be comma-separated");
                ++position;
            }
            if (control.positionNames.size() != static_cast<std::size_t>(count))
                return Fail(error, "Switch must provide one position name per position");
        }
        script_.controls.push_back(std::move(control));
        return true;
    }

    bool MidiAssignment(const std::string& line, std::string& error)
    {
        UserControl* control = Current();
        if (control == nullptr)
            return Fail(error, "MIDI CC assignment must follow a control declaration");
        const std::string inner = line.substr(1, line.size() - 2);
        // Three characters are the least that leaves something after "cc". For "[cc7]" the inner
        // text is "cc7" and the number is read from "7".
        if (inner.size() < 3 || !inner.starts_with("cc"))
            return Fail(error, "Expected MIDI assignment in the form [ccN]");
        std::int32_t cc = 0;
        switch (ReadCInt32(inner.c_str() + 2, inner.size() - 2, cc)) {
        case Int32ReadResult::NoDigits:
        case Int32ReadResult::OutOfRange:
            return Fail(error, "Invalid MIDI CC number");
        case Int32ReadResult::TrailingText:
            return Fail(error, "MIDI CC must be between 0 and 127");
        case Int32ReadResult::Ok:
            break;
        }
        if (cc < 0 || cc > 127)
            return Fail(error, "MIDI CC must be between 0 and 127");
        // The limit is one assignment per control. Two controls may name the same controller
        // number, since nothing here compares them.
        if (control->hasMidiCc)
            return Fail(error, "A control can have only one MIDI CC assignment");
        control->midiCc = cc;
        control->hasMidiCc = true;
        return true;
    }

    static bool ResolveTarget(const std::string& target, ControlMapping& mapping, std::string& error)
    {
        // The prefix is tested before the name tables, so anything starting with "dna" is judged
        // as an index: "dna12" gives kind Dna with index 12, "dna73" fails. The other names must
        // match exactly, including case.
        if (target.starts_with("dna")) {
            std::int32_t index = 0;
            switch (ReadCInt32(target.c_str() + 3, target.size() - 3, index)) {
            case Int32ReadResult::NoDigits:
            case Int32ReadResult::OutOfRange:
                return Fail(error, "Invalid DNA target index");
            case Int32ReadResult::TrailingText:
                return Fail(error, "DNA target index must be between 0 and 72");
            case Int32ReadResult::Ok:
                break;
            }
            if (index < 0 || index > 72)
                return Fail(error, "DNA target index must be between 0 and 72");
            mapping.targetKind = MappingTargetKind::Dna;
            mapping.targetIndex = index;
            return true;
        }
        for (std::size_t i = 0; i < kKnobTargets.size(); ++i) {
            if (target == kKnobTargets[i]) {
                mapping.targetKind = MappingTargetKind::Knob;
                mapping.targetIndex = static_cast<std::int32_t>(i);
                return true;
            }
        }
        for (std::size_t i = 0; i < kSectionTargets.size(); ++i) {
            if (target == kSectionTargets[i]) {
                mapping.targetKind = MappingTargetKind::Section;
                mapping.targetIndex = static_cast<std::int32_t>(i);
                return true;
            }
        }
        return Fail(error, "Unknown target; use dna0\u2013dna72, an amp knob name, or a section name");
    }

    // Splits at each comma and evaluates the pieces separately, so a piece cannot contain a comma
    // itself. For "0, 50, 100" the ranges are 0 to 1, 2 to 5 and 6 to 10, end excluded, which
    // makes three pieces for a three-position switch.
    static bool CheckSwitchValues(const std::string& values, std::int32_t positionCount, std::string& error)
    {
        std::int64_t pieces = 0;
        std::uint64_t begin = 0;
        for (;;) {
            std::uint64_t end = values.find(',', begin);
            if (end == std::string::npos)
                end = values.size();
            // After a trailing comma `begin` equals the size, the range is empty, and the list is
            // refused here.
            if (IsBlankRange(values, begin, end))
                return Fail(error, "Switch values must be non-empty and comma-separated");
            FormulaContext context(values, 0.0, begin, end, false);
            double value = 0.0;
            std::string message;
            if (!EvaluateFormula(context, value, message)) {
                error = "Invalid switch value: " + message;
                return false;
            }
            ++pieces;
            if (end == values.size())
                break;
            begin = end + 1;
        }
        if (pieces != positionCount)
            return Fail(error, "Switch mapping must provide one value per position");
        return true;
    }

    static bool CheckSliderFormula(const std::string& formula, std::string& error)
    {
        std::string message;
        // Tries each whole slider position from 0 to 100, so a formula that fails at a single one,
        // say only at x = 0, is refused. The computed values are dropped and not checked against a
        // range.
        for (int x = 0; x <= 100; ++x) {
            FormulaContext context(formula, static_cast<double>(x), 0, formula.size(), true);
            double value = 0.0;
            if (!EvaluateFormula(context, value, message)) {
                error = "Invalid slider formula: " + message;
                return false;
            }
        }
        return true;
    }

    bool Mapping(const std::string& line, std::uint64_t lineNumber, std::string& error)
    {
        UserControl* control = Current();
        if (control == nullptr)
            return Fail(error, "Mapping must follow a control declaration");
        // Splits at the first '='; later ones stay in the right-hand side.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return Fail(error, "Expected a target = formula mapping");
        const std::string target = TrimWhitespace(line.substr(0, equals));
        ControlMapping mapping;
        mapping.text = TrimWhitespace(line.substr(equals + 1));
        if (target.empty() || mapping.text.empty())
            return Fail(error, "Mapping target and value are required");
        if (!ResolveTarget(target, mapping, error))
            return false;
        // The control's kind decides how the text is read: a switch needs one value per position,
        // a slider one formula.
        const bool ok = control->kind == UserControlKind::Switch
                            ? CheckSwitchValues(mapping.text, control->positionCount, error)
                            : CheckSliderFormula(mapping.text, error);
        if (!ok)
            return false;
        // The mapping is stored only once target and text have both passed, so a failing line
        // leaves the control unchanged.
        mapping.line = lineNumber;
        control->mappings.push_back(std::move(mapping));
        return true;
    }

    UserControlScript& script_;
};

// Moves the partial result out together with the error, which leaves `work` unusable; the caller
// must return at once.
bool FailScript(UserControlScript& work, std::uint64_t line, std::string message, UserControlScript& out)
{
    work.errorLine = line;
    work.error = std::move(message);
    out = std::move(work);
    return false;
}

} // namespace

bool ParseUserControlScript(const std::string& text, UserControlScript& out)
{
    // Compilation happens in a local record, so `out` keeps its old content until the final move,
    // on success and on failure alike.
    UserControlScript work;
    LineCompiler compiler(work);
    std::string error;
    std::uint64_t lineNumber = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        // Trimming also removes the '\r' of a CRLF line ending.
        const std::string line = TrimWhitespace(text.substr(begin, end - begin));
        if (!compiler.Compile(line, lineNumber, error))
            return FailScript(work, lineNumber, std::move(error), out);
        // Steps over the newline. A newline at the very end of the text therefore starts no
        // further line, and for an unterminated last line `begin` passes the size and ends the
        // loop.
        begin = end + 1;
    }
    work.errorLine = 0;
    work.error.clear();
    out = std::move(work);
    return true;
}

UserControlScript ParseUserControlScript(const std::string& text)
{
    UserControlScript script;
    ParseUserControlScript(text, script);
    return script;
}
