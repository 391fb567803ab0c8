/*
 * Runs script texts through the parser and applies the result to a set of design values, then
 * compares the settings and message that come out. Most tests go through `Compile` and `Apply`,
 * which use a fixed design whose values make an unwanted write visible. The tables cover the
 * limits and rounding of each target kind, the errors that appear only once values are known, and
 * the order in which mappings run. The last group skips the parser and builds scripts by hand, to
 * reach states that the application has to reject or tolerate by itself.
 */
#include "design/player_controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/design_file.h"
#include "tests/script/script_summary.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Distinct design values so that any target a mapping must not touch shows when it is touched.
struct DesignValues {
    // The constructor fills these with 3i + 1, which runs from 1 to 217: it fits a byte and gives
    // no two entries the same value.
    std::array<std::uint8_t, 73> dna{};
    std::array<double, 7> knobs{11, 22, 33, 44, 55, 66, 77};
    std::array<bool, 6> sections{true, false, true, false, true, false};

    DesignValues()
    {
        for (std::size_t i = 0; i < dna.size(); ++i)
            dna[i] = static_cast<std::uint8_t>(3 * i + 1);
    }
};

// When `ok` is false, `settings` may be partly written, so tests normally look at `message` alone.
struct Applied {
    bool ok = false;
    AmpSettings settings;
    std::string message;
};

// Without a `design` argument the distinct default values are used. The message starts out stale,
// so a success that forgets to empty it is noticed.
Applied Apply(const UserControlScript& script, const std::vector<double>& values, const DesignValues& design = {})
{
    Applied a;
    a.message = "stale";
    a.ok = ApplyPlayerControls(script, values, design.dna, design.knobs, design.sections, a.settings, a.message);
    return a;
}

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed parse the test therefore goes on with the failed
// script, and applying it reports the same error.
UserControlScript Compile(const std::string& text)
{
    UserControlScript script;
    EXPECT_TRUE(ParseUserControlScript(text, script)) << script.errorLine << ": " << script.error;
    return script;
}

// Gives the result expected when nothing is mapped. Tests change the few fields they expect to
// move and compare the whole struct, which also catches writes to other fields.
AmpSettings DesignAsSettings(const DesignValues& design)
{
    AmpSettings s;
    s.dna = design.dna;
    s.knobs = design.knobs;
    s.sections = design.sections;
    return s;
}

TEST(PlayerControls, FailedCompilationPassesItsMessageOnUnchanged)
{
    UserControlScript script;
    ASSERT_FALSE(ParseUserControlScript("# c\nbogus", script));
    const Applied a = Apply(script, {});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.message, "Mapping must follow a control declaration");
}

TEST(PlayerControls, NoControlsGiveTheDesignValues)
{
    const DesignValues design;
    const Applied a = Apply(Compile("# nothing\n"), {}, design);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.message, "");
    EXPECT_EQ(a.settings, DesignAsSettings(design));
}

// Each mapping moves its target away from the design: knob 2 from 33 to 40, DNA byte 3 from 10 to
// 255 and section 1 from off to on. The script's names count preamp sections from one, the array
// from zero.
TEST(PlayerControls, UntouchedTargetsKeepTheDesignValues)
{
    const DesignValues design;
    const Applied a = Apply(Compile("slider: \"A\"\nmid = x\ndna3 = 100\npreamp2 = 1"), {40}, design);
    ASSERT_TRUE(a.ok) << a.message;
    AmpSettings expected = DesignAsSettings(design);
    expected.knobs[2] = 40;
    expected.dna[3] = 255;
    expected.sections[1] = true;
    EXPECT_EQ(a.settings, expected);
}

// `script` must compile; the failure is expected only when `values` are applied, and `message` is
// compared in full, including any line prefix.
struct ValueErrorCase {
    const char* name;
    std::string script;
    std::vector<double> values;
    std::string message;
};

void PrintTo(const ValueErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerControlErrors : public ::testing::TestWithParam<ValueErrorCase> {};

TEST_P(PlayerControlErrors, Fail)
{
    const ValueErrorCase& c = GetParam();
    const Applied a = Apply(Compile(c.script), c.values);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.message, c.message);
}

const std::string kTwoSliders = "slider: \"A\"\ngain = x\nslider: \"B\"\nmaster = x";

