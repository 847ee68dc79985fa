// Sizes of the image formats: block sizes, level sizes, mip chain lengths.
#include "platform/image/image.h"

// Tests by exclusion: a format added to the enum counts as block-compressed until it is named
// here, so blockBytes must then know its size too.
bool isBlockCompressed(ImageFormat format) {
    return format != ImageFormat::Rgba8 && format != ImageFormat::Rgba8Signed;
}

uint32_t blockBytes(ImageFormat format) {
    switch (format) {
    case ImageFormat::Rgba8:
    case ImageFormat::Rgba8Signed:
        return 0;
    case ImageFormat::Bc1:
    case ImageFormat::Bc4:
    case ImageFormat::Bc4Signed:
        return 8;
    case ImageFormat::Bc2:
    case ImageFormat::Bc3:
    case ImageFormat::Bc5:
    case ImageFormat::Bc5Signed:
    case ImageFormat::Bc6hUnsigned:
    case ImageFormat::Bc6hSigned:
    case ImageFormat::Bc7:
        return 16;
    }
    return 0;
}

// Partial blocks count whole: a 5 x 3 Bc1 level takes 2 x 1 blocks, so 16 bytes. Widening to 64
// bits first keeps the rounding and the products from wrapping at 32 bits.
uint64_t levelByteSize(ImageFormat format, uint32_t width, uint32_t height) {
    if (!isBlockCompressed(format)) {
        return uint64_t{width} * height * 4;
    }
    const uint64_t blocksWide = (uint64_t{width} + 3) / 4;
    const uint64_t blocksHigh = (uint64_t{height} + 3) / 4;
    return blocksWide * blocksHigh * blockBytes(format);
}

// Halves the larger side, rounding down, until it reaches 1: 300 x 200 goes 300, 150, 75, 37, 18,
// 9, 4, 2, 1, so 9 levels. A size of 0 x 0 still gives 1.
uint32_t fullMipLevelCount(uint32_t width, uint32_t height) {
    uint32_t largest = width > height ? width : height;
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}
