#pragma once
// An integer hash with good avalanche, the generators' only source of noise:
// integer arithmetic gives the same bytes on every compiler and optimisation level.
#include <cstdint>

namespace generators {

inline std::uint32_t mixBits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

} // namespace generators