INSTANTIATE_TEST_SUITE_P(
    Values, PlayerControlErrors,
    ::testing::Values(
        ValueErrorCase{"noValueForOneControl", "slider: \"A\"", {}, "Player control values do not match the parsed script"},
        ValueErrorCase{"valuesButNoControls", "", {1}, "Player control values do not match the parsed script"},
        ValueErrorCase{"tooManyValues", kTwoSliders, {1, 2, 3}, "Player control values do not match the parsed script"},
        ValueErrorCase{"secondNaN", kTwoSliders, {20, kNaN}, "Player control value must be finite"},
        ValueErrorCase{"firstInfinite", kTwoSliders, {kInf, 20}, "Player control value must be finite"},
        ValueErrorCase{"switchMinusInfinity", "switch,2: \"S\"\ngain = 1, 2", {-kInf},
                       "Player control value must be finite"},
        ValueErrorCase{"fractionalPole", "slider: \"A\"\n\n# pole\ngain = 1/(x-33.5)", {33.5},
                       "Line 4: Division by zero in formula"},
        ValueErrorCase{"fractionalPoleOfSecondMapping", "slider: \"A\"\ngain = x\nbass = 1/(x-0.25)", {0.25},
                       "Line 3: Division by zero in formula"},
        ValueErrorCase{"fractionalOverflow", "slider: \"A\"\ngain = (x-50.5)^-400", {50.4},
                       "Line 2: Formula result must be finite"}));

TEST(PlayerControls, FirstControlRunsBeforeSecondFails)
{
    // The failure ends the application; callers must not use the output, but the first control's
    // mapping has run by then.
    const Applied a = Apply(Compile(kTwoSliders), {20, kNaN});
    EXPECT_FALSE(a.ok);
    // The design's own value here is 11, so 20 can only have come from the first slider.
    EXPECT_EQ(a.settings.knobs[0], 20);
}

struct SliderCase {
    double value;
    double knob;
};

// Values outside 0..100 end at the nearer limit, while 33.3 and 0.5 pass through with their
// fractions. One compiled script serves all rows, since applying it takes it as const.
TEST(PlayerControls, SliderValueIsLimitedButNotRounded)
{
    const UserControlScript script = Compile("slider: \"A\"\ntreble = x");
    const SliderCase cases[] = {{150, 100}, {-3, 0}, {33.3, 33.3}, {100, 100}, {0, 0}, {0.5, 0.5}};
    for (const SliderCase& c : cases) {
        const Applied a = Apply(script, {c.value});
        ASSERT_TRUE(a.ok) << a.message;
        EXPECT_DOUBLE_EQ(a.settings.knobs[3], c.knob) << "value " << c.value;
    }
}

// `value` is what the player control holds, before rounding to a position counted from zero.
struct SwitchCase {
    double value;
    double knob; // the selected piece's value
};

// A half rounds away from zero: 1.5 gives position 2 and 2.5 gives position 3, where rounding to
// even would give 2 for both. After rounding, the position is limited to 0..3, so 7 selects the
// last piece and -0.6, rounded to -1, the first. A value whose rounded form does not fit 32 bits
// selects the first piece instead, so 1e10 gives 10 and not 40.
TEST(PlayerControls, SwitchValueIsRoundedHalfAwayAndLimited)
{
    // The uneven spaces around the commas are deliberate input: the pieces must evaluate the same
    // with or without them.
    const UserControlScript script = Compile("switch,4: \"S\"\ngain = 10, 20 , 30,40");
    const SwitchCase cases[] = {
        {0, 10},           {1, 20},          {3, 40},           {1.5, 30},         {2.5, 40},
        {1.49, 20},        {-0.4, 10},       {-0.6, 10},        {7, 40},           {1e10, 10},
        {-1e10, 10},       {2147483647.4, 40}, // rounds into the 32-bit range, then limited to 3
        {2147483647.6, 10}, // rounds to 2^31, outside the 32-bit range
        {-2147483648.6, 10},
    };
    for (const SwitchCase& c : cases) {
        const Applied a = Apply(script, {c.value});
        ASSERT_TRUE(a.ok) << a.message;
        EXPECT_EQ(a.settings.knobs[0], c.knob) << "value " << c.value;
    }
}

// `result` is the formula's value on a 0..100 scale, `byte` what the DNA array must hold
// afterwards.
struct DnaCase {
    double result;
    std::uint8_t byte;
};

