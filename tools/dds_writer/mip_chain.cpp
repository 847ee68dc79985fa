#include "tools/dds_writer/mip_chain.h"

#include <cmath>

namespace dds {

int bytesPerTexel(TexelLayout layout) {
    return layout == TexelLayout::L8 ? 1 : 4;
}

TexelImage makeImage(int width, int height, TexelLayout layout) {
    TexelImage image{width, height, layout, {}};
    image.bytes.assign(static_cast<std::size_t>(width) * height * bytesPerTexel(layout), 0);
    return image;
}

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
        out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
    }
}

// Blue, green, red hold z, y, x of a vector mapped from [-1, 1] to [0, 255].
void averageUnitVectors(const Footprint& footprint, std::uint8_t* out) {
    double vector[3] = {0.0, 0.0, 0.0};
    for (const std::uint8_t* texel : footprint.texels) {
        for (int c = 0; c < 3; ++c) {
            vector[c] += texel[c] / 127.5 - 1.0;
        }
    }
    const double length =
        std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    for (int c = 0; c < 3; ++c) {
        const double unit = length > 0.0 ? vector[c] / length : (c == 0 ? 1.0 : 0.0);
        const double scaled = (unit + 1.0) * 127.5 + 0.5;
        out[c] = static_cast<std::uint8_t>(scaled < 0.0 ? 0.0 : (scaled > 255.0 ? 255.0 : scaled));
    }
    const int fourth = footprint.texels[0][3] + footprint.texels[1][3] + footprint.texels[2][3] +
                       footprint.texels[3][3];
    out[3] = static_cast<std::uint8_t>((fourth + 2) / 4);
}

TexelImage halve(const TexelImage& source, MipFilter filter) {
    const int width = source.width > 1 ? source.width / 2 : 1;
    const int height = source.height > 1 ? source.height / 2 : 1;
    TexelImage level = makeImage(width, height, source.layout);
    const int channels = bytesPerTexel(source.layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Footprint footprint = footprintOf(source, x, y);
            if (filter == MipFilter::UnitVectorAverage && channels == 4) {
                averageUnitVectors(footprint, texelAt(level, x, y));
            } else {
                averageChannels(footprint, channels, texelAt(level, x, y));
            }
        }
    }
    return level;
}

} // namespace

std::vector<TexelImage> buildMipChain(const TexelImage& top, MipFilter filter) {
    std::vector<TexelImage> levels{top};
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(halve(levels.back(), filter));
    }
    return levels;
}

} // namespace dds
