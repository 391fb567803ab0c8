#pragma once

// strtod and strtoll in the "C" locale, whatever locale the process (or the host around the plug-in)
// has set: a decimal point is always '.'. The locale object is made on first use; after that a call takes
// no lock and allocates nothing, so the audio thread may call these. Call them once early (at load) to make
// sure the first call does not happen there.
double CLocaleStrtod(const char* text, char** end);
long long CLocaleStrtoll(const char* text, char** end, int base);
