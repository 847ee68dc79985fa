#pragma once
// PNG files of 8-bit RGBA images: one IDAT chunk, each row's filter chosen by
// the smallest sum of absolute filtered bytes, compressed by deflate.h.
#include <cstdint>
#include <string>
#include <vector>

namespace icon {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows top to bottom, R G B A per pixel
};

std::vector<std::uint8_t> encodePng(const RgbaImage& image);

// Writes the PNG to path; false when the file could not be written whole.
bool writePng(const RgbaImage& image, const std::string& path);

} // namespace icon
