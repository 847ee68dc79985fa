#pragma once
// The byte-level pieces of the session file: little-endian fixed-width fields,
// LEB128 varints and zigzag signed varints, written into a caller's buffer and
// read from a bounded range that never reads past its end.
#include <cstddef>
#include <cstdint>

namespace session {

// Longest varint of a 64-bit value.
inline constexpr std::size_t maxVarintBytes = 10;

inline std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

inline std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Appends to out, which has room for what is put; returns the bytes written.
inline std::size_t putVarint(std::uint8_t* out, std::uint64_t v) {
    std::size_t n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(v);
    return n;
}

inline void putLittleEndian(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A range being read; every read checks the end first and marks the range
// failed instead of reading past it.
struct ByteRange {
    const std::uint8_t* at = nullptr;
    const std::uint8_t* end = nullptr;
    bool failed = false;

    std::size_t left() const { return static_cast<std::size_t>(end - at); }

    bool take(std::size_t count, const std::uint8_t** bytes) {
        if (failed || left() < count) {
            failed = true;
            return false;
        }
        *bytes = at;
        at += count;
        return true;
    }

    std::uint64_t littleEndian(int bytes) {
        const std::uint8_t* p = nullptr;
        if (!take(static_cast<std::size_t>(bytes), &p)) {
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint64_t{p[i]} << (8 * i);
        }
        return v;
    }

    std::uint8_t byte() { return static_cast<std::uint8_t>(littleEndian(1)); }

    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < maxVarintBytes; ++i) {
            const std::uint8_t b = byte();
            if (failed) {
                return 0;
            }
            if (i == maxVarintBytes - 1 && b > 1) {
                break; // more than 64 bits
            }
            v |= std::uint64_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        failed = true;
        return 0;
    }

    std::int64_t signedVarint() { return unzigzag(varint()); }
};

} // namespace session
