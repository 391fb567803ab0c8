#include "platform/graphics/gl_api.h"

#include <cstdint>

#define TUBRIX_GL_DEFINE(type, name) type tubrix_##name = nullptr;
TUBRIX_GL_ENTRY_POINTS(TUBRIX_GL_DEFINE)
#undef TUBRIX_GL_DEFINE

namespace {

// wglGetProcAddress may answer 1, 2, 3 or -1 instead of null for a function the driver lacks.
void* Fetch(const char* name) {
  void* p = reinterpret_cast<void*>(wglGetProcAddress(name));
  const auto bits = reinterpret_cast<std::intptr_t>(p);
  return (bits >= -1 && bits <= 3) ? nullptr : p;
}

}  // namespace

bool LoadGlEntryPoints(const char** missing) {
  // The pointers depend on the pixel format, which is the same for every context Tubrix makes, so the
  // first current context's answers serve the rest; asking again is cheap and keeps a later one honest.
#define TUBRIX_GL_LOAD(type, name)                                     \
  tubrix_##name = reinterpret_cast<type>(Fetch(#name));                \
  if (!tubrix_##name) {                                                \
    if (missing) *missing = #name;                                     \
    return false;                                                      \
  }
  TUBRIX_GL_ENTRY_POINTS(TUBRIX_GL_LOAD)
#undef TUBRIX_GL_LOAD
  return true;
}
