/*
 * Turns a plain description of a DDS file into its bytes, so that a test can vary single header
 * fields. A test fills a DdsFixture, directly or through blockFixture or extendedFixture, changes
 * what it needs and passes it to buildDds. That writes the fields at their fixed offsets and
 * appends the payload. Values are not checked against each other, so inconsistent files can be
 * built too.
 */
#pragma once
// Builds small DDS files for the reader's tests: a header with the fields a
// test names, then the payload bytes as given.
#include <cstdint>
#include <cstring>
#include <vector>

namespace dds_test {

constexpr uint32_t flagsRequired = 0x1007; // caps, height, width, pixel format
constexpr uint32_t flagMipMapCount = 0x20000;
constexpr uint32_t flagDepth = 0x800000;
constexpr uint32_t alphaPixelsFlag = 0x1, alphaFlag = 0x2, fourCCFlag = 0x4, rgbFlag = 0x40,
                   luminanceFlag = 0x20000;
// The second value joins the complex bit 0x8 and the mipmap bit 0x400000.
constexpr uint32_t capsTexture = 0x1000, capsComplexMipMap = 0x400008;
// The cube value is the cube map bit 0x200 plus all six face bits, 0xFC00.
constexpr uint32_t caps2CubeMap = 0xFE00, caps2Volume = 0x200000;

// Takes exactly four characters and the terminator. The first lands in the lowest byte, so written
// little-endian the code reads in order in the file.
constexpr uint32_t fourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct Masks {
    uint32_t r = 0, g = 0, b = 0, a = 0;
};

// The fields of the extended header, used only when `extended` is set. That header has a fifth
// field, which buildDds leaves at 0.
struct Extended {
    uint32_t dxgiFormat = 0;
    uint32_t dimension = 3; // 2D
    uint32_t misc = 0;
    uint32_t arraySize = 1;
};

struct DdsFixture {
    uint32_t width = 4, height = 4;
    // Setting mipMapCount or depth does not add its flag here; the test must do that itself.
    uint32_t flags = flagsRequired;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t headerSize = 124, pixelFormatSize = 32;
    uint32_t pixelFlags = 0, fourCC = 0, bitCount = 0;
    Masks masks{};
    uint32_t caps = capsTexture, caps2 = 0;
    bool extended = false;
    Extended dx10{};
    std::vector<uint8_t> payload;
};

// Overwrites four bytes, lowest first; `out` must already reach at + 4.
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = uint8_t(v >> (8 * i));
    }
}

inline std::vector<uint8_t> buildDds(const DdsFixture& s) {
    // 4 bytes of magic and 124 of header, then five 32-bit fields if extended. The buffer starts
    // zeroed, so fields not written below read as 0.
    const size_t headerEnd = 128 + (s.extended ? 20 : 0);
    std::vector<uint8_t> out(headerEnd, 0);
    std::memcpy(out.data(), "DDS ", 4);
    put32(out, 4, s.headerSize);
    put32(out, 8, s.flags);
    put32(out, 12, s.height);
    put32(out, 16, s.width);
    put32(out, 24, s.depth);
    put32(out, 28, s.mipMapCount);
    put32(out, 76, s.pixelFormatSize);
    // An extended file needs the FourCC "DX10" to announce its second header, so the fixture's own
    // fourCC is ignored then.
    put32(out, 80, s.pixelFlags | (s.extended ? fourCCFlag : 0));
    put32(out, 84, s.extended ? fourCC("DX10") : s.fourCC);
    put32(out, 88, s.bitCount);
    put32(out, 92, s.masks.r);
    put32(out, 96, s.masks.g);
    put32(out, 100, s.masks.b);
    put32(out, 104, s.masks.a);
    put32(out, 108, s.caps);
    put32(out, 112, s.caps2);
    if (s.extended) {
        put32(out, 128, s.dx10.dxgiFormat);
        put32(out, 132, s.dx10.dimension);
        put32(out, 136, s.dx10.misc);
        put32(out, 140, s.dx10.arraySize);
    }
    out.insert(out.end(), s.payload.begin(), s.payload.end());
    return out;
}

// A fixture of a block-compressed file by FourCC.
inline DdsFixture blockFixture(const char (&code)[5], uint32_t width, uint32_t height,
                               std::vector<uint8_t> payload) {
    DdsFixture s;
    s.width = width;
    s.height = height;
    s.pixelFlags = fourCCFlag;
    s.fourCC = fourCC(code);
    s.payload = std::move(payload);
    return s;
}

// A fixture of a file with the extended header.
inline DdsFixture extendedFixture(uint32_t dxgiFormat, uint32_t width, uint32_t height,
                                  std::vector<uint8_t> payload) {
    DdsFixture s;
    s.width = width;
    s.height = height;
    s.extended = true;
    s.dx10.dxgiFormat = dxgiFormat;
    s.payload = std::move(payload);
    return s;
}

} // namespace dds_test