// The rows follow from limiting the result to 0..100, scaling it by 255/100 and rounding to
// nearest: 50 gives 127.5 and so 128, 0.2 gives 0.51 and so 1, 0.19 gives 0.4845 and so 0. The
// limit has to act before the conversion, since 1e300 fits no integer type.
TEST(PlayerControls, DnaResultBecomesAByte)
{
    const DnaCase cases[] = {{0, 0}, {0.2, 1}, {50, 128}, {99.9, 255}, {100, 255}, {150, 255}, {-5, 0},
                             {0.19, 0}, {10, 26}, {1e300, 255}, {-1e300, 0}};
    std::string values;
    // Builds one switch list with a piece per row, so a single script covers the table. The rows
    // of 1e300 are written out as literals of about 300 digits.
    for (const DnaCase& c : cases)
        values += (values.empty() ? "" : ", ") + std::to_string(c.result);
    // std::to_string prints six decimals, enough for every row above.
    const std::string text = "switch," + std::to_string(std::size(cases)) + ": \"S\"\ndna7 = " + values;
    const UserControlScript script = Compile(text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row number is the switch position, which selects the piece made from that same row.
        const Applied a = Apply(script, {static_cast<double>(i)});
        ASSERT_TRUE(a.ok) << a.message;
        EXPECT_EQ(a.settings.dna[7], cases[i].byte) << "result " << cases[i].result;
    }
}

// Each row checks either the knob or the section. -1 can mark the unchecked one because a knob is
// limited to 0..100 and a section is 0 or 1.
struct TargetCase {
    const char* mapping;
    double value;
    double knob;     // knob 6 after applying, or -1 when not checked
    int section;     // section 5 after applying (0 or 1), or -1 when not checked
};

// A section turns on for any result above zero, however small: x - 50 is off at exactly 50 and on
// at 50.5. Knob results are limited to 0..100 but keep their fraction, as 12.5 shows.
TEST(PlayerControls, KnobsAreLimitedAndSectionsSwitchAboveZero)
{
    const TargetCase cases[] = {
        {"presence = 120", 0, 100, -1}, {"presence = -20", 0, 0, -1},   {"presence = 12.5", 0, 12.5, -1},
        {"poweramp = 0", 0, -1, 0},     {"poweramp = -1", 0, -1, 0},    {"poweramp = 0.001", 0, -1, 1},
        {"poweramp = x - 50", 50, -1, 0}, {"poweramp = x - 50", 50.5, -1, 1},
    };
    // Section 5 is off in the default design; starting with it on means the rows expecting 0 must
    // really switch it off.
    DesignValues design;
    design.sections[5] = true;
    for (const TargetCase& c : cases) {
        // The slider needs its one value even in rows whose formula does not use x, because the
        // number of values has to match the number of controls.
        const Applied a = Apply(Compile(std::string("slider: \"A\"\n") + c.mapping), {c.value}, design);
        ASSERT_TRUE(a.ok) << a.message;
        if (c.knob >= 0) {
            EXPECT_EQ(a.settings.knobs[6], c.knob) << c.mapping;
        }
        if (c.section >= 0) {
            EXPECT_EQ(a.settings.sections[5], c.section == 1) << c.mapping << " at " << c.value;
        }
    }
}

// Mappings run in script order, across controls and within one. Gain is first set to 30 by slider
// A, then to 100 - 10 = 90 by slider B; mid is first set to 10, then to 7.
TEST(PlayerControls, LaterMappingInTheScriptWins)
{
    const UserControlScript script = Compile("slider: \"A\"\ngain = x\nslider: \"B\"\ngain = 100 - x\nmid = x\nmid = 7");
    const Applied a = Apply(script, {30, 10});
    ASSERT_TRUE(a.ok) << a.message;
    EXPECT_EQ(a.settings.knobs[0], 90);
    EXPECT_EQ(a.settings.knobs[2], 7);
}

