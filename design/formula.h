#pragma once

#include <cstdint>
#include <string>

// The state of one evaluation of a formula that stands in text[start, end). The caller fills text,
// x, start, end and xAllowed; the evaluator owns position, error and depth.
struct FormulaContext {
    FormulaContext(const std::string& formulaText, double xValue, std::uint64_t startIndex, std::uint64_t endIndex,
                   bool xIsAllowed)
        : text(formulaText), x(xValue), start(startIndex), position(startIndex), end(endIndex), xAllowed(xIsAllowed)
    {
    }
    // The context keeps a reference: a temporary text would be gone before the evaluation.
    FormulaContext(std::string&&, double, std::uint64_t, std::uint64_t, bool) = delete;

    const std::string& text;
    double x = 0.0;
    std::uint64_t start = 0;
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    bool xAllowed = true;
    std::string error;
    // Current nesting of parentheses, unary minus and ^: bounded so that no formula can exhaust the
    // stack of whichever thread evaluates it (the audio thread included).
    std::uint32_t depth = 0;
};

// Deepest nesting of "(", unary minus and "^" that a formula may have.
inline constexpr std::uint32_t kMaxFormulaDepth = 256;

// Evaluates the formula. On success stores the value, empties `message` and returns true without
// allocating; on failure returns false with the reason in `message`.
bool EvaluateFormula(FormulaContext& context, double& result, std::string& message);

// The four grammar levels, each reading from context.position on. Only EvaluateFormula is meant to
// be called from outside.
bool ParseFormulaSum(FormulaContext& context, double& value);
bool ParseFormulaProduct(FormulaContext& context, double& value);
bool ParseFormulaPower(FormulaContext& context, double& value);
bool ParseFormulaPrimary(FormulaContext& context, double& value);
