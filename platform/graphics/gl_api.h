#pragma once
// The OpenGL functions the renderer and the off-screen target call. Where they come from differs per
// system (linked directly, or fetched from the driver); the build picks the header that says how.
#include <tubrix_gl_os.h>

// Makes the functions above callable on the context that is current now. False names the first one the
// driver lacks in missing (when given). Call with a context current, before the first drawing call.
bool LoadGlEntryPoints(const char** missing = nullptr);
