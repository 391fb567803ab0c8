/*
 * Both functions go through _putenv_s, so setting an empty value here removes the variable just as
 * unsetting does.
 */
#include "tests/support/test_environment.h"

#include <cstdlib>
#include <ctime>

void SetTestEnvironment(const std::string& name, const std::string& value)
{
    ::_putenv_s(name.c_str(), value.c_str());
    if (name == "TZ")
        ::_tzset();
}

void UnsetTestEnvironment(const std::string& name)
{
    // An empty value removes the variable.
    ::_putenv_s(name.c_str(), "");
    if (name == "TZ")
        ::_tzset();
}
