// Input: one flag byte (bit 0: x allowed), two bytes choosing the sub-range, eight bytes of x, then the
// text. Invariants: no crash; success and an empty message go together; a success is finite; a failure
// names one of the evaluator's messages; the position stays inside the text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "design/formula.h"
#include "tests/script/fuzz/fuzz_check.h"

namespace {

bool IsKnownMessage(const std::string& m)
{
    static const char* const kMessages[] = {
        "Unexpected character in formula", "Formula result must be finite",
        "Division by zero in formula",     "Switch values must be numeric constants",
        "Missing ')' in formula",          "Expected a number, 'x', or parenthesized expression",
        "Formula is nested too deeply",
    };
    for (const char* known : kMessages) {
        if (m == known)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11)
        return 0;
    const bool xAllowed = (data[0] & 1) != 0;
    double x = 0.0;
    std::memcpy(&x, data + 3, sizeof x);
    const std::string text(reinterpret_cast<const char*>(data + 11), size - 11);
    // Byte 1 and 2 pick start and end as fractions of the text; 255 stands for a range past the text.
    const std::uint64_t start = data[1] == 255 ? text.size() + 3 : text.size() * data[1] / 254;
    const std::uint64_t end = data[2] == 255 ? text.size() + 7 : text.size() * data[2] / 254;

    FormulaContext context(text, x, start, end, xAllowed);
    double result = 0.0;
    std::string message = "stale";
    const bool ok = EvaluateFormula(context, result, message);
    FUZZ_CHECK(ok == message.empty(), "success and an empty message go together");
    FUZZ_CHECK(ok == context.error.empty(), "the context's error matches the result");
    FUZZ_CHECK(context.position <= std::max<std::uint64_t>(start, text.size()), "position inside the text");
    if (ok)
        FUZZ_CHECK(std::isfinite(result), "a successful result is finite");
    else
        FUZZ_CHECK(IsKnownMessage(message), "a failure names a known message");
    return 0;
}
