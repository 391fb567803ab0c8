/*
 * Builds the driver function pointers from one list of type and name pairs, which is expanded with
 * different helper macros to declare, define and fill them. The declarations are made here;
 * gl_entry_points_win.cpp expands the same list to define each pointer as null and then to fetch
 * it in LoadGlEntryPoints. The defines at the end turn an ordinary call such as glUseProgram(p)
 * into a call through tubrix_glUseProgram, so drawing code reads the same on each system. They
 * come after the GL headers so that nothing inside those headers is renamed.
 */
#pragma once
// Windows: opengl32.dll exports only OpenGL 1.1. Everything newer the renderer uses comes from the
// driver through wglGetProcAddress once a context is current (LoadGlEntryPoints); the names below are
// routed to those pointers.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

// A new function needs a row here and a matching define below; with just one of the two, code that
// calls it does not compile. OpenGL 1.1 functions such as glBindTexture stay out, because
// wglGetProcAddress does not return them and loading would then fail. The order matters a little:
// LoadGlEntryPoints stops at the first row the driver lacks and names that one, leaving the later
// pointers as they were.
#define TUBRIX_GL_ENTRY_POINTS(X)                                  \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                       \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                         \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)             \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                             \
  X(PFNGLBUFFERDATAPROC, glBufferData)                             \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                       \
  X(PFNGLCREATESHADERPROC, glCreateShader)                         \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                       \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                       \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                         \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)   \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                             \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                         \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)               \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                           \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                 \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)             \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                           \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                         \
  X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)               \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                               \
  X(PFNGLUNIFORM2FVPROC, glUniform2fv)                             \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                             \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                             \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)           \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)     \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                   \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)             \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)           \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)   \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                   \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                 \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)

// The name is used directly with ## here, and with # or ## in the loader, because such arguments
// are not macro-expanded first. In the loader the routing defines are already active, so passing
// the name through another macro would turn glUseProgram into tubrix_glUseProgram and ask the
// driver for a function it does not know.
#define TUBRIX_GL_DECLARE(type, name) extern type tubrix_##name;
// The row for glUseProgram becomes "extern PFNGLUSEPROGRAMPROC tubrix_glUseProgram;". It is extern
// so that all sources including this header share the one pointer set for the process. The
// pointers are null until LoadGlEntryPoints has run, and a call before that goes through a null
// pointer.
TUBRIX_GL_ENTRY_POINTS(TUBRIX_GL_DECLARE)
#undef TUBRIX_GL_DECLARE

#define glActiveTexture tubrix_glActiveTexture
#define glAttachShader tubrix_glAttachShader
#define glBindAttribLocation tubrix_glBindAttribLocation
#define glBindBuffer tubrix_glBindBuffer
#define glBufferData tubrix_glBufferData
#define glCompileShader tubrix_glCompileShader
#define glCreateProgram tubrix_glCreateProgram
#define glCreateShader tubrix_glCreateShader
#define glDeleteBuffers tubrix_glDeleteBuffers
#define glDeleteProgram tubrix_glDeleteProgram
#define glDeleteShader tubrix_glDeleteShader
#define glDisableVertexAttribArray tubrix_glDisableVertexAttribArray
#define glEnableVertexAttribArray tubrix_glEnableVertexAttribArray
#define glGenBuffers tubrix_glGenBuffers
#define glGetProgramiv tubrix_glGetProgramiv
#define glGetProgramInfoLog tubrix_glGetProgramInfoLog
#define glGetShaderiv tubrix_glGetShaderiv
#define glGetShaderInfoLog tubrix_glGetShaderInfoLog
#define glGetUniformLocation tubrix_glGetUniformLocation
#define glLinkProgram tubrix_glLinkProgram
#define glShaderSource tubrix_glShaderSource
#define glStencilOpSeparate tubrix_glStencilOpSeparate
#define glUniform1i tubrix_glUniform1i
#define glUniform2fv tubrix_glUniform2fv
#define glUniform4fv tubrix_glUniform4fv
#define glUseProgram tubrix_glUseProgram
#define glVertexAttribPointer tubrix_glVertexAttribPointer
#define glBlendFuncSeparate tubrix_glBlendFuncSeparate
#define glCheckFramebufferStatus tubrix_glCheckFramebufferStatus
#define glBindFramebuffer tubrix_glBindFramebuffer
#define glBindRenderbuffer tubrix_glBindRenderbuffer
#define glDeleteFramebuffers tubrix_glDeleteFramebuffers
#define glDeleteRenderbuffers tubrix_glDeleteRenderbuffers
#define glFramebufferTexture2D tubrix_glFramebufferTexture2D
#define glFramebufferRenderbuffer tubrix_glFramebufferRenderbuffer
#define glGenFramebuffers tubrix_glGenFramebuffers
#define glGenRenderbuffers tubrix_glGenRenderbuffers
#define glRenderbufferStorage tubrix_glRenderbufferStorage
