#pragma once
// Noise that repeats over the unit square: every lattice wraps at its period,
// so a texture built from it tiles without seams. Values come from an integer
// hash; only +, -, * and / touch floating point, which keeps results identical
// across compilers and optimisation levels.
#include <cstdint>

namespace floor_textures {

// A well-mixed 32-bit hash of three integers.
std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t seed);

// hash3 mapped to [0, 1).
double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t seed);

// Value noise in [0, 1) at (u, v) of the unit square, on a lattice of
// period x period cells that wraps at the square's edges.
double valueNoise(double u, double v, int period, std::uint32_t seed);

// Octaves of valueNoise, the period doubling and the weight halving each time,
// normalised back to [0, 1).
double fractalNoise(double u, double v, int basePeriod, int octaves, std::uint32_t seed);

} // namespace floor_textures
