// The audio thread applies player controls when a MIDI controller moves, so a successful application
// must not touch the heap.
#include "design/formula.h"
#include "design/player_controls.h"
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

using test_support::CountAllocations;

// `values` holds one entry per control in `script`, in declaration order; a different count would
// make the application fail instead of testing its success path.
struct AllocationCase {
    const char* name;
    std::string script;
    std::vector<double> values;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it, it
// would dump the raw bytes of the struct.
void PrintTo(const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyWithoutAllocation : public ::testing::TestWithParam<AllocationCase> {};

// Parsing and all setup happen before the counted call, and the expectations come after it, so
// their own allocations stay out of the count.
TEST_P(ApplyWithoutAllocation, OnSuccess)
{
    const AllocationCase& c = GetParam();
    UserControlScript script;
    ASSERT_TRUE(ParseUserControlScript(c.script, script)) << script.error;
    const std::array<std::uint8_t, 73> dna{};
    const std::array<double, 7> knobs{50, 50, 50, 50, 50, 50, 50};
    const std::array<bool, 6> sections{true, true, true, true, true, true};
    AmpSettings out;
    // A message left over from an earlier failure is long enough to sit on the heap; emptying it must
    // not give that memory back or take new.
    std::string message = "Line 12: Division by zero in formula, a message of some length";
    bool ok = false;
    const long count = CountAllocations(
        [&] { ok = ApplyPlayerControls(script, c.values, dna, knobs, sections, out, message); });
    EXPECT_TRUE(ok) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(count, 0);
}

// In `everyTargetKind`, 2.5 rounds to position 3 and so selects the last piece of each switch
// list: -2^2 is -4 and gives byte 0, mid becomes 4 and poweramp turns off. In `clampsAndRounding`,
// treble lands above 100 and 1e10 falls back to position 0.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ApplyWithoutAllocation,
    ::testing::Values(
        AllocationCase{"noControls", "", {}},
        AllocationCase{"factoryDesign",
                       " switch,2:\"How loud?\", \"Medium\", \"Very loud\"\npreamp3 = 1, 1\npreamp4 = 0, 1\n\n"
                       "slider: \"Gain\"\ngain = x\n\nslider: \"Volume\"\nmaster = x",
                       {1, 75, 35}},
        AllocationCase{"everyTargetKind",
                       "slider: \"Drive\"\n[cc7]\ngain = x\ndna3 = 20 + x*0.6\ntonestack = x - 10\n"
                       "switch,4: \"Voice\", \"a\", \"b\", \"c\", \"d\"\n"
                       "dna44 = 0x10, 1e1 , (2+3)*4 ,  -2^2\nmid = 1, 2, 3, 4\npoweramp = 1, 0, 1, 0",
                       {63.7, 2.5}},
        AllocationCase{"longNumbersAndNesting",
                       "slider: \"A\"\nbass = ((((((((x))))))))^1.0000000000000000000000000001 "
                       "+ 0.00000000000000000000000000000000000000000000000000000000000000000001",
                       {12.25}},
        AllocationCase{"clampsAndRounding",
                       "slider: \"A\"\ntreble = x*3 - 150\nswitch,3: \"B\"\ndna0 = -5, 50, 150", {150, 1e10}}));

TEST(ApplyWithoutAllocation, FormulaEvaluationOnSuccess)
{
    // With x = 5 this is -(2^2) * 0.25 / 0.5 + 7 = 5, so the power binds tighter than the leading
    // minus. At 33 characters the text exceeds the small-string buffer of the common standard
    // libraries, so a copy of it would show in the count.
    const std::string text = "  -(x - 3)^2 * 0x1p-2 / .5 + 7e0 ";
    std::string message = "a stale message that does not fit the small-string buffer";
    double result = 0.0;
    bool ok = false;
    const long count = CountAllocations([&] {
        FormulaContext context(text, 5.0, 0, text.size(), true);
        ok = EvaluateFormula(context, result, message);
    });
    EXPECT_TRUE(ok) << message;
    EXPECT_EQ(result, 5.0);
    EXPECT_EQ(count, 0);
}

// Counting must see what it claims to: a failure builds its message on the heap.
TEST(ApplyWithoutAllocation, CounterSeesTheFailureMessage)
{
    UserControlScript script;
    // The script compiles although its formula has a pole; only the value 33.5, which a double
    // holds exactly, makes the divisor zero.
    ASSERT_TRUE(ParseUserControlScript("slider: \"A\"\ngain = 1/(x-33.5)", script));
    const std::array<std::uint8_t, 73> dna{};
    const std::array<double, 7> knobs{};
    const std::array<bool, 6> sections{};
    AmpSettings out;
    // It starts empty, with no earlier heap block to reuse, so the 35-character failure text needs
    // new memory.
    std::string message;
    bool ok = true;
    const std::vector<double> values{33.5};
    const long count = CountAllocations(
        [&] { ok = ApplyPlayerControls(script, values, dna, knobs, sections, out, message); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Line 2: Division by zero in formula");
    EXPECT_GT(count, 0);
}

} // namespace
