// PNG, JPEG, BMP and TGA through stb_image, always to RGBA8. The file's kind is
// checked first so that none of stb_image's other decoders ever runs, and the
// size is checked from the header before any pixel is decoded.
#include "platform/image/image.h"

#include <climits>
#include <cstring>

#include <stb_image.h>

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// TGA has no magic: its second byte is a colour map flag (0 or 1) and its third
// an image type stb_image reads. No other format stb_image knows passes this.
bool looksLikeTga(const uint8_t* data, size_t size) {
    if (size < 18 || data[1] > 1) {
        return false;
    }
    switch (data[2]) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

bool isAcceptedKind(const uint8_t* data, size_t size) {
    return startsWith(data, size, "\x89PNG\r\n\x1a\n", 8) ||
           startsWith(data, size, "\xFF\xD8", 2) || startsWith(data, size, "BM", 2) ||
           looksLikeTga(data, size);
}

} // namespace

bool decodeStbImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (data == nullptr || size == 0 || size > size_t{INT_MAX}) {
        return fail(error, "image file is empty or too large");
    }
    if (!isAcceptedKind(data, size)) {
        return fail(error, "not a PNG, JPEG, BMP, TGA or DDS file");
    }
    const int length = int(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        return fail(error, std::string("unreadable image header: ") + stbi_failure_reason());
    }
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxImageDimension ||
        uint32_t(height) > kMaxImageDimension ||
        uint64_t(width) * uint64_t(height) > kMaxDecodedPixels) {
        return fail(error, "image is too large");
    }
    int decodedWidth = 0, decodedHeight = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(data, length, &decodedWidth, &decodedHeight, &channels, 4);
    if (pixels == nullptr) {
        return fail(error, std::string("image decoding failed: ") + stbi_failure_reason());
    }
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(pixels);
        return fail(error, "image size changed between header and decoding");
    }
    ImageLevel level;
    level.width = uint32_t(width);
    level.height = uint32_t(height);
    level.data.assign(pixels, pixels + size_t(level.width) * level.height * 4);
    stbi_image_free(pixels);
    out.format = ImageFormat::Rgba8;
    out.hasAlpha = channels == 2 || channels == 4;
    out.width = level.width;
    out.height = level.height;
    out.levels.push_back(std::move(level));
    return true;
}
