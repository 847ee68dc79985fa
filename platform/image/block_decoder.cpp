// CPU decoding of BC1 to BC5 blocks to RGBA8 (signed RGBA8 for the signed
// forms of BC4 and BC5): for contexts without S3TC or RGTC, for building missing
// mip levels, and for comparing against reference images.
#include "platform/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Texel = uint8_t[4];

uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

void expand565(uint16_t colour, Texel& out) {
    const uint32_t r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((b << 3) | (b >> 2));
    out[3] = 255;
}

// Weighted mean of two 8-bit values, rounded to nearest: (wa * a + wb * b) / (wa + wb).
uint8_t blend(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    const uint32_t total = wa + wb;
    return uint8_t((a * wa + b * wb + total / 2) / total);
}

// An 8-byte colour block. BC1 blocks whose first colour is not above the second
// use three colours and transparent black; BC2 and BC3 always use four colours.
void decodeColourBlock(const uint8_t* block, bool threeColourMode, Texel texels[16]) {
    const uint16_t c0 = readU16(block), c1 = readU16(block + 2);
    Texel palette[4];
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    const bool fourColours = !threeColourMode || c0 > c1;
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t a = palette[0][ch], b = palette[1][ch];
        palette[2][ch] = fourColours ? blend(a, 2, b, 1) : blend(a, 1, b, 1);
        palette[3][ch] = fourColours ? blend(a, 1, b, 2) : 0;
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t index = (block[4 + i / 4] >> ((i % 4) * 2)) & 3;
        std::memcpy(texels[i], palette[index], 4);
    }
}

// 16 explicit 4-bit alpha values, expanded by bit replication.
void decodeExplicitAlpha(const uint8_t* block, Texel texels[16]) {
    for (int i = 0; i < 16; ++i) {
        const uint32_t a = (block[i / 2] >> ((i % 2) * 4)) & 0xF;
        texels[i][3] = uint8_t(a * 17);
    }
}

// Two 8-bit end points and 16 3-bit indices into 8 values: six interpolated
// when the first end point is above the second, otherwise four plus the two
// extremes. Unsigned end points give 0 to 255 (BC3 alpha, BC4, BC5); signed
// ones give -127 to 127, stored as two's complement bytes, -128 reading as
// -127 (the signed forms of BC4 and BC5).
void decodeChannelBlock(const uint8_t* block, bool isSigned, uint8_t values[16]) {
    uint8_t palette[8];
    if (isSigned) {
        const int e0 = std::max(int(int8_t(block[0])), -127);
        const int e1 = std::max(int(int8_t(block[1])), -127);
        const int steps = e0 > e1 ? 7 : 5;
        palette[0] = uint8_t(int8_t(e0));
        palette[1] = uint8_t(int8_t(e1));
        for (int i = 1; i < steps; ++i) {
            const double mixed = double(e0 * (steps - i) + e1 * i) / steps;
            palette[i + 1] = uint8_t(int8_t(std::lround(mixed)));
        }
        if (steps == 5) {
            palette[6] = uint8_t(int8_t(-127));
            palette[7] = 127;
        }
    } else {
        const uint32_t a0 = block[0], a1 = block[1];
        palette[0] = uint8_t(a0);
        palette[1] = uint8_t(a1);
        if (a0 > a1) {
            for (uint32_t i = 1; i < 7; ++i) {
                palette[i + 1] = blend(a0, 7 - i, a1, i);
            }
        } else {
            for (uint32_t i = 1; i < 5; ++i) {
                palette[i + 1] = blend(a0, 5 - i, a1, i);
            }
            palette[6] = 0;
            palette[7] = 255;
        }
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) {
        bits |= uint64_t{block[2 + i]} << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        values[i] = palette[(bits >> (3 * i)) & 7];
    }
}

void decodeInterpolatedAlpha(const uint8_t* block, Texel texels[16]) {
    uint8_t alpha[16];
    decodeChannelBlock(block, false, alpha);
    for (int i = 0; i < 16; ++i) {
        texels[i][3] = alpha[i];
    }
}

// BC4 and BC5: one or two channel blocks (red, then green); blue reads 0 and
// alpha 1 (255 unsigned, 127 signed), as the graphics layer samples them.
void decodeRedGreenBlock(const uint8_t* block, int channels, bool isSigned, Texel texels[16]) {
    uint8_t red[16], green[16] = {};
    decodeChannelBlock(block, isSigned, red);
    if (channels == 2) {
        decodeChannelBlock(block + 8, isSigned, green);
    }
    const uint8_t one = isSigned ? 127 : 255;
    for (int i = 0; i < 16; ++i) {
        texels[i][0] = red[i];
        texels[i][1] = green[i];
        texels[i][2] = 0;
        texels[i][3] = one;
    }
}

void decodeBlock(ImageFormat format, const uint8_t* block, Texel texels[16]) {
    switch (format) {
    case ImageFormat::Bc1:
        decodeColourBlock(block, true, texels);
        break;
    case ImageFormat::Bc2:
        decodeColourBlock(block + 8, false, texels);
        decodeExplicitAlpha(block, texels);
        break;
    case ImageFormat::Bc3:
        decodeColourBlock(block + 8, false, texels);
        decodeInterpolatedAlpha(block, texels);
        break;
    case ImageFormat::Bc4:
    case ImageFormat::Bc4Signed:
        decodeRedGreenBlock(block, 1, format == ImageFormat::Bc4Signed, texels);
        break;
    default: // Bc5, Bc5Signed
        decodeRedGreenBlock(block, 2, format == ImageFormat::Bc5Signed, texels);
        break;
    }
}

} // namespace

bool decodeBlocksToRgba8(ImageFormat format, uint32_t width, uint32_t height, const uint8_t* blocks,
                         size_t size, std::vector<uint8_t>& rgba) {
    if (!canDecodeBlocks(format)) {
        return false;
    }
    if (width == 0 || height == 0 || width > maxImageDimension || height > maxImageDimension ||
        size < levelByteSize(format, width, height)) {
        return false;
    }
    rgba.resize(size_t{width} * height * 4);
    const uint32_t stride = blockBytes(format);
    Texel texels[16];
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            decodeBlock(format, blocks, texels);
            blocks += stride;
            for (uint32_t y = by; y < by + 4 && y < height; ++y) {
                for (uint32_t x = bx; x < bx + 4 && x < width; ++x) {
                    std::memcpy(&rgba[(size_t{y} * width + x) * 4], texels[(y - by) * 4 + (x - bx)],
                                4);
                }
            }
        }
    }
    return true;
}

bool canDecodeBlocks(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bc1:
    case ImageFormat::Bc2:
    case ImageFormat::Bc3:
    case ImageFormat::Bc4:
    case ImageFormat::Bc4Signed:
    case ImageFormat::Bc5:
    case ImageFormat::Bc5Signed:
        return true;
    default:
        return false;
    }
}

ImageFormat decodedFormat(ImageFormat format) {
    return format == ImageFormat::Bc4Signed || format == ImageFormat::Bc5Signed
               ? ImageFormat::Rgba8Signed
               : ImageFormat::Rgba8;
}
