#pragma once
// Writing a picture as a PNG file, for the screenshots of the device and of
// the plain-OpenGL loop: RGBA8 pixels, rows top to bottom, written opaque
// (whatever alpha the draws left is set to 255 first). stb_image_write,
// compiled in png_file.cpp and kept to that file.
#include <cstdint>
#include <vector>

// False when the file cannot be written.
bool writeOpaquePng(const char* path, int width, int height, std::vector<std::uint8_t>& rgba);
