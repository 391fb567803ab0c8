/*
 * Evaluates arithmetic text straight to a double by recursive descent, without building a tree.
 * Control passes from sum to product to power to primary, and a parenthesis leads back to sum, so
 * deeper levels bind tighter. The levels share one FormulaContext: position advances as text is
 * read, depth counts open nesting, and a failure puts its message in error and unwinds as false. A
 * run must start in EvaluateFormula, which resets those three and rejects leftover text.
 */
#include "design/formula.h"

#include <algorithm>
#include <cmath>

#include "design/formula_number.h"

namespace {

constexpr const char* kUnexpectedCharacter = "Unexpected character in formula";
constexpr const char* kNotFinite = "Formula result must be finite";
constexpr const char* kDivisionByZero = "Division by zero in formula";
constexpr const char* kXNotAllowed = "Switch values must be numeric constants";
constexpr const char* kMissingParenthesis = "Missing ')' in formula";
constexpr const char* kExpectedPrimary = "Expected a number, 'x', or parenthesized expression";
constexpr const char* kTooDeep = "Formula is nested too deeply";

// A context whose end lies past its text must still never be read past the text.
std::uint64_t Limit(const FormulaContext& c)
{
    return std::min<std::uint64_t>(c.end, c.text.size());
}

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

void SkipSpace(FormulaContext& c)
{
    const std::uint64_t limit = Limit(c);
    while (c.position < limit && IsSpace(c.text[c.position]))
        ++c.position;
}

// Skips whitespace and tells whether `ch` is the next character; does not consume it.
bool Peek(FormulaContext& c, char ch)
{
    SkipSpace(c);
    return c.position < Limit(c) && c.text[c.position] == ch;
}

bool Fail(FormulaContext& c, const char* message)
{
    c.error = message;
    return false;
}

bool Finite(FormulaContext& c, double value)
{
    return std::isfinite(value) ? true : Fail(c, kNotFinite);
}

// A successful Enter is matched by --c.depth once the nested parse succeeds. A failure skips that,
// which the reset in EvaluateFormula makes up for. With a limit of 256, the 257th open level is
// refused.
bool Enter(FormulaContext& c)
{
    if (c.depth >= kMaxFormulaDepth)
        return Fail(c, kTooDeep);
    ++c.depth;
    return true;
}

} // namespace

// Folds from the left: 10-4-3 becomes 6, then 3. The check after each step stops at an overflow
// such as 1e308+1e308 before later terms are read.
bool ParseFormulaSum(FormulaContext& c, double& value)
{
    if (!ParseFormulaProduct(c, value))
        return false;
    for (;;) {
        const bool plus = Peek(c, '+');
        if (!plus && !Peek(c, '-'))
            return true;
        ++c.position;
        double right = 0.0;
        if (!ParseFormulaProduct(c, right))
            return false;
        value = plus ? value + right : value - right;
        if (!Finite(c, value))
            return false;
    }
}

bool ParseFormulaProduct(FormulaContext& c, double& value)
{
    if (!ParseFormulaPower(c, value))
        return false;
    for (;;) {
        const bool times = Peek(c, '*');
        if (!times && !Peek(c, '/'))
            return true;
        ++c.position;
        double right = 0.0;
        if (!ParseFormulaPower(c, right))
            return false;
        if (times) {
            value *= right;
        } else {
            // Tested before dividing, so 0/0 reports the division rather than a non-finite result.
            // Negative zero compares equal and is caught too.
            if (right == 0.0)
                return Fail(c, kDivisionByZero);
            value /= right;
        }
        if (!Finite(c, value))
            return false;
    }
}

// A minus applies to the whole power after it, so -2^2 is -4. The exponent is read by this same
// method, which groups ^ from the right (2^3^2 is 2^9 = 512) and allows 2^-1.
bool ParseFormulaPower(FormulaContext& c, double& value)
{
    // Unary plus changes nothing, so a run of them is a loop rather than recursion.
    while (Peek(c, '+'))
        ++c.position;
    if (Peek(c, '-')) {
        ++c.position;
        if (!Enter(c) || !ParseFormulaPower(c, value))
            return false;
        --c.depth;
        value = -value;
        return true;
    }
    if (!ParseFormulaPrimary(c, value))
        return false;
    if (!Peek(c, '^'))
        return true;
    ++c.position;
    double exponent = 0.0;
    if (!Enter(c) || !ParseFormulaPower(c, exponent))
        return false;
    --c.depth;
    value = std::pow(value, exponent);
    // pow gives NaN for (-8)^0.5 and infinity for 0^-1; both become errors here.
    return Finite(c, value);
}

bool ParseFormulaPrimary(FormulaContext& c, double& value)
{
    SkipSpace(c);
    const std::uint64_t limit = Limit(c);
    if (c.position >= limit)
        return Fail(c, kExpectedPrimary);
    const char ch = c.text[c.position];
    if (ch == '(') {
        ++c.position;
        if (!Enter(c) || !ParseFormulaSum(c, value))
            return false;
        --c.depth;
        if (!Peek(c, ')'))
            return Fail(c, kMissingParenthesis);
        ++c.position;
        return true;
    }
    if (ch == 'x' || ch == 'X') {
        if (!c.xAllowed)
            return Fail(c, kXNotAllowed);
        ++c.position;
        value = c.x;
        return true;
    }
    // The text is a std::string, so the conversion stops at its terminator at the latest; a number
    // running past the formula's end is refused rather than cut.
    const std::uint64_t used = ReadCDouble(c.text.c_str() + c.position, value);
    if (used == 0 || c.position + used > limit)
        return Fail(c, kExpectedPrimary);
    c.position += used;
    // The reader also accepts inf and nan, and 1e999 overflows to infinity; all three are refused
    // here.
    return Finite(c, value);
}

bool EvaluateFormula(FormulaContext& c, double& result, std::string& message)
{
    c.position = c.start;
    c.error.clear();
    c.depth = 0;
    double value = 0.0;
    bool ok = ParseFormulaSum(c, value);
    if (ok) {
        SkipSpace(c);
        // The sum returns true at text it cannot continue with, so 2x or 1) would pass without
        // this test. The finite test after it catches a bare x that is NaN or infinite, which no
        // operator has checked.
        if (c.position < Limit(c))
            ok = Fail(c, kUnexpectedCharacter);
        else if (!std::isfinite(value))
            ok = Fail(c, kNotFinite);
    }
    if (!ok) {
        message = c.error;
        return false;
    }
    result = value;
    message.clear();
    return true;
}
