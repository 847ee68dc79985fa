/*
 * Allocates texel images and reduces one to a full mip chain, each level computed from the level
 * just before it. buildMipChain calls halve until both sides are 1; halve gathers four source
 * texels for each new one and averages them byte by byte, whatever the channels mean. fullMipCount
 * repeats the halving rule on the numbers alone, so the two must change together, along with the
 * check in encodeDds.
 */
#include "tools/dds_writer/mip_chain.h"

namespace dds {

int bytesPerTexel(TexelLayout layout) {
    return layout == TexelLayout::L8 ? 1 : 4;
}

TexelImage makeImage(int width, int height, TexelLayout layout) {
    TexelImage image{width, height, layout, {}};
    image.bytes.assign(static_cast<std::size_t>(width) * height * bytesPerTexel(layout), 0);
    return image;
}

// For 8 x 2 the sizes are 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so the count is 4.
int fullMipCount(int width, int height) {
    int count = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++count;
    }
    return count;
}

namespace {

// The (up to) four source texels under destination texel (x, y).
struct Footprint {
    const std::uint8_t* texels[4];
};

// A side of 1 gives the same coordinate twice, so its texels count double and the divisor can stay
// 4.
Footprint footprintOf(const TexelImage& source, int x, int y) {
    const int x0 = source.width > 1 ? 2 * x : 0, x1 = source.width > 1 ? 2 * x + 1 : 0;
    const int y0 = source.height > 1 ? 2 * y : 0, y1 = source.height > 1 ? 2 * y + 1 : 0;
    return {{texelAt(source, x0, y0), texelAt(source, x1, y0), texelAt(source, x0, y1),
             texelAt(source, x1, y1)}};
}

void averageChannels(const Footprint& footprint, int channels, std::uint8_t* out) {
    for (int c = 0; c < channels; ++c) {
        const int sum = footprint.texels[0][c] + footprint.texels[1][c] + footprint.texels[2][c] +
                        footprint.texels[3][c];
        // Adding 2 rounds to nearest: a sum of 6 gives 2, and the largest, 1020, still gives 255.
        out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
    }
}

TexelImage halve(const TexelImage& source) {
    const int width = source.width > 1 ? source.width / 2 : 1;
    const int height = source.height > 1 ? source.height / 2 : 1;
    TexelImage level = makeImage(width, height, source.layout);
    const int channels = bytesPerTexel(source.layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Footprint footprint = footprintOf(source, x, y);
            averageChannels(footprint, channels, texelAt(level, x, y));
        }
    }
    return level;
}

} // namespace

std::vector<TexelImage> buildMipChain(const TexelImage& top) {
    std::vector<TexelImage> levels{top};
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(halve(levels.back()));
    }
    return levels;
}

} // namespace dds
