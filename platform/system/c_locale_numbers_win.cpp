#include "platform/system/c_locale_numbers.h"

#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <locale.h>

// mingw-w64's own strtod (C99 grammar: hexadecimal, inf and nan; correctly rounded). The C library's
// _strtod_l, which takes a locale, knows only the C89 grammar and rounds differently.
extern "C" double __mingw_strtod(const char*, char**);

namespace {

_locale_t CLocale()
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}

bool MayBelongToANumber(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

double CLocaleStrtod(const char* text, char** end)
{
    // __mingw_strtod reads the decimal point of the process locale. In the usual "C" one it is called
    // directly; otherwise the number is copied into a buffer on the stack with '.' changed to the locale's
    // point (which ends a number in the C locale, so the copy stops there), and the end maps back one to one.
    const lconv* conventions = std::localeconv();
    const char* point = conventions != nullptr ? conventions->decimal_point : nullptr;
    if (point == nullptr || (point[0] == '.' && point[1] == '\0'))
        return __mingw_strtod(text, end);
    if (point[0] == '\0' || point[1] != '\0')
    {
        if (end)
            *end = const_cast<char*>(text);
        return 0.0;
    }
    char buffer[512];
    std::size_t length = 0;
    while (length + 1 < sizeof buffer && text[length] != '\0' && text[length] != point[0] &&
           MayBelongToANumber(text[length]))
    {
        buffer[length] = text[length] == '.' ? point[0] : text[length];
        ++length;
    }
    buffer[length] = '\0';
    char* bufferEnd = nullptr;
    const double value = __mingw_strtod(buffer, &bufferEnd);
    if (end)
        *end = const_cast<char*>(text) + (bufferEnd - buffer);
    return value;
}

long long CLocaleStrtoll(const char* text, char** end, int base)
{
    const _locale_t locale = CLocale();
    return locale ? _strtoi64_l(text, end, base, locale) : std::strtoll(text, end, base);
}
