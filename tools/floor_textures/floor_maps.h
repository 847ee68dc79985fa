#pragma once
// The three maps of one stone floor tile, all of one size, rows top to bottom
// (row 0 at v = 0, column 0 at u = 0).
#include "tools/dds_writer/texel_image.h"

#include <vector>

namespace floor_textures {

// The tile spans this many floor units each way: the floor's texture
// coordinates count floor units, and the floor's effect reads the tile at
// 1 / floorUnitsPerTile of them, so the tile repeats a quarter as often as a
// one-unit tile would.
inline constexpr int floorUnitsPerTile = 2;

struct FloorMaps {
    dds::TexelImage color;  // X8R8G8B8
    dds::TexelImage height; // L8: 0 deepest mortar, 255 highest stone
    dds::TexelImage normal; // A8R8G8B8: red +u, green +v, blue out of the surface, alpha gloss
};

// A tangent-space normal map of a wrapping height field (row-major, values in
// [0, 1]): x along +u (columns), y along +v (rows), z out of the surface; the
// alpha holds gloss (same layout and range). bumpScale is how many texels high
// a height of 1 stands.
dds::TexelImage buildNormalMap(const std::vector<double>& height, const std::vector<double>& gloss,
                               int size, double bumpScale);

FloorMaps buildFloorMaps(int size);

} // namespace floor_textures
