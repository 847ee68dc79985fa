/*
 * Serialises a mip chain into one DDS file in memory and, as a separate step, writes a byte buffer
 * to disk. encodeDds has the chain checked first, then takes size, layout and pitch from level 0
 * alone, which is enough because the check ties each lower level to it. The header is a run of
 * 32-bit words whose order is the format itself, so a word added, dropped or moved shifts all that
 * follow. Bad input is reported by exceptions, a failed write by false.
 */
#include "tools/dds_writer/dds_writer.h"

#include <cstdio>
#include <stdexcept>

namespace dds {
namespace {

constexpr std::uint32_t headerSize = 124;
constexpr std::uint32_t pixelFormatSize = 32;

// Header flags: caps, height, width, pitch, pixel format, mip count.
constexpr std::uint32_t flagCaps = 0x1, flagHeight = 0x2, flagWidth = 0x4, flagPitch = 0x8;
constexpr std::uint32_t flagPixelFormat = 0x1000, flagMipMapCount = 0x20000;
// Pixel format flags.
constexpr std::uint32_t pixelAlpha = 0x1, pixelRgb = 0x40, pixelLuminance = 0x20000;
// Surface caps.
constexpr std::uint32_t capsComplex = 0x8, capsTexture = 0x1000, capsMipMap = 0x400000;

// Shifting instead of copying memory puts the low byte first on any host: 124 goes out as 7C 00 00
// 00.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

struct ChannelMasks {
    std::uint32_t flags, bitCount, red, green, blue, alpha;
};

// The masks apply to a texel read as a little-endian word, so blue, stored first, has the lowest
// mask. L8 describes its single channel through the red mask.
ChannelMasks masksOf(TexelLayout layout) {
    switch (layout) {
    case TexelLayout::X8R8G8B8:
        return {pixelRgb, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    case TexelLayout::A8R8G8B8:
        return {pixelRgb | pixelAlpha, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    case TexelLayout::L8:
        return {pixelLuminance, 8, 0x000000FF, 0, 0, 0};
    }
    throw std::invalid_argument("unknown texel layout");
}

// Halving rounds down and stops at 1, so 5 x 2 must be followed by 2 x 1 and then 1 x 1. A chain
// may end before 1 x 1.
void checkChain(const std::vector<TexelImage>& levels) {
    if (levels.empty()) {
        throw std::invalid_argument("a DDS file needs at least one level");
    }
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const TexelImage& above = levels[i - 1];
        const TexelImage& level = levels[i];
        const bool halves = level.width == (above.width > 1 ? above.width / 2 : 1) &&
                            level.height == (above.height > 1 ? above.height / 2 : 1);
        if (!halves || level.layout != above.layout) {
            throw std::invalid_argument("mip levels must halve and share one layout");
        }
    }
}

} // namespace

std::vector<std::uint8_t> encodeDds(const std::vector<TexelImage>& levels) {
    checkChain(levels);
    const TexelImage& top = levels.front();
    const ChannelMasks masks = masksOf(top.layout);
    const std::uint32_t pitch = static_cast<std::uint32_t>(top.width * bytesPerTexel(top.layout));
    const bool hasMips = levels.size() > 1;

    std::vector<std::uint8_t> out{'D', 'D', 'S', ' '};
    putWord(out, headerSize);
    putWord(out, flagCaps | flagHeight | flagWidth | flagPitch | flagPixelFormat |
                     (hasMips ? flagMipMapCount : 0));
    putWord(out, static_cast<std::uint32_t>(top.height));
    putWord(out, static_cast<std::uint32_t>(top.width));
    putWord(out, pitch);
    putWord(out, 0); // depth
    putWord(out, static_cast<std::uint32_t>(levels.size()));
    // These 11 words bring the header to its declared size: 7 before them, 11 here, 8 of pixel
    // format and 5 of caps make 31 words, or 124 bytes.
    for (int i = 0; i < 11; ++i) {
        putWord(out, 0); // reserved
    }
    putWord(out, pixelFormatSize);
    putWord(out, masks.flags);
    putWord(out, 0); // no FourCC
    putWord(out, masks.bitCount);
    putWord(out, masks.red);
    putWord(out, masks.green);
    putWord(out, masks.blue);
    putWord(out, masks.alpha);
    putWord(out, capsTexture | (hasMips ? capsComplex | capsMipMap : 0));
    for (int i = 0; i < 4; ++i) {
        putWord(out, 0); // caps2, caps3, caps4, reserved
    }
    for (const TexelImage& level : levels) {
        out.insert(out.end(), level.bytes.begin(), level.bytes.end());
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. It is a statement of
    // its own so that the file is closed after a short write too.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace dds
