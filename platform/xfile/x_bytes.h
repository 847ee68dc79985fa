#pragma once
// Little-endian reads from a byte pointer; the caller has checked the length.
#include <cstdint>
#include <cstring>

namespace xfile {

inline std::uint16_t loadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t loadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t loadU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(loadU32(p)) |
           (static_cast<std::uint64_t>(loadU32(p + 4)) << 32);
}

// The bits as they are (memcpy rather than std::bit_cast, which the browser
// build's C++ library lacks; compilers make both the same single move).
inline float loadF32(const std::uint8_t* p) {
    const std::uint32_t bits = loadU32(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline double loadF64(const std::uint8_t* p) {
    const std::uint64_t bits = loadU64(p);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace xfile
