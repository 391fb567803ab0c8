#include "design/formula_number.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// Made once; after the first call reading the pointer is a plain load, so the audio thread never
// waits here. The namespace-scope reference below makes that first call happen at load time.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

[[maybe_unused]] const locale_t kCLocaleAtLoad = CLocale();

} // namespace

std::uint64_t ReadCDouble(const char* text, double& value)
{
    char* end = nullptr;
    const locale_t locale = CLocale();
    value = locale ? strtod_l(text, &end, locale) : std::strtod(text, &end);
    return static_cast<std::uint64_t>(end - text);
}

Int32ReadResult ReadCInt32(const char* text, std::uint64_t length, std::int32_t& value)
{
    char* end = nullptr;
    // long is 64 bits here, so the 32-bit range needs its own check: 4294967298 must not wrap to 2.
    errno = 0;
    const locale_t locale = CLocale();
    const long long parsed = locale ? strtoll_l(text, &end, 10, locale) : std::strtoll(text, &end, 10);
    if (end == text)
        return Int32ReadResult::NoDigits;
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return Int32ReadResult::OutOfRange;
    value = static_cast<std::int32_t>(parsed);
    if (static_cast<std::uint64_t>(end - text) != length)
        return Int32ReadResult::TrailingText;
    return Int32ReadResult::Ok;
}
