/*
 * Builds the German locale with localedef in a folder below the test's temporary directory, points
 * LOCPATH there and switches the whole process to it. If the build fails, the locale stays as it
 * was and Active() is false. The destructor restores the locale first and LOCPATH after it.
 */
#include "decimal_comma_locale.h"

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/test_environment.h"

DecimalCommaLocale::DecimalCommaLocale()
{
    const std::string folder = ::testing::TempDir() + "tubrix_editor_locales";
    const std::string command =
        "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return;
    const char* path = std::getenv("LOCPATH");
    hadLocPath = path != nullptr;
    savedLocPath = path ? path : "";
    SetTestEnvironment("LOCPATH", folder);
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // points to.
    const char* current = std::setlocale(LC_ALL, nullptr);
    savedLocale = current ? current : "C";
    active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, savedLocale.c_str());
    if (hadLocPath)
        SetTestEnvironment("LOCPATH", savedLocPath);
    else
        UnsetTestEnvironment("LOCPATH");
}