// The factory design shipped inside the module, with its stored player values.
TEST(PlayerControls, FactoryDesignScript)
{
    const std::string script = " switch,2:\"How loud?\", \"Medium\", \"Very loud\"\n"
                               "preamp3 = 1, 1\n"
                               "preamp4 = 0, 1\n"
                               "\n"
                               "slider: \"Gain\"\n"
                               "gain = x\n"
                               "\n"
                               "slider: \"Volume\"\n"
                               "master = x";
    const UserControlScript compiled = Compile(script);
    EXPECT_EQ(SummarizeControls(compiled),
              "switch 2 \"How loud?\" (\"Medium\",\"Very loud\") [section2=1, 1@2, section3=0, 1@3] | "
              "slider \"Gain\" [knob0=x@6] | slider \"Volume\" [knob4=x@9]");

    DesignValues design;
    design.dna = {47,  76,  152, 144, 208, 0,   112, 0,   191, 187, 85,  45,  96,  160, 152, 177, 58,  76, 0,
                  191, 160, 0,   49,  108, 145, 152, 162, 32,  87,  0,   119, 151, 0,   0,   128, 148, 123, 136,
                  0,   95,  0,   0,   224, 0,   96,  64,  96,  129, 144, 144, 73,  103, 85,  64,  112, 96,  79,
                  126, 96,  135, 0,   255, 255, 128, 128, 0,   0,   128, 208, 128, 144, 144, 160};
    design.knobs = {100.0, 53.320735692977905, 52.03678607940674, 50.86475610733032, 42.66363978385925, 50.0, 50.0};
    design.sections = {true, true, true, true, true, true};

    // The values follow the declarations: switch position 1, gain 75, volume 35. Position 1
    // selects the second piece of both preamp lists, which is 1, so all sections stay on and only
    // knobs 0 and 4 change.
    Applied a = Apply(compiled, {1, 75, 35}, design);
    ASSERT_TRUE(a.ok) << a.message;
    AmpSettings expected = DesignAsSettings(design);
    expected.knobs[0] = 75;
    expected.knobs[4] = 35;
    EXPECT_EQ(a.settings, expected);
    EXPECT_EQ(a.message, "");

    // Position 0 selects 0 for preamp4 and 1 for preamp3, so only section 3 turns off. `expected`
    // keeps the two knob values from the first application.
    a = Apply(compiled, {0, 75, 35}, design);
    ASSERT_TRUE(a.ok) << a.message;
    expected.sections[3] = false;
    EXPECT_EQ(a.settings, expected);
}

// The design embedded in the module, through the same calls the plug-in makes when it starts.
TEST(PlayerControls, EmbeddedFactoryDesign)
{
    Design design;
    std::string error;
    ASSERT_TRUE(LoadFactoryDefaultDesign(design, error)) << error;
    UserControlScript compiled;
    ASSERT_TRUE(ParseUserControlScript(design.script, compiled)) << compiled.errorLine << ": " << compiled.error;
    EXPECT_EQ(SummarizeControls(compiled),
              "switch 2 \"How loud?\" (\"Medium\",\"Very loud\") [section2=1, 1@2, section3=0, 1@3] | "
              "slider \"Gain\" [knob0=x@6] | slider \"Volume\" [knob4=x@9]");
    // A different number of stored values would make the application below fail with a mismatch,
    // so the test stops here if they differ.
    ASSERT_EQ(design.playerControlValues, (std::vector<double>{1, 75, 35}));

    AmpSettings out;
    std::string message = "stale";
    ASSERT_TRUE(ApplyPlayerControls(compiled, design.playerControlValues, design.dna, design.knobs,
                                    design.sections, out, message))
        << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(out.dna, design.dna);
    // Only entries 0 and 4 differ from the stored design, replaced by the gain and volume values;
    // the others must come through bit for bit, hence the exact comparison.
    const std::array<double, 7> knobs{75.0, 53.320735692977905, 52.03678607940674, 50.86475610733032, 35.0,
                                      50.0, 50.0};
    EXPECT_EQ(out.knobs, knobs);
    EXPECT_EQ(out.sections, (std::array<bool, 6>{true, true, true, true, true, true}));
}

// A compiled script that was copied into a snapshot or the editor and changed there must not make the
// application read outside the value list or write outside the settings.
struct HandBuiltCase {
    const char* name;
    UserControlScript script;
    std::vector<double> values;
    // Decides which expectation applies: `knob0` after a success, `message` after a failure. The
    // other one is ignored.
    bool ok;
    std::string message;
    double knob0; // when ok
};

