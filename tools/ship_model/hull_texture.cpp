/*
 * Computes the hull plates texel by texel from the coordinates alone, so each run gives the same
 * image. panelIndex picks the shade of a plate, distanceToSeam places seams and rivets, and
 * mixBits supplies the variation. Both helpers must use the same stagger, or shades would change
 * away from the seams.
 */
#include "tools/ship_model/hull_texture.h"
#include "tools/common/integer_hash.h"

#include <cstdint>

namespace ship_model {
namespace {

constexpr int size = 128, panel = 32;

using generators::mixBits;

// Panels are staggered: every other row of panels is shifted by half a panel.
int panelIndex(int x, int y) {
    const int row = y / panel;
    // Wrapping joins the plate cut by the image's side edges: in row 1, x = 120 and x = 0 both
    // give panel 4.
    const int shifted = (x + (row % 2) * panel / 2) % size;
    return row * (size / panel) + shifted / panel;
}

int distanceToSeam(int x, int y) {
    const int row = y / panel;
    const int sx = (x + (row % 2) * panel / 2) % panel, sy = y % panel;
    // Zero at both sx = 0 and sx = 31, so neighbouring plates form a seam two texels wide.
    const int dx = sx < panel - 1 - sx ? sx : panel - 1 - sx;
    const int dy = sy < panel - 1 - sy ? sy : panel - 1 - sy;
    return dx < dy ? dx : dy;
}

} // namespace

dds::TexelImage buildHullTexture() {
    dds::TexelImage image = dds::makeImage(size, size, dds::TexelLayout::X8R8G8B8);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto panelShade =
                static_cast<int>(mixBits(static_cast<std::uint32_t>(panelIndex(x, y)) + 7u) % 24u);
            const auto grain = static_cast<int>(
                mixBits(static_cast<std::uint32_t>(y * size + x) ^ 0xA511E9B3u) % 9u);
            const int seam = distanceToSeam(x, y);
            const bool rivet = seam == 2 && (x + y) % 4 == 0;
            // Ranges from 180 to 211, so neither the tint nor the rivet's darkening can leave the
            // byte range.
            int grey = 196 + panelShade - 12 + grain - 4;
            if (seam == 0) {
                grey = 120;
            } else if (rivet) {
                grey -= 40;
            }
            std::uint8_t* texel = dds::texelAt(image, x, y);
            texel[0] = static_cast<std::uint8_t>(grey + 6); // a slight cool tint
            texel[1] = static_cast<std::uint8_t>(grey + 2);
            texel[2] = static_cast<std::uint8_t>(grey);
            texel[3] = 255;
        }
    }
    return image;
}

} // namespace ship_model
