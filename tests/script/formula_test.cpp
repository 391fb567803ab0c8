/*
 * Checks the formula evaluator against tables of inputs, each naming either the expected value or
 * the exact error message. Evaluate and EvaluateRange build a FormulaContext, run EvaluateFormula
 * and return success, value and message together as an Outcome, which the parameterised tests
 * compare with their table row. Separate tables cover whole formulas, nesting depth and pieces cut
 * from a longer text. The last tests use a context directly, to see what a run leaves in it, and
 * switch the process locale, which is shared state and has to be put back before an assertion can
 * leave the test.
 */
#include "design/formula.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_environment.h"

namespace {

// The messages are compared word for word, so a new wording in the evaluator has to be repeated
// here.
const char* const kUnexpected = "Unexpected character in formula";
const char* const kNotFinite = "Formula result must be finite";
const char* const kDivision = "Division by zero in formula";
const char* const kNoX = "Switch values must be numeric constants";
const char* const kMissing = "Missing ')' in formula";
const char* const kExpected = "Expected a number, 'x', or parenthesized expression";
const char* const kTooDeep = "Formula is nested too deeply";

struct Outcome {
    bool ok = false;
    double value = 0.0;
    std::string message;
};

// Evaluates the characters from start up to, but not including, end.
Outcome EvaluateRange(const std::string& text, std::uint64_t start, std::uint64_t end, double x, bool xAllowed)
{
    FormulaContext context(text, x, start, end, xAllowed);
    Outcome outcome;
    // Filled beforehand so that a success which fails to empty the message shows up in the
    // comparison with "".
    outcome.message = "left over from before";
    outcome.ok = EvaluateFormula(context, outcome.value, outcome.message);
    return outcome;
}

Outcome Evaluate(const std::string& text, double x = 0.0, bool xAllowed = true)
{
    return EvaluateRange(text, 0, text.size(), x, xAllowed);
}

struct FormulaCase {
    std::string formula;
    double x;
    bool xAllowed;
    bool ok;
    double value;        // when ok
    // Must be set in a failing row: comparing a std::string with a null pointer is undefined.
    const char* message; // when not ok
};

// GoogleTest finds this overload by the argument's type and prints the formula in failure reports,
// instead of the bytes of the struct.
void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << '"' << c.formula << "\" x=" << c.x << (c.xAllowed ? "" : " (no x)");
}

class FormulaTable : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTable, GivesValueOrMessage)
{
    const FormulaCase& c = GetParam();
    const Outcome outcome = Evaluate(c.formula, c.x, c.xAllowed);
    // Ends the test on a mismatch, so a value is never compared for a formula that failed, nor a
    // null message for one that succeeded.
    ASSERT_EQ(outcome.ok, c.ok) << outcome.message;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.message, "");
    } else {
        EXPECT_EQ(outcome.message, c.message);
    }
}