void PrintTo(const HandBuiltCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a script with one control and one mapping without going through the parser, so the index,
// position count, target kind and formula can hold combinations that parsing would not vouch for.
// The script's error fields keep their defaults.
UserControlScript OneControl(UserControlKind kind, std::int32_t positions, MappingTargetKind target,
                             std::int32_t index, const char* text, std::uint64_t line)
{
    UserControlScript s;
    UserControl c;
    c.kind = kind;
    c.positionCount = positions;
    ControlMapping m;
    m.targetKind = target;
    m.targetIndex = index;
    m.text = text;
    m.line = line;
    c.mappings.push_back(m);
    s.controls.push_back(c);
    return s;
}

class HandBuiltScripts : public ::testing::TestWithParam<HandBuiltCase> {};

TEST_P(HandBuiltScripts, AreGuarded)
{
    const HandBuiltCase& c = GetParam();
    const Applied a = Apply(c.script, c.values);
    // Stops on a mismatch, because the branch below would otherwise compare a field that means
    // nothing for this outcome.
    ASSERT_EQ(a.ok, c.ok) << a.message;
    if (c.ok)
        EXPECT_EQ(a.settings.knobs[0], c.knob0);
    else
        EXPECT_EQ(a.message, c.message);
}

// The three escaped bytes are the UTF-8 form of an en dash. The literal is split after them
// because a hex escape takes in every hex digit that follows, and the "d" and "a" of "dna72" are
// hex digits.
const std::string kUnknownTarget =
    "Unknown target; use dna0\xE2\x80\x93" "dna72, an amp knob name, or a section name";

// Only the selected piece has to exist: with "1, 2" and three positions, position 1 gives 2 while
// position 2 fails. A position count of zero or less leaves position 0 as the only choice, so the
// first piece is used whatever the value. Bad indexes and the target kind 9, which matches no
// enumerator, end in an error instead of a write. An unparsable formula such as "x +" is reported
// at application, with the mapping's line.
INSTANTIATE_TEST_SUITE_P(
    Guards, HandBuiltScripts,
    ::testing::Values(
        HandBuiltCase{"missingPiece",
                      OneControl(UserControlKind::Switch, 3, MappingTargetKind::Knob, 0, "1, 2", 4),
                      {2}, false, "Line 4: Switch mapping must provide one value per position", 0},
        HandBuiltCase{"presentPieceOfShortList",
                      OneControl(UserControlKind::Switch, 3, MappingTargetKind::Knob, 0, "1, 2", 4),
                      {1}, true, "", 2},
        HandBuiltCase{"noPositions",
                      OneControl(UserControlKind::Switch, 0, MappingTargetKind::Knob, 0, "5, 6", 2),
                      {1}, true, "", 5},
        HandBuiltCase{"negativePositions",
                      OneControl(UserControlKind::Switch, -4, MappingTargetKind::Knob, 0, "5", 2),
                      {3}, true, "", 5},
        HandBuiltCase{"defaultMappingTarget",
                      OneControl(UserControlKind::Slider, 0, MappingTargetKind::Dna, -1, "x", 0),
                      {1}, false, "Line 0: DNA target index must be between 0 and 72", 0},
        HandBuiltCase{"dnaPastEnd",
                      OneControl(UserControlKind::Slider, 0, MappingTargetKind::Dna, 73, "x", 5),
                      {1}, false, "Line 5: DNA target index must be between 0 and 72", 0},
        HandBuiltCase{"knobPastEnd",
                      OneControl(UserControlKind::Slider, 0, MappingTargetKind::Knob, 7, "x", 2),
                      {1}, false, "Line 2: " + kUnknownTarget, 0},
        HandBuiltCase{"sectionPastEnd",
                      OneControl(UserControlKind::Slider, 0, MappingTargetKind::Section, 6, "x", 2),
                      {1}, false, "Line 2: " + kUnknownTarget, 0},
        HandBuiltCase{"unknownTargetKind",
                      OneControl(UserControlKind::Slider, 0, static_cast<MappingTargetKind>(9), 0, "x", 2),
                      {1}, false, "Line 2: " + kUnknownTarget, 0},
        HandBuiltCase{"formulaNeverCompiled",
                      OneControl(UserControlKind::Slider, 0, MappingTargetKind::Knob, 0, "x +", 3),
                      {1}, false, "Line 3: Expected a number, 'x', or parenthesized expression", 0}));

} // namespace
