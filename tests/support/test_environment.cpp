/*
 * Overwrites or removes variables through setenv and unsetenv, and calls tzset after either change
 * to TZ.
 */
#include "tests/support/test_environment.h"

#include <cstdlib>
#include <ctime>

void SetTestEnvironment(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
    if (name == "TZ")
        ::tzset();
}

void UnsetTestEnvironment(const std::string& name)
{
    ::unsetenv(name.c_str());
    if (name == "TZ")
        ::tzset();
}
