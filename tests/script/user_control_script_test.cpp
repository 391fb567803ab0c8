/*
 * Runs the control script parser over tables of small scripts. One parameterised test parses each
 * row into a result that already holds leftovers, then compares the return value, the error line
 * and text, and a one-line summary of the controls. The summary is compared after failures as
 * well, so the rows also fix what a failed parse leaves behind. Plain tests at the end check
 * single fields, the defaults of a mapping, and the trimming and quoted-string helpers directly.
 */
#include "design/user_control_script.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/script/script_summary.h"

namespace {

struct ScriptCase {
    const char* name;
    std::string script;
    bool compiles;
    // Counted from 1, with blank and comment lines included; 0 when the script compiles.
    std::uint64_t errorLine;
    std::string error;
    std::string controls; // SummarizeControls of the result, also after a failure
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScriptCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each table is instantiated under its own prefix and rows are numbered from 0, so the "crlf" row
// runs as Lines/ScriptTable.CompilesToControlsOrFirstError/5.
class ScriptTable : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTable, CompilesToControlsOrFirstError)
{
    const ScriptCase& c = GetParam();
    UserControlScript out;
    out.errorLine = 99;
    out.error = "stale";
    out.controls.resize(3);
    EXPECT_EQ(ParseUserControlScript(c.script, out), c.compiles);
    EXPECT_EQ(out.errorLine, c.errorLine);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(SummarizeControls(out), c.controls);
}

// The name of a line between `before` and `after`, so each row reads as the script it tests.
const std::string kA = "slider: \"A\"\n";
const std::string kSw3 = "switch,3: \"S\"\n";

const ScriptCase kLines[] = {
    {"empty", "", true, 0, "", ""},
    {"blankAndComments", "\n   \n# one\n\t# two\n\r\n", true, 0, "", ""},
    {"commentsCount", "# a\n# b\nbogus", false, 3, "Mapping must follow a control declaration", ""},
    {"commentsCountWithCrlf", "# a\r\n# b\r\n[cc7]", false, 3,
     "MIDI CC assignment must follow a control declaration", ""},
    {"blankLinesCount", "\n\n\nbogus\n", false, 4, "Mapping must follow a control declaration", ""},
    {"crlf", "slider: \"Gain\"\r\ngain = x\r\n[cc7]\r\n", true, 0, "", "slider \"Gain\" cc7 [knob0=x@2]"},
    {"lastLineWithoutLineFeed", "slider:\"A\"\nmaster = x", true, 0, "", "slider \"A\" [knob4=x@2]"},
    {"indentation", "   slider: \"A\"   \n\t  gain = x \t", true, 0, "", "slider \"A\" [knob0=x@2]"},
    {"hashLaterIsNoComment", kA + "gain = x # louder", false, 2,
     "Invalid slider formula: Unexpected character in formula", "slider \"A\""},
    {"sharedNamesNoMappings", kA + kA, true, 0, "", "slider \"A\" | slider \"A\""},
};
INSTANTIATE_TEST_SUITE_P(Lines, ScriptTable, ::testing::ValuesIn(kLines));

// The keyword is matched in lower case and by its beginning: "Slider" falls through to the mapping
// branch, while "sliders" counts as a declaration that lacks its colon. Names that are empty,
// blank, unquoted or unclosed share one message. Blanks around a real name are kept, and the
// summary prints names unescaped, so the escaped quote, backslash and line feed appear raw in the
// expected text.
const ScriptCase kSliders[] = {
    {"noBlanks", "slider:\"A\"", true, 0, "", "slider \"A\""},
    {"capitalIsMapping", "Slider: \"A\"", false, 1, "Mapping must follow a control declaration", ""},
    {"sliders", "sliders: \"A\"", false, 1, "Expected ':' after slider declaration", ""},
    {"noColon", "slider \"A\"", false, 1, "Expected ':' after slider declaration", ""},
    {"keywordAlone", "slider", false, 1, "Expected ':' after slider declaration", ""},
    {"textAfterName", "slider: \"A\" x", false, 1, "Unexpected text after control name", ""},
    {"commaAfterName", "slider: \"A\",", false, 1, "Unexpected text after control name", ""},
    {"blankName", "slider: \"   \"", false, 1, "Control name must be enclosed in double quotes", ""},
    {"emptyName", "slider: \"\"", false, 1, "Control name must be enclosed in double quotes", ""},
    {"unquotedName", "slider: A", false, 1, "Control name must be enclosed in double quotes", ""},
    {"unclosedName", "slider: \"A", false, 1, "Control name must be enclosed in double quotes", ""},
    {"missingName", "slider:", false, 1, "Control name must be enclosed in double quotes", ""},
    {"blanksKept", "slider: \" A b \"", true, 0, "", "slider \" A b \""},
    {"escapes", "slider: \"a\\\"b\\\\c\\nd\"", true, 0, "", "slider \"a\"b\\c\nd\""},
    {"utf8Name", "slider: \"Verst\xC3\xA4rkung\"", true, 0, "", "slider \"Verst\xC3\xA4rkung\""},
};
INSTANTIATE_TEST_SUITE_P(Sliders, ScriptTable, ::testing::ValuesIn(kSliders));

// The comma belongs to the keyword, so "switch ,2" is read as a mapping. A count that has no
// digits or does not fit a signed 32-bit integer is invalid; 4294967298 is 2^32 + 2 and would pass
// as 2 if it were cut to 32 bits. A count below 2, or one followed by other text as in "2x", gets
// the "at least two" message, and 128 is the highest accepted. Position names are all or nothing,
// and an empty piece after a trailing comma is reported ahead of a wrong number of names.
const ScriptCase kSwitches[] = {
    {"noPositionNames", "switch,3: \"Mode\"", true, 0, "", "switch 3 \"Mode\""},
    {"positionNames", "switch,2: \"Mode\", \"a\", \"b\"", true, 0, "", "switch 2 \"Mode\" (\"a\",\"b\")"},
    {"namesWithCommasAndColons", "switch,2: \"a:b\", \"x,y\" ,\"p:q\"", true, 0, "",
     "switch 2 \"a:b\" (\"x,y\",\"p:q\")"},
    {"tooFewNames", "switch,3: \"Mode\", \"a\", \"b\"", false, 1,
     "Switch must provide one position name per position", ""},
    {"tooManyNames", "switch,2: \"Mode\", \"a\", \"b\", \"c\"", false, 1,
     "Switch must provide one position name per position", ""},
    {"trailingComma", "switch,2: \"Mode\", \"a\", \"b\",", false, 1,
     "Switch position names must be non-empty quoted strings", ""},
    {"unquotedPositionName", "switch,2: \"M\", a, \"b\"", false, 1,
     "Switch position names must be non-empty quoted strings", ""},
    {"blankPositionName", "switch,2: \"M\", \"a\", \" \"", false, 1,
     "Switch position names must be non-empty quoted strings", ""},
    {"namesNotCommaSeparated", "switch,2: \"M\", \"a\" \"b\"", false, 1,
     "Switch position names must be comma-separated", ""},
    {"textAfterName", "switch,2: \"M\" \"a\", \"b\"", false, 1, "Unexpected text after control name", ""},
    {"blankName", "switch,2: \" \"", false, 1, "Control name must be enclosed in double quotes", ""},
    {"noColon", "switch,2 \"M\"", false, 1, "Expected ':' after switch declaration", ""},
    {"blankBeforeCommaIsMapping", "switch ,2: \"M\"", false, 1, "Mapping must follow a control declaration", ""},
    {"onePosition", "switch,1: \"M\"", false, 1, "Switch must have at least two positions", ""},
    {"textAfterCount", "switch,2x: \"M\"", false, 1, "Switch must have at least two positions", ""},
    {"negativeCount", "switch,-2: \"M\"", false, 1, "Switch must have at least two positions", ""},
    {"noCount", "switch,: \"M\"", false, 1, "Invalid switch position count", ""},
    {"signOnly", "switch,+: \"M\"", false, 1, "Invalid switch position count", ""},
    {"blankBeforeCount", "switch, 3: \"M\"", true, 0, "", "switch 3 \"M\""},
    {"plusSign", "switch,+3 : \"M\"", true, 0, "", "switch 3 \"M\""},
    {"hexIsNotACount", "switch,0x3: \"M\"", false, 1, "Switch must have at least two positions", ""},
    {"int32Max", "switch,2147483647: \"M\"", false, 1, "Switch must have at most 128 positions", ""},
    {"int32MaxPlusOne", "switch,2147483648: \"M\"", false, 1, "Invalid switch position count", ""},
    {"wrapsTo2In32Bits", "switch,4294967298: \"M\"", false, 1, "Invalid switch position count", ""},
    {"int32Min", "switch,-2147483648: \"M\"", false, 1, "Switch must have at least two positions", ""},
    {"int32MinMinusOne", "switch,-2147483649: \"M\"", false, 1, "Invalid switch position count", ""},
    {"hugeCount", "switch,99999999999999999999999: \"M\"", false, 1, "Invalid switch position count", ""},
    {"at128", "switch,128: \"M\"", true, 0, "", "switch 128 \"M\""},
    {"past128", "switch,129: \"M\"", false, 1, "Switch must have at most 128 positions", ""},
};
INSTANTIATE_TEST_SUITE_P(Switches, ScriptTable, ::testing::ValuesIn(kSwitches));

// Only a line that both starts with '[' and ends with ']' is a controller assignment, so "[cc7"
// and "[cc7] # volume" fail as mappings. The number may have a blank or a sign before it. Text
// after it gives the range message, while 4294967303, which is 2^32 + 7, is invalid instead of
// wrapping to 7. One control takes a single assignment, and a refused second one leaves the first
// in place, but two controls may share a controller.
const ScriptCase kMidi[] = {
    {"beforeDeclaration", "[cc7]", false, 1, "MIDI CC assignment must follow a control declaration", ""},
    {"binds", kA + "[cc7]", true, 0, "", "slider \"A\" cc7"},
    {"blankAfterCc", kA + "[cc 7]", true, 0, "", "slider \"A\" cc7"},
    {"plusSign", kA + "[cc+127]", true, 0, "", "slider \"A\" cc127"},
    {"zero", kSw3 + "[cc0]", true, 0, "", "switch 3 \"S\" cc0"},
    {"upperCase", kA + "[CC7]", false, 2, "Expected MIDI assignment in the form [ccN]", "slider \"A\""},
    {"noNumber", kA + "[cc]", false, 2, "Expected MIDI assignment in the form [ccN]", "slider \"A\""},
    {"blankBeforeCc", kA + "[ cc7]", false, 2, "Expected MIDI assignment in the form [ccN]", "slider \"A\""},
    {"empty", kA + "[]", false, 2, "Expected MIDI assignment in the form [ccN]", "slider \"A\""},
    {"above127", kA + "[cc128]", false, 2, "MIDI CC must be between 0 and 127", "slider \"A\""},
    {"negative", kA + "[cc-1]", false, 2, "MIDI CC must be between 0 and 127", "slider \"A\""},
    {"textAfterNumber", kA + "[cc7x]", false, 2, "MIDI CC must be between 0 and 127", "slider \"A\""},
    {"notANumber", kA + "[ccx]", false, 2, "Invalid MIDI CC number", "slider \"A\""},
    {"wrapsTo7In32Bits", kA + "[cc4294967303]", false, 2, "Invalid MIDI CC number", "slider \"A\""},
    {"int32Max", kA + "[cc2147483647]", false, 2, "MIDI CC must be between 0 and 127", "slider \"A\""},
    {"second", kA + "[cc7]\n[cc8]", false, 3, "A control can have only one MIDI CC assignment",
     "slider \"A\" cc7"},
    {"sharedController", kA + "[cc7]\n" + kA + "[cc7]", true, 0, "", "slider \"A\" cc7 | slider \"A\" cc7"},
    {"commentAfterBracket", kA + "[cc7] # volume", false, 2, "Expected a target = formula mapping",
     "slider \"A\""},
    {"unclosed", kA + "[cc7", false, 2, "Expected a target = formula mapping", "slider \"A\""},
};
INSTANTIATE_TEST_SUITE_P(Midi, ScriptTable, ::testing::ValuesIn(kMidi));

// The literal is split after the dash because a hex escape swallows all hex digits that follow,
// and the "da" of "dna72" would otherwise join \x93.
const std::string kUnknownTarget =
    "Unknown target; use dna0\xE2\x80\x93" "dna72, an amp knob name, or a section name";

// Slider formulas are tried out while parsing: 100/x fails at 0, 1/(x-100) fails at 100, and
// 10^(x*4) reaches 10^400 at 100, too large for a double. The pole at 33.5 is not among the tried
// positions, so that row compiles. Results may leave the 0 to 100 range. Switch values must be
// constants, one per position; an empty piece is reported ahead of a wrong count, and otherwise
// the first bad value from the left wins. The text is stored as written, trimmed only at its ends.
const ScriptCase kMappings[] = {
    {"beforeDeclaration", "gain = x", false, 1, "Mapping must follow a control declaration", ""},
    {"noEquals", kA + "gain x", false, 2, "Expected a target = formula mapping", "slider \"A\""},
    {"noTarget", kA + " = x", false, 2, "Mapping target and value are required", "slider \"A\""},
    {"noValue", kA + "gain = ", false, 2, "Mapping target and value are required", "slider \"A\""},
    {"equalsInValue", kA + "gain = 1 = 1", false, 2, "Invalid slider formula: Unexpected character in formula",
     "slider \"A\""},
    {"allKnobs",
     kA + "gain=x\nbass=x\nmid=x\ntreble=x\nmaster=x\nresonance=x\npresence=x", true, 0, "",
     "slider \"A\" [knob0=x@2, knob1=x@3, knob2=x@4, knob3=x@5, knob4=x@6, knob5=x@7, knob6=x@8]"},
    {"allSections",
     kA + "preamp1=x\npreamp2=x\npreamp3=x\npreamp4=x\ntonestack=x\npoweramp=x", true, 0, "",
     "slider \"A\" [section0=x@2, section1=x@3, section2=x@4, section3=x@5, section4=x@6, section5=x@7]"},
    {"dnaBounds", kA + "dna0 = x\ndna72 = 100 - x", true, 0, "", "slider \"A\" [dna0=x@2, dna72=100 - x@3]"},
    {"dnaBlankAndSign", kA + "dna 5 = x\ndna+6 = x\ndna-0 = x", true, 0, "",
     "slider \"A\" [dna5=x@2, dna6=x@3, dna0=x@4]"},
    {"dna73", kA + "dna73 = x", false, 2, "DNA target index must be between 0 and 72", "slider \"A\""},
    {"dnaNegative", kA + "dna-1 = x", false, 2, "DNA target index must be between 0 and 72", "slider \"A\""},
    {"dnaTrailing", kA + "dna5x = x", false, 2, "DNA target index must be between 0 and 72", "slider \"A\""},
    {"dnaAlone", kA + "dna = x", false, 2, "Invalid DNA target index", "slider \"A\""},
    {"dnaWrapsTo5In32Bits", kA + "dna4294967301 = x", false, 2, "Invalid DNA target index", "slider \"A\""},
    {"dnaUpperCase", kA + "DNA5 = x", false, 2, kUnknownTarget, "slider \"A\""},
    {"toneStackCamelCase", kA + "toneStack = x", false, 2, kUnknownTarget, "slider \"A\""},
    {"knobUpperCase", kA + "Gain = x", false, 2, kUnknownTarget, "slider \"A\""},
    {"sliderDividesByX", kA + "gain = 100/x", false, 2, "Invalid slider formula: Division by zero in formula",
     "slider \"A\""},
    {"sliderFailsAtHundred", kA + "gain = 1/(x-100)", false, 2,
     "Invalid slider formula: Division by zero in formula", "slider \"A\""},
    {"sliderFractionalPole", kA + "gain = 1/(x-33.5)", true, 0, "", "slider \"A\" [knob0=1/(x-33.5)@2]"},
    {"sliderOverflows", kA + "gain = 10^(x*4)", false, 2, "Invalid slider formula: Formula result must be finite",
     "slider \"A\""},
    {"sliderValuesNotLimited", kA + "gain = 1000 - x", true, 0, "", "slider \"A\" [knob0=1000 - x@2]"},
    {"switchValues", kSw3 + "tonestack = 0, 1 ,-2", true, 0, "", "switch 3 \"S\" [section4=0, 1 ,-2@2]"},
    {"switchTooFewValues", kSw3 + "gain = 1, 2", false, 2, "Switch mapping must provide one value per position",
     "switch 3 \"S\""},
    {"switchTooManyValues", kSw3 + "gain = 1, 2, 3, 4", false, 2,
     "Switch mapping must provide one value per position", "switch 3 \"S\""},
    {"switchEmptyPiece", kSw3 + "gain = 1,,2", false, 2, "Switch values must be non-empty and comma-separated",
     "switch 3 \"S\""},
    {"switchEmptyLastPiece", kSw3 + "gain = 1, 2, 3,", false, 2,
     "Switch values must be non-empty and comma-separated", "switch 3 \"S\""},
    {"switchUsesX", kSw3 + "gain = 1, x, 2", false, 2, "Invalid switch value: Switch values must be numeric constants",
     "switch 3 \"S\""},
    {"switchDivision", kSw3 + "gain = 1, 1/0, (2", false, 2, "Invalid switch value: Division by zero in formula",
     "switch 3 \"S\""},
    {"switchTextAfterValue", kSw3 + "gain = 1, 2 3, 4", false, 2,
     "Invalid switch value: Unexpected character in formula", "switch 3 \"S\""},
};
INSTANTIATE_TEST_SUITE_P(Mappings, ScriptTable, ::testing::ValuesIn(kMappings));

const ScriptCase kPartialResults[] = {
    {"failingMappingKeepsEarlierControls",
     "slider: \"A\"\n[cc1]\ngain = x\nswitch,2: \"B\", \"on\", \"off\"\npreamp1 = 0, 1\nslider: \"C\"\nmaster = x\n"
     "bogus\nslider: \"D\"",
     false, 8, "Expected a target = formula mapping",
     "slider \"A\" cc1 [knob0=x@3] | switch 2 \"B\" (\"on\",\"off\") [section0=0, 1@5] | slider \"C\" [knob4=x@7]"},
    {"failingDeclarationIsNotAdded", kA + "gain = x\nswitch,1: \"B\"\n[cc3]", false, 3,
     "Switch must have at least two positions", "slider \"A\" [knob0=x@2]"},
    {"laterAssignmentOfFailingLineMissing", kA + "gain = x\nmid = 1/x\n[cc3]", false, 3,
     "Invalid slider formula: Division by zero in formula", "slider \"A\" [knob0=x@2]"},
};
INSTANTIATE_TEST_SUITE_P(Partial, ScriptTable, ::testing::ValuesIn(kPartialResults));

TEST(Script, ReturningFormMatchesFillingForm)
{
    const std::string text = kA + "gain = x\nbogus";
    UserControlScript filled;
    EXPECT_FALSE(ParseUserControlScript(text, filled));
    EXPECT_EQ(ParseUserControlScript(text), filled);
}

TEST(Script, RecordsKindsPositionsAndControllers)
{
    UserControlScript out;
    ASSERT_TRUE(ParseUserControlScript("switch,2: \"Ch\", \"Clean\", \"Lead\"\n[cc20]\npreamp2 = 0, 1\n", out));
    // Asserted, since the next line indexes the list and would read past its end if it were empty.
    ASSERT_EQ(out.controls.size(), 1u);
    const UserControl& c = out.controls[0];
    EXPECT_EQ(c.kind, UserControlKind::Switch);
    EXPECT_EQ(c.name, "Ch");
    EXPECT_EQ(c.positionCount, 2);
    EXPECT_EQ(c.positionNames, (std::vector<std::string>{"Clean", "Lead"}));
    EXPECT_TRUE(c.hasMidiCc);
    EXPECT_EQ(c.midiCc, 20);
    ASSERT_EQ(c.mappings.size(), 1u);
    EXPECT_EQ(c.mappings[0].targetKind, MappingTargetKind::Section);
    EXPECT_EQ(c.mappings[0].targetIndex, 1);
    // The value list stays one string; it is not split into a number per position here.
    EXPECT_EQ(c.mappings[0].text, "0, 1");
    EXPECT_EQ(c.mappings[0].line, 3u);
}

TEST(Script, NewMappingDefaults)
{
    const ControlMapping m;
    EXPECT_EQ(m.targetKind, MappingTargetKind::Dna);
    // With Dna as the default kind, an index of 0 would look like a real dna0 target; -1 lies
    // outside the accepted 0 to 72.
    EXPECT_EQ(m.targetIndex, -1);
    EXPECT_EQ(m.text, "");
    EXPECT_EQ(m.line, 0u);
}

struct TrimCase {
    std::string in;
    std::string out;
};

// Space, tab, carriage return and line feed are cut from both ends; vertical tab and form feed
// stay, unlike with isspace, and so do blanks inside the text.
TEST(Script, TrimWhitespaceTakesOnlyFourCharacters)
{
    const TrimCase cases[] = {
        {" \t\r\nab c\n\r\t ", "ab c"},
        {"\v a \f", "\v a \f"},
        {" \t\r\n", ""},
        {"", ""},
        {"x", "x"},
    };
    for (const TrimCase& c : cases)
        EXPECT_EQ(TrimWhitespace(c.in), c.out) << '"' << c.in << '"';
}

struct QuotedCase {
    std::string text;
    std::uint64_t start;
    bool ok;
    std::string value;
    // Index just past the closing quote, counted in bytes from the start of text.
    std::uint64_t end; // when ok
};

// In the first case two blanks are skipped, the quotes sit at 2 and 6, and reading ends at 7. An
// escaped n becomes a line feed and any other escaped character tried here stands for itself, so
// \t yields a plain t. Vertical tab and form feed are skipped before the opening quote, yet a
// string holding just a vertical tab is not blank. A backslash before the last quote escapes it
// and leaves the string unclosed.
TEST(Script, ReadQuotedStringResolvesEscapesAndRefusesBlanks)
{
    const QuotedCase cases[] = {
        {"  \"abc\" rest", 0, true, "abc", 7},
        {"x,\"b\"", 2, true, "b", 5},
        {"\v\f\"a\"", 0, true, "a", 5},
        {"\"a\\\"b\"", 0, true, "a\"b", 6},
        {"\"a\\nb\"", 0, true, "a\nb", 6},
        {"\"a\\\\b\"", 0, true, "a\\b", 6},
        {"\"a\\tb\"", 0, true, "atb", 6},
        {"\"\v\"", 0, true, "\v", 3},
        {"\"\xC3\xA9\"", 0, true, "\xC3\xA9", 4},
        {"\"abc", 0, false, "", 0},
        {"\"abc\\", 0, false, "", 0},
        {"\"abc\\\"", 0, false, "", 0},
        {"abc", 0, false, "", 0},
        {"", 0, false, "", 0},
        {"   ", 0, false, "", 0},
        {"\"\"", 0, false, "", 0},
        {"\" \t\r\n\"", 0, false, "", 0},
    };
    for (const QuotedCase& c : cases) {
        std::uint64_t position = c.start;
        // Leftover text shows that the value is replaced, not appended to.
        std::string value = "stale";
        EXPECT_EQ(ReadQuotedString(c.text, position, value), c.ok) << '"' << c.text << '"';
        // After a refusal neither output is compared, so callers should not rely on them from
        // these cases.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
            EXPECT_EQ(position, c.end) << '"' << c.text << '"';
        }
    }
}

// With nothing after it to escape, the backslash is kept as an ordinary character. The call still
// fails, but value holds what was read up to the end of the text.
TEST(Script, BackslashEndingTheTextStaysInTheUnclosedString)
{
    std::uint64_t position = 0;
    std::string value;
    EXPECT_FALSE(ReadQuotedString("\"ab\\", position, value));
    EXPECT_EQ(value, "ab\\");
}

} // namespace
