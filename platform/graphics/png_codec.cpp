// PNG decoding for bitmaps and encoding for screenshots, through stb.
#include <cstring>
#include <fstream>

#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/png_file.h"
#include "platform/system/utf8_path.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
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

bool DecodePng(const unsigned char* data, std::size_t size, DecodedImage& out) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes before memcmp, which reads eight bytes, and the upper bound keeps the
  // cast to int below from overflowing. A rejected input leaves out untouched.
  if (!data || size < 8 || size > 0x7FFFFFFF || std::memcmp(data, kSignature, 8) != 0) return false;
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file stores, so a 3 x 2 greyscale
  // picture still yields 24 bytes; channels only receives the file's own count.
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  stbi_image_free(pixels);
  return w > 0 && h > 0;
}

// Encoded in memory and written through the UTF-8 path helpers: stb's own file writing opens a narrow
// name, which Windows reads in the ANSI code page.
bool WritePngFile(const std::string& path, int width, int height, const unsigned char* rgba) {
  std::vector<unsigned char> png;
  // Encoding finishes before the file is opened with trunc, so a picture that cannot be encoded
  // leaves an existing file as it was.
  if (!EncodePng(width, height, rgba, png)) return false;
  try {
    std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered, so the one test after it covers a failed open, write
    // or flush.
    file.close();
    return !file.fail();
  } catch (...) {
    return false;
  }
}

// Refused arguments return before out is cleared; otherwise its old contents are replaced.
bool EncodePng(int width, int height, const unsigned char* rgba, std::vector<unsigned char>& out) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  out.clear();
  // Captures nothing, so it converts to the plain function pointer stb takes; the vector travels
  // through context, and each chunk is appended.
  auto sink = [](void* context, void* data, int size) {
    auto* v = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    v->insert(v->end(), bytes, bytes + size);
  };
  return stbi_write_png_to_func(sink, &out, width, height, 4, rgba, width * 4) != 0;
}
