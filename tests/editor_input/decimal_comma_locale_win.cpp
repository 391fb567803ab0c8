/*
 * Switches the process to German by the older Windows name or, if that fails, by the short one,
 * and restores the saved locale on destruction.
 */
#include "decimal_comma_locale.h"

#include <clocale>

DecimalCommaLocale::DecimalCommaLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    savedLocale = current ? current : "C";
    active = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr || std::setlocale(LC_ALL, "de-DE") != nullptr;
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, savedLocale.c_str());
}
