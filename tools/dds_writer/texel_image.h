#pragma once
// A plain grid of 8-bit texels, rows top to bottom. Four-channel layouts keep
// the bytes in file order (blue, green, red, alpha-or-unused), one-channel
// layouts one luminance byte per texel.
#include <cstdint>
#include <vector>

namespace dds {

enum class TexelLayout {
    X8R8G8B8, // blue, green, red, unused (written as 255)
    A8R8G8B8, // blue, green, red, alpha
    L8,       // luminance
};

int bytesPerTexel(TexelLayout layout);

struct TexelImage {
    int width = 0;
    int height = 0;
    TexelLayout layout = TexelLayout::X8R8G8B8;
    std::vector<std::uint8_t> bytes; // width * height * bytesPerTexel(layout)
};

TexelImage makeImage(int width, int height, TexelLayout layout);

// The first byte of texel (x, y); both must be inside the image.
inline std::uint8_t* texelAt(TexelImage& image, int x, int y) {
    return image.bytes.data() +
           (static_cast<std::size_t>(y) * image.width + x) * bytesPerTexel(image.layout);
}
inline const std::uint8_t* texelAt(const TexelImage& image, int x, int y) {
    return image.bytes.data() +
           (static_cast<std::size_t>(y) * image.width + x) * bytesPerTexel(image.layout);
}

} // namespace dds
