#pragma once
// The fonts, logo and icon built into the program, found by resource name.

#include <memory>
#include <string>
#include <vector>

class FontFace;

// Resource names.
inline constexpr const char* kRegularFontResource = "iosevka-latin-400-normal.ttf";
inline constexpr const char* kBoldFontResource = "iosevka-latin-700-normal.ttf";
// Faces for the characters the editor's fonts lack, tried in this order: other alphabets and symbols
// (DejaVu Sans), then Chinese, Japanese and Korean (Droid Sans Fallback). Every other font resource gets them
// as its fallbacks.
inline constexpr const char* kScriptsFallbackFontResource = "tubrix-fallback-scripts.ttf";
inline constexpr const char* kCjkFallbackFontResource = "tubrix-fallback-cjk.ttf";
inline constexpr const char* kLogoResource = "Tubrix-Logo.png";
inline constexpr const char* kIconResource = "Tubrix-Icon.png";

// Adds the built-in graphics resources to the embedded-resource table once per process.
void RegisterGraphicsResources();

// The parsed face of a font resource, shared process-wide; null when the resource is missing or no font.
std::shared_ptr<FontFace> GetFontFace(const std::string& resourceName);

// A decoded picture: straight-alpha RGBA, rows top to bottom.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// Decodes PNG bytes; false for anything else or a damaged file.
bool DecodePng(const unsigned char* data, std::size_t size, DecodedImage& out);
