#pragma once
// Puts the process into a decimal-comma locale (German) for one scope, as a host may do, and back. On Linux
// the locale is compiled into a temporary folder, so nothing needs installing (decimal_comma_locale.cpp);
// Windows has its own (decimal_comma_locale_win.cpp). Active() is false when none could be set.

#include <clocale>
#include <string>

class DecimalCommaLocale
{
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();

    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Active() const { return active; }

private:
    bool active = false;
    bool hadLocPath = false;
    std::string savedLocPath;
    std::string savedLocale = "C";
};
