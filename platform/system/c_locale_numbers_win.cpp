#include "platform/system/c_locale_numbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

_locale_t CLocale()
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}

} // namespace

double CLocaleStrtod(const char* text, char** end)
{
    const _locale_t locale = CLocale();
    return locale ? _strtod_l(text, end, locale) : std::strtod(text, end);
}

long long CLocaleStrtoll(const char* text, char** end, int base)
{
    const _locale_t locale = CLocale();
    return locale ? _strtoi64_l(text, end, base, locale) : std::strtoll(text, end, base);
}
