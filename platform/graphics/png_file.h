#pragma once
// Writing RGBA pictures (rows top to bottom) as PNG.

#include <string>
#include <vector>

bool WritePngFile(const std::string& path, int width, int height, const unsigned char* rgba);
bool EncodePng(int width, int height, const unsigned char* rgba, std::vector<unsigned char>& out);
