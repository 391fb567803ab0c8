// PNG decoding for bitmaps and encoding for screenshots, through stb.
#include <cstring>

#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/png_file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Checks the signature before stb sees the data. The size limit exists because stb takes the
// length as an int, and a larger value would not survive the cast.
bool DecodePng(const unsigned char* data, std::size_t size, DecodedImage& out) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || size > 0x7FFFFFFF || std::memcmp(data, kSignature, 8) != 0) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb expand every picture to RGBA; channels receives the file's own count and
  // plays no part afterwards.
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  // Widened before multiplying so that a big picture cannot overflow int; 2 x 3 pixels give 24
  // bytes.
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  stbi_image_free(pixels);
  return w > 0 && h > 0;
}

bool WritePngFile(const std::string& path, int width, int height, const unsigned char* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  // The stride says rows are packed without padding: 100 pixels take 400 bytes.
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

bool EncodePng(int width, int height, const unsigned char* rgba, std::vector<unsigned char>& out) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  // Cleared only after the argument check, so refused arguments leave out's old contents in place.
  out.clear();
  // A capture-free lambda converts to the plain function pointer stb wants, so the vector travels
  // through context.
  auto sink = [](void* context, void* data, int size) {
    auto* v = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    v->insert(v->end(), bytes, bytes + size);
  };
  return stbi_write_png_to_func(sink, &out, width, height, 4, rgba, width * 4) != 0;
}
