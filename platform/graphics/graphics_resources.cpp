/*
 * Registers the byte arrays linked into the program under their resource names and hands out
 * parsed font faces from a process-wide cache. GetFontFace registers the resources itself, so
 * callers need no set-up call, and it gives each main face a loader that comes back to the same
 * cache for the fallback faces.
 */
#include "platform/graphics/graphics_resources.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/graphics/font_face.h"
#include "platform/system/embedded_resources.h"

#if TUBRIX_HAVE_FONTS
extern const unsigned char tubrix_font_regular[];
extern const std::size_t tubrix_font_regular_size;
extern const unsigned char tubrix_font_bold[];
extern const std::size_t tubrix_font_bold_size;
#endif
#if TUBRIX_HAVE_FALLBACK_FONTS
extern const unsigned char tubrix_font_fallback_scripts[];
extern const std::size_t tubrix_font_fallback_scripts_size;
extern const unsigned char tubrix_font_fallback_cjk[];
extern const std::size_t tubrix_font_fallback_cjk_size;
#endif
extern const unsigned char tubrix_logo_png[];
extern const std::size_t tubrix_logo_png_size;
extern const unsigned char tubrix_icon_png[];
extern const std::size_t tubrix_icon_png_size;

void RegisterGraphicsResources() {
  static std::once_flag once;
  std::call_once(once, [] {
#if TUBRIX_HAVE_FONTS
    RegisterEmbeddedResource(kRegularFontResource, tubrix_font_regular, tubrix_font_regular_size);
    RegisterEmbeddedResource(kBoldFontResource, tubrix_font_bold, tubrix_font_bold_size);
#endif
#if TUBRIX_HAVE_FALLBACK_FONTS
    RegisterEmbeddedResource(kScriptsFallbackFontResource, tubrix_font_fallback_scripts,
                             tubrix_font_fallback_scripts_size);
    RegisterEmbeddedResource(kCjkFallbackFontResource, tubrix_font_fallback_cjk, tubrix_font_fallback_cjk_size);
#endif
    RegisterEmbeddedResource(kLogoResource, tubrix_logo_png, tubrix_logo_png_size);
    RegisterEmbeddedResource(kIconResource, tubrix_icon_png, tubrix_icon_png_size);
  });
}

namespace {

// Fallback faces get no loader of their own, which keeps the lookup one level deep and stops the
// two from loading each other.
bool IsFallback(const std::string& name) {
  return name == kScriptsFallbackFontResource || name == kCjkFallbackFontResource;
}

}  // namespace

std::shared_ptr<FontFace> GetFontFace(const std::string& resourceName) {
  RegisterGraphicsResources();
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<FontFace>> faces;
  // Held while parsing too, so two threads asking for the same font parse it once. The mutex is
  // not recursive: the loader below calls GetFontFace again, so it must not run under this lock.
  // SetFallbackLoader only stores it.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = faces.find(resourceName);
  if (it != faces.end()) return it->second;
  const EmbeddedResource res = FindEmbeddedResource(resourceName);
  std::shared_ptr<FontFace> face = res ? FontFace::FromBytes(res.data, res.size, nullptr) : nullptr;
  // A null result is cached as well, so a missing or malformed font is looked up and parsed once,
  // not on each request.
  faces[resourceName] = face;
  if (face && !IsFallback(resourceName)) {
    // Loaded only when a character needs them; the cache keeps them alive with the faces that use them.
    face->SetFallbackLoader([] {
      // A fallback that is absent from the build or fails to parse is left out, so the list may
      // hold two faces, one or none.
      std::vector<const FontFace*> fallbacks;
      for (const char* fallback : {kScriptsFallbackFontResource, kCjkFallbackFontResource})
        if (std::shared_ptr<FontFace> f = GetFontFace(fallback)) fallbacks.push_back(f.get());
      return fallbacks;
    });
  }
  return face;
}
