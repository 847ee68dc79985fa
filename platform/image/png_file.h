#pragma once
// Writing a picture as a PNG file, for the screenshots of the device and of
// the plain-OpenGL loop: RGBA8 pixels, rows top to bottom, written opaque
// (whatever alpha the draws left is set to 255 first). stb_image_write,
// compiled in png_file.cpp and kept to that file. The file is written beside
// its target under a name of its own and renamed into place only when it is
// complete on the disk (platform/file/output_file.h), so a failed write (a
// full disk) leaves no cut file and an existing file as it was.
#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be written, with why in error when given (a few
// words, such as the system's "No space left on device").
bool writeOpaquePng(const char* path, int width, int height, std::vector<std::uint8_t>& rgba,
                    std::string* error = nullptr);
