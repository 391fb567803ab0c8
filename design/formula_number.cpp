#include "design/formula_number.h"

#include <cerrno>
#include <climits>

#include "platform/system/c_locale_numbers.h"

namespace {

// The C locale is made on the first conversion; this one at load time keeps that off the audio thread.
[[maybe_unused]] const double kCLocaleAtLoad = CLocaleStrtod("0", nullptr);

} // namespace

std::uint64_t ReadCDouble(const char* text, double& value)
{
    char* end = nullptr;
    value = CLocaleStrtod(text, &end);
    return static_cast<std::uint64_t>(end - text);
}

Int32ReadResult ReadCInt32(const char* text, std::uint64_t length, std::int32_t& value)
{
    char* end = nullptr;
    // long is 64 bits here, so the 32-bit range needs its own check: 4294967298 must not wrap to 2.
    errno = 0;
    const long long parsed = CLocaleStrtoll(text, &end, 10);
    if (end == text)
        return Int32ReadResult::NoDigits;
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return Int32ReadResult::OutOfRange;
    value = static_cast<std::int32_t>(parsed);
    if (static_cast<std::uint64_t>(end - text) != length)
        return Int32ReadResult::TrailingText;
    return Int32ReadResult::Ok;
}
