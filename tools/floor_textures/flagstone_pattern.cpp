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
};

// The centre of grid cell (cx, cy), in grid units; cells outside the tile
// repeat the centres of the cells they wrap onto.
Point cellCentre(const FlagstoneLayout& layout, int cx, int cy) {
    const auto wx = static_cast<std::uint32_t>(wrap(cx, layout.cellsPerSide));
    const auto wy = static_cast<std::uint32_t>(wrap(cy, layout.cellsPerSide));
    const double jx = hashUnit(wx, wy, layout.seed) - 0.5;
    const double jy = hashUnit(wx, wy, layout.seed + 1u) - 0.5;
    return {cx + 0.5 + jx * layout.jitter, cy + 0.5 + jy * layout.jitter};
}

int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return value < truncated ? truncated - 1 : truncated;
}

} // namespace

StoneSample sampleStone(const FlagstoneLayout& layout, double u, double v) {
    const double px = u * layout.cellsPerSide, py = v * layout.cellsPerSide;
    const int gx = floorToInt(px), gy = floorToInt(py);

    // The nearest centre among the surrounding cells.
    int bestX = gx, bestY = gy;
    double bestDistance = 1e30;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Point c = cellCentre(layout, gx + dx, gy + dy);
            const double d = (c.x - px) * (c.x - px) + (c.y - py) * (c.y - py);
            if (d < bestDistance) {
                bestDistance = d;
                bestX = gx + dx;
                bestY = gy + dy;
            }
        }
    }

    // Distance to the nearest border: the bisectors between that centre and
    // each neighbouring centre, looked for two cells around it.
    const Point nearest = cellCentre(layout, bestX, bestY);
    double edge = 1e30;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            const Point other = cellCentre(layout, bestX + dx, bestY + dy);
            const double ax = other.x - nearest.x, ay = other.y - nearest.y;
            const double length = std::sqrt(ax * ax + ay * ay);
            const double midX = (nearest.x + other.x) * 0.5, midY = (nearest.y + other.y) * 0.5;
            const double d = ((midX - px) * ax + (midY - py) * ay) / length;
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