// Power binds tighter than a leading minus, so -2^2 is -(2^2) = -4, and it groups from the right:
// 2^3^2 is 2^9 = 512, not 8^2 = 64. Division and subtraction group from the left: 8/2/2 is 2 and
// 2-3-4 is -5. A sign may follow an operator, as in 2^-1 and 2--3.
const FormulaCase kPrecedence[] = {
    {"-2^2", 0, true, true, -4, nullptr},
    {"2^3^2", 0, true, true, 512, nullptr},
    {"2^-1", 0, true, true, 0.5, nullptr},
    {"-2*3", 0, true, true, -6, nullptr},
    {"2*-3", 0, true, true, -6, nullptr},
    {"2--3", 0, true, true, 5, nullptr},
    {"2+-3", 0, true, true, -1, nullptr},
    {"+ + 3", 0, true, true, 3, nullptr},
    {"- -3", 0, true, true, 3, nullptr},
    {"8/2/2", 0, true, true, 2, nullptr},
    {"2-3-4", 0, true, true, -5, nullptr},
    {"(1+2)*3", 0, true, true, 9, nullptr},
    {"1+2*3", 0, true, true, 7, nullptr},
    {"2*3^2", 0, true, true, 18, nullptr},
    {"-x^2", 3, true, true, -9, nullptr},
    {"x*255/100", 40, true, true, 102, nullptr},
    {" \t\n\v\f\r1 + 2 \r\n", 0, true, true, 3, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Precedence, FormulaTable, ::testing::ValuesIn(kPrecedence));

// Hex numbers may have a fraction and a binary exponent: 0x1.8p1 is 1.5 times 2, which is 3. In
// "1,5" and "1e" the number ends after the 1 and the rest is unexpected. The last row splits its
// literal because a hex escape takes in every hex digit that follows, so "\xA01" would be read as
// one escape.
const FormulaCase kNumbers[] = {
    {"0x10", 0, true, true, 16, nullptr},
    {"0X1p4", 0, true, true, 16, nullptr},
    {"0x1.8p1", 0, true, true, 3, nullptr},
    {"1e3", 0, true, true, 1000, nullptr},
    {"1E-2", 0, true, true, 0.01, nullptr},
    {".5", 0, true, true, 0.5, nullptr},
    {"5.", 0, true, true, 5, nullptr},
    {"1e-400", 0, true, true, 0, nullptr}, // underflow is accepted
    {"1,5", 0, true, false, 0, kUnexpected},
    {"1e", 0, true, false, 0, kUnexpected},
    {"1\xC2\xA0", 0, true, false, 0, kUnexpected}, // a non-breaking space is not whitespace
    {"\xC2\xA0" "1", 0, true, false, 0, kExpected},
};
INSTANTIATE_TEST_SUITE_P(Numbers, FormulaTable, ::testing::ValuesIn(kNumbers));

// With x not allowed, its message wins even inside parentheses. The same formula can succeed or
// fail by the value of x: 1/(x-50) is -1 at 49 and a division by zero at 50.
const FormulaCase kVariable[] = {
    {"x", 42.5, true, true, 42.5, nullptr},
    {"X", 42.5, true, true, 42.5, nullptr},
    {"x", 1, false, false, 0, kNoX},
    {"X", 1, false, false, 0, kNoX},
    {"(x)", 1, false, false, 0, kNoX},
    {"2*(1+X)", 1, false, false, 0, kNoX},
    {"1/(x-50)", 49, true, true, -1, nullptr},
    {"1/(x-50)", 50, true, false, 0, kDivision},
};
INSTANTIATE_TEST_SUITE_P(Variable, FormulaTable, ::testing::ValuesIn(kVariable));

// An overflow or a NaN is reported as not finite, and so is 0^-1, because only the division
// operator has the division message. In the row with 1e-320 the divisor is tiny but not zero, so
// the quotient overflows instead. There is no implied multiplication: "2x" stops at the x.
// Leftover text inside open parentheses counts as a missing ')', while at the top level it is an
// unexpected character.
const FormulaCase kFailures[] = {
    {"inf", 0, true, false, 0, kNotFinite},
    {"INFINITY", 0, true, false, 0, kNotFinite},
    {"nan", 0, true, false, 0, kNotFinite},
    {"NaN", 0, true, false, 0, kNotFinite},
    {"1e999", 0, true, false, 0, kNotFinite},
    {"10^400", 0, true, false, 0, kNotFinite},
    {"0^-1", 0, true, false, 0, kNotFinite},
    {"(-8)^(1/3)", 0, true, false, 0, kNotFinite},
    {"1e308*10", 0, true, false, 0, kNotFinite},
    {"1e308+1e308", 0, true, false, 0, kNotFinite},
    {"-1e308-1e308", 0, true, false, 0, kNotFinite},
    {"1e-308/1e308*0+1/1e-320", 0, true, false, 0, kNotFinite},
    {"1/0", 0, true, false, 0, kDivision},
    {"1/-0", 0, true, false, 0, kDivision},
    {"0/0", 0, true, false, 0, kDivision},
    {"1/0 + (2", 0, true, false, 0, kDivision}, // the leftmost failure reports
    {"2x", 1, true, false, 0, kUnexpected},
    {"x2", 1, true, false, 0, kUnexpected},
    {"1 2", 0, true, false, 0, kUnexpected},
    {"(1+2", 0, true, false, 0, kMissing},
    {"((1)", 0, true, false, 0, kMissing},
    {"(1 2)", 0, true, false, 0, kMissing},
    {"", 0, true, false, 0, kExpected},
    {"   ", 0, true, false, 0, kExpected},
    {"()", 0, true, false, 0, kExpected},
    {"*2", 0, true, false, 0, kExpected},
    {"3 -", 0, true, false, 0, kExpected},
    {"2^", 0, true, false, 0, kExpected},
    {"--", 0, true, false, 0, kExpected},
};
INSTANTIATE_TEST_SUITE_P(Failures, FormulaTable, ::testing::ValuesIn(kFailures));

std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Carries a short name because the formulas run to 100000 characters, too long to print in a
// failure report.
struct DepthCase {
    const char* name;
    std::string formula;
    bool ok;
    double value;
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormulaDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(FormulaDepth, StopsPastTheLimit)
{
    const DepthCase& c = GetParam();
    const Outcome outcome = Evaluate(c.formula);
    ASSERT_EQ(outcome.ok, c.ok) << outcome.message;
    if (c.ok)
        EXPECT_DOUBLE_EQ(outcome.value, c.value);
    else
        EXPECT_EQ(outcome.message, kTooDeep);
}

// Parentheses, minus signs and carets share one limit of 256 levels, so 128 times "-(" uses it up
// and one more minus exceeds it. The signs cancel in pairs: 256 minuses before 1 give 1, and 128
// before 2 give 2. The 100000 open parentheses must report the depth, not the missing operand,
// which shows that the parser stops at the limit. Closed groups give their level back, and a run
// of plus signs uses none.
INSTANTIATE_TEST_SUITE_P(
    Limit, FormulaDepth,
    ::testing::Values(
        DepthCase{"parentheses256", Repeat("(", 256) + "1" + Repeat(")", 256), true, 1},
        DepthCase{"parentheses257", Repeat("(", 257) + "1" + Repeat(")", 257), false, 0},
        DepthCase{"minus256", Repeat("-", 256) + "1", true, 1},
        DepthCase{"minus257", Repeat("-", 257) + "1", false, 0},
        DepthCase{"caret256", Repeat("1^", 256) + "1", true, 1},
        DepthCase{"caret257", Repeat("1^", 257) + "1", false, 0},
        DepthCase{"mixed256", Repeat("-(", 128) + "2" + Repeat(")", 128), true, 2},
        DepthCase{"mixed257", "-" + Repeat("-(", 128) + "2" + Repeat(")", 128), false, 0},
        // A long stream of "(" such as a damaged design file holds must fail, not exhaust the stack.
        DepthCase{"openParentheses100k", Repeat("(", 100000), false, 0},
        // Depth is nesting, not a count of operators.
        DepthCase{"flatParentheses", Repeat("(1)+", 5000) + "0", true, 5000},
        DepthCase{"unaryPlusRun", Repeat("+", 100000) + "1", true, 1}));

// The piece is text[start, end), so equal offsets mean an empty piece.
struct RangeCase {
    const char* name;
    std::string text;
    std::uint64_t start;
    std::uint64_t end;
    bool ok;
    double value;
    const char* message;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormulaRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FormulaRange, ReadsOnlyItsPiece)
{
    const RangeCase& c = GetParam();
    // x is not allowed here, as these pieces are constants.
    const Outcome outcome = EvaluateRange(c.text, c.start, c.end, 0.0, false);
    ASSERT_EQ(outcome.ok, c.ok) << outcome.message;
    if (c.ok)
        EXPECT_DOUBLE_EQ(outcome.value, c.value);
    else
        EXPECT_EQ(outcome.message, c.message);
}

// In "7,1+2,9" offsets 2 to 5 cover "1+2", giving 3. A number that crosses the end is refused
// rather than cut: "12" with end 1 does not read as 1. An operator at or after the end is not
// seen, so "1+2" with end 1 gives 1. An end past the text is accepted, while a start past the end
// counts as an empty piece.
INSTANTIATE_TEST_SUITE_P(
    Pieces, FormulaRange,
    ::testing::Values(RangeCase{"middlePiece", "7,1+2,9", 2, 5, true, 3, nullptr},
                      RangeCase{"blanksAround", "7, 1+2 ,9", 2, 7, true, 3, nullptr},
                      RangeCase{"lastPiece", "7,1+2,9", 6, 7, true, 9, nullptr},
                      RangeCase{"emptyPiece", "7,,9", 2, 2, false, 0, kExpected},
                      RangeCase{"numberRunsPastEnd", "12", 0, 1, false, 0, kExpected},
                      RangeCase{"operandRunsPastEnd", "1+23", 0, 3, false, 0, kExpected},
                      RangeCase{"operatorAfterEnd", "1+2", 0, 1, true, 1, nullptr},
                      RangeCase{"endPastText", "4", 0, 99, true, 4, nullptr},
                      RangeCase{"startPastEnd", "123", 2, 1, false, 0, kExpected}));

TEST(Formula, SuccessEmptiesTheMessageAndLeavesContextFields)
{
    const std::string text = "x + 1";
    FormulaContext context(text, 2.0, 0, text.size(), true);
    // Old text in both error fields shows that a success empties them and does not merely leave
    // them alone.
    context.error = "stale";
    double result = 0.0;
    std::string message = "stale";
    ASSERT_TRUE(EvaluateFormula(context, result, message));
    EXPECT_EQ(result, 3.0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(context.error, "");
    // The position ends at 5, the whole length of "x + 1", while start and end keep the values
    // given to the constructor.
    EXPECT_EQ(context.position, text.size());
    EXPECT_EQ(context.start, 0u);
    EXPECT_EQ(context.end, text.size());
}

TEST(Formula, SameContextEvaluatesAgainFromItsStart)
{
    const std::string text = "1/(x-3)";
    FormulaContext context(text, 3.0, 0, text.size(), true);
    double result = 0.0;
    std::string message;
    EXPECT_FALSE(EvaluateFormula(context, result, message));
    EXPECT_EQ(message, kDivision);
    // Only x changes: 1/(3-3) failed, and 1/(4-3) must give 1. The second run passes only if it
    // begins at the start again and drops the error of the first.
    context.x = 4.0;
    ASSERT_TRUE(EvaluateFormula(context, result, message));
    EXPECT_EQ(result, 1.0);
    EXPECT_EQ(message, "");
}

// A host may switch the process to a decimal-comma locale; formulas must not notice.
TEST(Formula, ReadsNumbersInTheCLocaleWhateverTheProcessLocale)
{
    // The locale is built in a temporary folder, so the test needs neither an installed German
    // locale nor rights to install one.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tubrix-script-locale";
    std::filesystem::create_directories(dir);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // localedef can return a failure code and still write the locale, so the test is skipped only
    // if the result is absent too.
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8"))
        GTEST_SKIP() << "localedef could not build a German locale";
    // The C library looks for locales in this folder, so the variable has to be set before
    // setlocale is called.
    SetTestEnvironment("LOCPATH", dir.string());
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        UnsetTestEnvironment("LOCPATH");
        GTEST_SKIP() << "the German locale could not be set";
    }
    // Control value: strtod follows the process locale, so it reads 1.5 here but would stop at the
    // comma and give 1 in the C locale.
    const double viaProcessLocale = std::strtod("1,5", nullptr);
    const Outcome dot = Evaluate("1.5 + 0x1.8p0");
    const Outcome comma = Evaluate("1,5");
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the German locale on for later tests.
    std::setlocale(LC_ALL, "C");
    UnsetTestEnvironment("LOCPATH");

    // Without this check the test could pass in a process that still used the decimal point.
    ASSERT_EQ(viaProcessLocale, 1.5) << "the process locale did not take effect";
    ASSERT_TRUE(dot.ok) << dot.message;
    // 0x1.8p0 is 1.5, so the sum is 3; both the decimal and the hex form need the point to be
    // read.
    EXPECT_EQ(dot.value, 3.0);
    EXPECT_FALSE(comma.ok);
    EXPECT_EQ(comma.message, kUnexpected);
}

} // namespace
