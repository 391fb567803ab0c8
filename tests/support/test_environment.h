#pragma once

#include <string>

// Sets or removes an environment variable of the test process (setenv/unsetenv are POSIX only). Setting
// TZ also makes the C library read it again.
void SetTestEnvironment(const std::string& name, const std::string& value);
void UnsetTestEnvironment(const std::string& name);
