/*
 * Both parsers hand one shared locale object to the `_l` variants, leaving the process locale
 * untouched.
 */
#include "platform/system/c_locale_numbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

double CLocaleStrtod(const char* text, char** end)
{
    const locale_t locale = CLocale();
    // If newlocale failed, the process locale decides: with a comma as decimal point, "1.5" reads
    // as 1.
    return locale ? strtod_l(text, end, locale) : std::strtod(text, end);
}

long long CLocaleStrtoll(const char* text, char** end, int base)
{
    const locale_t locale = CLocale();
    return locale ? strtoll_l(text, end, base, locale) : std::strtoll(text, end, base);
}
