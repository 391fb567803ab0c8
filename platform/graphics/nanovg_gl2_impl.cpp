// The OpenGL 2 back end of NanoVG, compiled from the system's copy.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#define NANOVG_GL2_IMPLEMENTATION 1
#include "nanovg.h"
#include "nanovg_gl.h"
