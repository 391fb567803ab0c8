#pragma once

#include <string>

// Current time in UTC as "YYYY-MM-DDTHH:MM:SSZ" (20 characters); never fails.
std::string CurrentUtcTimestamp();

// Shape and field ranges of a "YYYY-MM-DDTHH:MM:SSZ" text; the day is not checked against the month.
bool IsValidUtcTimestamp(const std::string& text);
