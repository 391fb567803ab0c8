// A host may switch the process to a decimal-comma locale; formulas must not notice. Windows brings its
// locales along, so the German one is set by name.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "design/formula.h"

namespace
{
struct Result
{
    bool ok = false;
    double value = 0.0;
    std::string message;
};

Result Evaluate(const std::string& text)
{
    FormulaContext context(text, 0.0, 0, text.size(), true);
    Result result;
    result.ok = EvaluateFormula(context, result.value, result.message);
    return result;
}

TEST(FormulaOnWindows, ReadsNumbersInTheCLocaleWhateverTheProcessLocale)
{
    if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr && std::setlocale(LC_ALL, "de-DE") == nullptr)
        GTEST_SKIP() << "no German locale";
    const double viaProcessLocale = std::strtod("1,5", nullptr);
    const Result dot = Evaluate("1.5 + 0x1.8p0 + 2.5e-1");
    const Result comma = Evaluate("1,5");
    const Result infinite = Evaluate("inf");
    std::setlocale(LC_ALL, "C");

    ASSERT_EQ(viaProcessLocale, 1.5) << "the process locale did not take effect";
    ASSERT_TRUE(dot.ok) << dot.message;
    EXPECT_EQ(dot.value, 3.25);
    EXPECT_FALSE(comma.ok);
    EXPECT_FALSE(infinite.ok);
    EXPECT_EQ(infinite.message, "Formula result must be finite");
}
} // namespace
