// Completing a mip chain on the CPU with a 2 x 2 box filter. sRGB colour is
// averaged in linear light so that lower levels keep their brightness.
#include "platform/image/image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The sRGB curve is a straight line near black and a power above it. linearToSrgb inverts both
// pieces, so its threshold is the same point measured in linear light.
float srgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

enum class Encoding { Unsigned, Srgb, Signed };

// Maps stored 8-bit values to the space in which they are averaged, and back:
// 0..255 for 0..1 (linear or sRGB), or two's complement -127..127 for -1..1.
struct ChannelSpace {
    // Indexed by the raw stored byte, also for signed data, so the inner loop of halve costs one
    // lookup per sample instead of a std::pow.
    std::array<float, 256> toLinear{};
    Encoding encoding = Encoding::Unsigned;

    explicit ChannelSpace(Encoding e) : encoding(e) {
        for (int v = 0; v < 256; ++v) {
            switch (e) {
            case Encoding::Unsigned:
                toLinear[v] = v / 255.0f;
                break;
            case Encoding::Srgb:
                toLinear[v] = srgbToLinear(v / 255.0f);
                break;
            case Encoding::Signed:
                // Two's complement also has -128, which would fall below -1; it is raised to -127,
                // so bytes 0x80 and 0x81 both read as -1.
                toLinear[v] = std::max(float(int8_t(uint8_t(v))), -127.0f) / 127.0f;
                break;
            }
        }
    }
    uint8_t fromLinear(float c) const {
        if (encoding == Encoding::Signed) {
            return uint8_t(int8_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f)));
        }
        const float stored = encoding == Encoding::Srgb ? linearToSrgb(c) : c;
        // Adding 0.5 before the truncating cast rounds to the nearest step. Full scale becomes
        // 255.5, which the clamp brings back to 255 before the cast.
        return uint8_t(std::clamp(stored * 255.0f + 0.5f, 0.0f, 255.0f));
    }
};

// Each target pixel averages the 2 x 2 source pixels under it; a source of
// width or height 1 contributes its single row or column twice.
ImageLevel halve(const ImageLevel& src, const ChannelSpace& colour, const ChannelSpace& alpha) {
    ImageLevel dst;
    dst.width = std::max(1u, src.width / 2);
    dst.height = std::max(1u, src.height / 2);
    dst.data.resize(size_t{dst.width} * dst.height * 4);
    for (uint32_t y = 0; y < dst.height; ++y) {
        // The upper bound matters only for a source one pixel high, where both rows become row 0.
        // With an odd size the halving rounds down: a height of 5 gives 2 rows, read from source
        // rows 0 to 3, and row 4 contributes nothing.
        const uint32_t y0 = std::min(2 * y, src.height - 1),
                       y1 = std::min(2 * y + 1, src.height - 1);
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint32_t x0 = std::min(2 * x, src.width - 1);
            const uint32_t x1 = std::min(2 * x + 1, src.width - 1);
            const size_t taps[4] = {size_t{y0} * src.width + x0, size_t{y0} * src.width + x1,
                                    size_t{y1} * src.width + x0, size_t{y1} * src.width + x1};
            uint8_t* out = &dst.data[(size_t{y} * dst.width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                // Alpha has its own space because it is coverage rather than light: it stays
                // linear even when the colour channels are sRGB.
                const ChannelSpace& space = c == 3 ? alpha : colour;
                float sum = 0.0f;
                for (size_t tap : taps) {
                    sum += space.toLinear[src.data[tap * 4 + c]];
                }
                // Two black and two white sRGB pixels average to 0.5 in linear light, which is
                // stored as 188; averaging the stored bytes would give a darker 128.
                out[c] = space.fromLinear(sum * 0.25f);
            }
        }
    }
    return dst;
}

// Converts level by level in place, so a failure part way leaves earlier levels decoded under the
// old format. The caller therefore passes a copy that it can throw away.
bool decodeLevels(DecodedImage& image) {
    std::vector<uint8_t> rgba;
    for (ImageLevel& level : image.levels) {
        if (!decodeBlocksToRgba8(image.format, level.width, level.height, level.data.data(),
                                 level.data.size(), rgba)) {
            return false;
        }
        // The swap hands over the decoded bytes without copying them; rgba then holds the old
        // compressed buffer, which the next pass uses as its output.
        level.data.swap(rgba);
    }
    // Changed only after the loop, since every level is decoded by the format the image had on
    // entry.
    image.format = decodedFormat(image.format);
    return true;
}

// Each level half the size of the one before, with the bytes its size needs.
bool levelsAreConsistent(const DecodedImage& image) {
    // The shift by i is defined only below 32, which holds because the caller has already limited
    // the number of levels to the full chain length.
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const ImageLevel& level = image.levels[i];
        if (level.width != std::max(1u, image.width >> i) ||
            level.height != std::max(1u, image.height >> i) ||
            level.data.size() < levelByteSize(image.format, level.width, level.height)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns true once the chain reaches down to 1 x 1. Every failure is found before the image is
// assigned to, so on false the caller still has its image unchanged.
bool completeMipChain(DecodedImage& image) {
    const uint32_t full = fullMipLevelCount(image.width, image.height);
    // The order of the tests counts: levelsAreConsistent comes last because it relies on the level
    // count being bounded, and the test for no levels guarantees that back() below has something
    // to return.
    if (image.width == 0 || image.height == 0 || image.width > maxImageDimension ||
        image.height > maxImageDimension || image.levels.empty() || image.levels.size() > full ||
        !levelsAreConsistent(image)) {
        return false;
    }
    // A complete chain is left as it is, so block-compressed images are decoded only when a level
    // has to be made.
    if (image.levels.size() == full) {
        return true;
    }
    if (isBlockCompressed(image.format)) {
        if (!canDecodeBlocks(image.format)) {
            return false;
        }
        // Levels share one format, so adding an RGBA8 level means decoding those already present
        // as well. Working on a copy keeps the original intact if one of them fails.
        DecodedImage decoded = image;
        if (!decodeLevels(decoded)) {
            return false;
        }
        image = std::move(decoded);
    }
    // Read after the decoding step, which may have changed the format. Signed data takes
    // precedence over the srgb flag.
    const bool isSigned = image.format == ImageFormat::Rgba8Signed;
    const ChannelSpace colour(isSigned     ? Encoding::Signed
                              : image.srgb ? Encoding::Srgb
                                           : Encoding::Unsigned);
    const ChannelSpace alpha(isSigned ? Encoding::Signed : Encoding::Unsigned);
    image.levels.reserve(full);
    while (image.levels.size() < full) {
        // Each level is made from the one before it: 8 x 2 with one level present gains 4 x 1, 2 x
        // 1 and 1 x 1.
        image.levels.push_back(halve(image.levels.back(), colour, alpha));
    }
    return true;
}
