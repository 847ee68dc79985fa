#pragma once
// The flagstones of one floor tile: the cells of a jittered, weighted grid that
// wraps around the tile's edges (a power diagram on a torus: each centre
// carries a weight, so stones differ in size and their borders stay straight).
// Each texel belongs to the stone whose weighted distance is smallest; the
// mortar runs along the cell borders.
#include <cstdint>

namespace floor_textures {

struct FlagstoneLayout {
    int cellsPerSide = 6;    // stones per tile side before jitter
    double jitter = 0.9;     // how far a centre may wander inside its cell, 0 to 1
    double weight = 0.22;    // how much a stone may grow or shrink, in squared cell units
    std::uint32_t seed = 17; // picks the centres and weights
};

struct StoneSample {
    int stone = 0;           // index of the stone, 0 to cellsPerSide^2 - 1
    double edgeDistance = 0; // distance to the nearest border, in tile units
    double centreU = 0;      // the stone's centre, in tile units; may lie
    double centreV = 0;      // outside [0, 1) where the stone wraps around
};

// The stone under (u, v), both in tile units (the tile is [0, 1) x [0, 1)).
StoneSample sampleStone(const FlagstoneLayout& layout, double u, double v);

} // namespace floor_textures
