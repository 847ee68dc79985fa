#include "tools/floor_textures/flagstone_pattern.h"

#include "tools/floor_textures/periodic_noise.h"

#include <cmath>

namespace floor_textures {
namespace {

int wrap(int i, int period) {
    const int r = i % period;
    return r < 0 ? r + period : r;
}

struct Point {
    double x, y;
    double weight; // subtracted from the squared distance: heavier stones reach farther
};

// The centre of grid cell (cx, cy), in grid units, and its weight; cells
// outside the tile repeat the cells they wrap onto.
Point cellCentre(const FlagstoneLayout& layout, int cx, int cy) {
    const auto wx = static_cast<std::uint32_t>(wrap(cx, layout.cellsPerSide));
    const auto wy = static_cast<std::uint32_t>(wrap(cy, layout.cellsPerSide));
    const double jx = hashUnit(wx, wy, layout.seed) - 0.5;
    const double jy = hashUnit(wx, wy, layout.seed + 1u) - 0.5;
    const double w = (hashUnit(wx, wy, layout.seed + 2u) - 0.5) * 2.0 * layout.weight;
    return {cx + 0.5 + jx * layout.jitter, cy + 0.5 + jy * layout.jitter, w};
}

// The power of (px, py) with respect to a weighted centre.
double power(const Point& c, double px, double py) {
    return (c.x - px) * (c.x - px) + (c.y - py) * (c.y - py) - c.weight;
}

int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return value < truncated ? truncated - 1 : truncated;
}

} // namespace

StoneSample sampleStone(const FlagstoneLayout& layout, double u, double v) {
    const double px = u * layout.cellsPerSide, py = v * layout.cellsPerSide;
    const int gx = floorToInt(px), gy = floorToInt(py);

    // The centre of least power among the surrounding cells (weights let a
    // stone reach past its neighbour's cell, so look two cells around).
    int bestX = gx, bestY = gy;
    double bestDistance = 1e30;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const double d = power(cellCentre(layout, gx + dx, gy + dy), px, py);
            if (d < bestDistance) {
                bestDistance = d;
                bestX = gx + dx;
                bestY = gy + dy;
            }
        }
    }

    // Distance to the nearest border: each border is the straight line where
    // the powers of two centres agree, and the point lies (power difference) /
    // (2 x centre distance) from it. Looked for three cells around.
    const Point nearest = cellCentre(layout, bestX, bestY);
    const double ownPower = power(nearest, px, py);
    double edge = 1e30;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            const Point other = cellCentre(layout, bestX + dx, bestY + dy);
            const double ax = other.x - nearest.x, ay = other.y - nearest.y;
            const double length = std::sqrt(ax * ax + ay * ay);
            const double d = (power(other, px, py) - ownPower) / (2.0 * length);
            if (d < edge) {
                edge = d;
            }
        }
    }

    StoneSample sample;
    sample.stone =
        wrap(bestY, layout.cellsPerSide) * layout.cellsPerSide + wrap(bestX, layout.cellsPerSide);
    sample.edgeDistance = edge / layout.cellsPerSide;
    sample.centreU = nearest.x / layout.cellsPerSide;
    sample.centreV = nearest.y / layout.cellsPerSide;
    return sample;
}

} // namespace floor_textures
