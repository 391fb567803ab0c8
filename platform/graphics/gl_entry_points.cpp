#include "platform/graphics/gl_api.h"

// Linked directly against libGL: nothing to fetch.
bool LoadGlEntryPoints(const char**) { return true; }
