/*
 * Hashes lattice corners to fixed values and blends them into smooth noise that tiles.
 * fractalNoise sums octaves of valueNoise, which draws its four corner values from hashUnit. No
 * state is kept, so equal arguments give equal results in any call order.
 */
#include "tools/floor_textures/periodic_noise.h"
#include "tools/common/integer_hash.h"

namespace floor_textures {
namespace {

using generators::mixBits;

// The remainder takes the sign of i: for period 6, -1 gives -1 and then 5.
int wrap(int i, int period) {
    const int r = i % period;
    return r < 0 ? r + period : r;
}

int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return value < truncated ? truncated - 1 : truncated;
}

// The quintic fade 6t^5 - 15t^4 + 10t^3: smooth value and slope at the lattice.
double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
    // The nesting makes argument order count. mixBits maps 0 to 0, so the added constant keeps
    // seed 0 from passing through unmixed.
    return mixBits(a ^ mixBits(b ^ mixBits(seed + 0x9E3779B9u)));
}

double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
    // Keeping the top 24 bits bounds the result by 16777215 / 16777216, just below 1.
    return static_cast<double>(hash3(a, b, seed) >> 8) / 16777216.0;
}

double valueNoise(double u, double v, int period, std::uint32_t seed) {
    const double x = u * period, y = v * period;
    const int ix = floorToInt(x), iy = floorToInt(y);
    const double fx = fade(x - ix), fy = fade(y - iy);
    // In the last cell ix + 1 equals period and wraps to 0, so opposite edges share their corner
    // values.
    const auto corner = [&](int dx, int dy) {
        return hashUnit(static_cast<std::uint32_t>(wrap(ix + dx, period)),
                        static_cast<std::uint32_t>(wrap(iy + dy, period)), seed);
    };
    return lerp(lerp(corner(0, 0), corner(1, 0), fx), lerp(corner(0, 1), corner(1, 1), fx), fy);
}

double fractalNoise(double u, double v, int basePeriod, int octaves, std::uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    int period = basePeriod;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * valueNoise(u, v, period, seed + static_cast<std::uint32_t>(octave) * 101u);
        total += weight;
        weight *= 0.5;
        period *= 2;
    }
    return sum / total;
}

} // namespace floor_textures
