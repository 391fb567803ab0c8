#pragma once
// Linux: Mesa's libGL exports every OpenGL 2.0 and framebuffer function, so the prototypes are linked directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
