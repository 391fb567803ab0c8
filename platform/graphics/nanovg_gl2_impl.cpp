// The OpenGL 2 back end of NanoVG, compiled from the system's copy.
#include "platform/graphics/gl_api.h"
#define NANOVG_GL2_IMPLEMENTATION 1
#include "nanovg.h"
#include "nanovg_gl.h"
