// The DDS reader: a 124-byte header after the "DDS " magic, an optional
// 20-byte extended header (FourCC "DX10"), then every mip level of one 2D
// surface, largest first, rows tightly packed. Every size is checked against
// the bytes that remain before anything is allocated.
#include "platform/image/image.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// These sizes fix where pixel data starts: 4 + 124 = 128 bytes into the file, or 148 when the
// extended header follows.
constexpr size_t magicBytes = 4;
constexpr size_t headerBytes = 124;
constexpr size_t pixelFormatBytes = 32;
constexpr size_t extendedHeaderBytes = 20;

// Header flags, pixel format flags, capabilities.
constexpr uint32_t flagMipMapCount = 0x20000;
constexpr uint32_t flagDepth = 0x800000;
constexpr uint32_t pixelAlphaPixels = 0x1;
constexpr uint32_t pixelAlpha = 0x2;
constexpr uint32_t pixelFourCC = 0x4;
constexpr uint32_t pixelRgb = 0x40;
constexpr uint32_t pixelLuminance = 0x20000;
constexpr uint32_t capsMipMap = 0x400000;
constexpr uint32_t caps2CubeMap = 0x200;
constexpr uint32_t caps2Volume = 0x200000;

// Extended header values.
constexpr uint32_t dimensionUnknown = 0;
constexpr uint32_t dimensionTexture2D = 3;
constexpr uint32_t miscTextureCube = 0x4;

// The first character lands in the low byte, matching readU32 on the same four file bytes: 'DXT1'
// gives 0x31545844. Going through uint8_t first keeps a negative char from spreading its sign over
// the other bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Builds the little-endian value byte by byte, so p needs no alignment and the host's byte order
// doesn't matter. Four readable bytes are the caller's duty.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Members follow the order of the file's fields; readHeader and maskedFormatFromNumber both fill
// them by position, so reordering them would swap masks without a compile error.
struct PixelFormat {
    uint32_t size, flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

struct Header {
    uint32_t size, flags, height, width, depth, mipMapCount;
    PixelFormat pixel;
    uint32_t caps, caps2;
};

// p points just past the magic and must have 124 readable bytes, which decodeDdsInto checks first.
// Fields the reader has no use for are skipped, hence the gaps between offsets; the 32-byte pixel
// format occupies 72 to 103, right before caps.
Header readHeader(const uint8_t* p) {
    Header h{};
    h.size = readU32(p);
    h.flags = readU32(p + 4);
    h.height = readU32(p + 8);
    h.width = readU32(p + 12);
    h.depth = readU32(p + 20);
    h.mipMapCount = readU32(p + 24);
    const uint8_t* pf = p + 72;
    h.pixel = {readU32(pf),      readU32(pf + 4),  readU32(pf + 8),  readU32(pf + 12),
               readU32(pf + 16), readU32(pf + 20), readU32(pf + 24), readU32(pf + 28)};
    h.caps = readU32(p + 104);
    h.caps2 = readU32(p + 108);
    return h;
}

// One channel of an uncompressed pixel: where it sits and how wide it is.
struct Channel {
    uint32_t shift = 0;
    uint32_t bits = 0; // 0: the channel is absent
};

// How the stored bytes become the decoded image.
struct Layout {
    ImageFormat format = ImageFormat::Rgba8; // of the decoded image
    // Only layoutFromDxgi can set this; masks and FourCC codes carry no sRGB mark here, so those
    // images stay false.
    bool srgb = false;
    bool hasAlpha = false;
    uint32_t bytesPerPixel = 0; // of an uncompressed source pixel; 0 for blocks
    // Uncompressed sources only: R, G, B, A, and the values absent channels read.
    std::array<Channel, 4> channels{};
    std::array<uint8_t, 4> absent{0, 0, 0, 255};
    bool luminance = false; // R's value goes to R, G and B
};

// Returns false every time so that a refusal fits in one return statement; a null error just drops
// the message.
bool fail(std::string* error, const char* message) {
    if (error) {
        *error = message;
    }
    return false;
}

// A channel from a mask: contiguous, at most 8 bits wide, inside the pixel.
bool channelFromMask(uint32_t mask, uint32_t bitCount, Channel& out) {
    if (mask == 0) {
        out = {};
        return true;
    }
    // For mask 0x7E0 in a 16-bit pixel, shift is 5 and bits is 6; 0x7E0 >> 5 is 63, equal to (1 <<
    // 6) - 1, so it is contiguous. A mask such as 0x5 has two bits set but isn't 3, and is
    // refused. The 8-bit limit also keeps values inside the 256-entry tables of convertPixels.
    const uint32_t shift = uint32_t(std::countr_zero(mask));
    const uint32_t bits = uint32_t(std::popcount(mask));
    if (bits > 8 || shift + bits > bitCount || (mask >> shift) != (1u << bits) - 1) {
        return false;
    }
    out = {shift, bits};
    return true;
}

// Turns flags and masks into channel positions, both for masks read from the header and for those
// maskedFormatFromNumber supplies. On failure out may be partly filled, so callers must give up on
// it.
bool layoutFromMasks(const PixelFormat& pf, Layout& out, std::string* error) {
    const uint32_t kinds = pf.flags & (pixelRgb | pixelLuminance | pixelAlpha);
    // A file counts as alpha-only when it says so outright, or when its alpha-pixels flag stands
    // with no colour kind beside it.
    const bool alphaOnly = (pf.flags & pixelAlpha) || (kinds == 0 && (pf.flags & pixelAlphaPixels));
    if (kinds == 0 && !alphaOnly) {
        return fail(error, "DDS pixel format flags name no known layout");
    }
    // Whole bytes only, because convertPixels steps through the source by bytesPerPixel.
    if (pf.bitCount != 8 && pf.bitCount != 16 && pf.bitCount != 24 && pf.bitCount != 32) {
        return fail(error, "DDS pixel size is not 8, 16, 24 or 32 bits");
    }
    const bool alpha = alphaOnly || (pf.flags & pixelAlphaPixels);
    uint32_t rMask = pf.rMask;
    if ((pf.flags & pixelLuminance) && pf.bitCount == 8 && !alpha) {
        rMask = 0xFF; // an 8-bit luminance pixel is its own value, whatever the mask says
    }
    out.format = ImageFormat::Rgba8;
    out.bytesPerPixel = pf.bitCount / 8;
    out.hasAlpha = alpha;
    // Without an alpha flag the alpha mask is passed as 0, so leftover bits in that field neither
    // create a channel nor cause an overlap refusal below.
    bool ok = channelFromMask(alpha ? pf.aMask : 0, pf.bitCount, out.channels[3]);
    if (alphaOnly && !(pf.flags & (pixelRgb | pixelLuminance))) {
        out.absent = {0, 0, 0, 255};
        if (!ok || out.channels[3].bits == 0) {
            return fail(error, "DDS alpha-only pixel format has no usable alpha mask");
        }
        return true;
    }
    // Luminance uses just the red mask; green and blue stay absent and convertPixels copies red
    // into them. Claiming RGB as well is ambiguous and refused.
    if (pf.flags & pixelLuminance) {
        out.luminance = true;
        ok = ok && channelFromMask(rMask, pf.bitCount, out.channels[0]);
        if (!ok || out.channels[0].bits == 0 || (pf.flags & pixelRgb)) {
            return fail(error, "DDS luminance pixel format has unusable masks");
        }
    } else {
        ok = ok && channelFromMask(rMask, pf.bitCount, out.channels[0]) &&
             channelFromMask(pf.gMask, pf.bitCount, out.channels[1]) &&
             channelFromMask(pf.bMask, pf.bitCount, out.channels[2]);
        if (!ok || out.channels[0].bits == 0 || out.channels[1].bits == 0 ||
            out.channels[2].bits == 0) {
            return fail(error, "DDS RGB pixel format has unusable masks");
        }
    }
    // Collects the bits taken so far, rebuilding each mask from its shift and width. Red 0xFF00
    // with green 0x0FF0 would share 0x0F00 and is refused; absent channels contribute 0.
    uint32_t claimed = 0;
    for (const Channel& ch : out.channels) {
        const uint32_t mask = ch.bits ? ((1u << ch.bits) - 1) << ch.shift : 0;
        if (claimed & mask) {
            return fail(error, "DDS channel masks overlap");
        }
        claimed |= mask;
    }
    return true;
}

// Direct3D format numbers stored as a FourCC, for the uncompressed formats.
bool maskedFormatFromNumber(uint32_t number, PixelFormat& pf) {
    struct Known {
        uint32_t number, flags, bitCount, r, g, b, a;
    };
    static constexpr Known known[] = {
        {20, pixelRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {21, pixelRgb | pixelAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {22, pixelRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {23, pixelRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
        {24, pixelRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
        {25, pixelRgb | pixelAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
        {28, pixelAlpha, 8, 0, 0, 0, 0xFF},
        {32, pixelRgb | pixelAlphaPixels, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {33, pixelRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0},
        {50, pixelLuminance, 8, 0xFF, 0, 0, 0},
        {51, pixelLuminance | pixelAlphaPixels, 16, 0xFF, 0, 0, 0xFF00},
    };
    for (const Known& k : known) {
        if (k.number == number) {
            // The result has the same shape as a header's pixel format, so layoutFromMasks handles
            // both alike. Number 23, for example, becomes 16 bits with red at shift 11, green at 5
            // and blue at 0.
            pf = {pixelFormatBytes, k.flags, 0, k.bitCount, k.r, k.g, k.b, k.a};
            return true;
        }
    }
    return false;
}

// Looks the number up in a table where sRGB variants share a format and differ in the srgb flag:
// 71 and 72 both give Bc1. Numbers not listed are refused.
bool layoutFromDxgi(uint32_t dxgiFormat, Layout& out, std::string* error) {
    struct Known {
        uint32_t number;
        ImageFormat format;
        bool srgb, hasAlpha;
    };
    static constexpr Known known[] = {
        {28, ImageFormat::Rgba8, false, true},         {29, ImageFormat::Rgba8, true, true},
        {71, ImageFormat::Bc1, false, true},           {72, ImageFormat::Bc1, true, true},
        {74, ImageFormat::Bc2, false, true},           {75, ImageFormat::Bc2, true, true},
        {77, ImageFormat::Bc3, false, true},           {78, ImageFormat::Bc3, true, true},
        {80, ImageFormat::Bc4, false, false},          {81, ImageFormat::Bc4Signed, false, false},
        {83, ImageFormat::Bc5, false, false},          {84, ImageFormat::Bc5Signed, false, false},
        {95, ImageFormat::Bc6hUnsigned, false, false}, {96, ImageFormat::Bc6hSigned, false, false},
        {98, ImageFormat::Bc7, false, true},           {99, ImageFormat::Bc7, true, true},
    };
    for (const Known& k : known) {
        if (k.number == dxgiFormat) {
            out.format = k.format;
            out.srgb = k.srgb;
            out.hasAlpha = k.hasAlpha;
            // Uncompressed pixels need a source description for convertPixels: red in the lowest
            // byte, alpha in the highest. Block formats leave bytesPerPixel at 0, since their
            // bytes are copied unchanged.
            if (k.format == ImageFormat::Rgba8) {
                out.bytesPerPixel = 4;
                out.channels = {Channel{0, 8}, Channel{8, 8}, Channel{16, 8}, Channel{24, 8}};
            }
            return true;
        }
    }
    return fail(error, "DDS extended header names an unsupported DXGI format");
}

// p must have 20 readable bytes. The shape is checked before the format, an unknown dimension
// passes as 2D, and an array size of 0 or 1 means a single surface.
bool readExtendedHeader(const uint8_t* p, Layout& out, std::string* error) {
    const uint32_t dimension = readU32(p + 4);
    const uint32_t misc = readU32(p + 8);
    const uint32_t arraySize = readU32(p + 12);
    if (dimension != dimensionTexture2D && dimension != dimensionUnknown) {
        return fail(error, "DDS file is not a 2D texture");
    }
    if ((misc & miscTextureCube) || arraySize > 1) {
        return fail(error, "DDS cube maps and texture arrays are not supported");
    }
    return layoutFromDxgi(readU32(p), out, error);
}

// The block-compressed formats a FourCC names. ATI1 and ATI2 are the older
// names of BC4 and BC5; ATI2 stores red (X) in its first block and green (Y)
// in its second, as BC5 does.
bool blockFormatFromFourCC(uint32_t code, ImageFormat& format, bool& hasAlpha) {
    struct Known {
        uint32_t code;
        ImageFormat format;
        bool hasAlpha;
    };
    static constexpr Known known[] = {
        {fourCC('D', 'X', 'T', '1'), ImageFormat::Bc1, true},
        {fourCC('D', 'X', 'T', '3'), ImageFormat::Bc2, true},
        {fourCC('D', 'X', 'T', '5'), ImageFormat::Bc3, true},
        {fourCC('A', 'T', 'I', '1'), ImageFormat::Bc4, false},
        {fourCC('B', 'C', '4', 'U'), ImageFormat::Bc4, false},
        {fourCC('B', 'C', '4', 'S'), ImageFormat::Bc4Signed, false},
        {fourCC('A', 'T', 'I', '2'), ImageFormat::Bc5, false},
        {fourCC('B', 'C', '5', 'U'), ImageFormat::Bc5, false},
        {fourCC('B', 'C', '5', 'S'), ImageFormat::Bc5Signed, false},
    };
    for (const Known& k : known) {
        if (k.code == code) {
            format = k.format;
            hasAlpha = k.hasAlpha;
            return true;
        }
    }
    return false;
}

// Tries the block names first, then reads the same code as a Direct3D number. Code 21 matches no
// name, so it becomes a 32-bit masked layout whose red sits at shift 16, the third byte of each
// pixel.
bool layoutFromFourCC(uint32_t code, Layout& out, std::string* error) {
    ImageFormat format{};
    bool hasAlpha = false;
    if (blockFormatFromFourCC(code, format, hasAlpha)) {
        out = {.format = format, .hasAlpha = hasAlpha};
        return true;
    }
    PixelFormat masked{};
    if (!maskedFormatFromNumber(code, masked)) {
        return fail(error, "DDS FourCC names an unsupported format");
    }
    return layoutFromMasks(masked, out, error);
}

// Widens an n-bit value to 8 bits by repeating its bits (so the largest value
// becomes 255 and 0 stays 0).
uint8_t widenBits(uint32_t value, uint32_t bits) {
    // Appends copies of the value until at least 8 bits are filled, then keeps the top 8. The
    // 5-bit value 22 becomes 726 over 10 bits, and 726 >> 2 is 181. bits must be from 1 to 8: with
    // 0 the loop would never end.
    uint32_t result = 0, filled = 0;
    while (filled < 8) {
        result = (result << bits) | value;
        filled += bits;
    }
    return uint8_t(result >> (filled - 8));
}

void convertPixels(const Layout& layout, const uint8_t* src, size_t pixelCount, uint8_t* dst) {
    // Widening is worked out once per possible channel value, so the pixel loop only does lookups.
    // Absent channels skip the fill, which also keeps widenBits from being called with 0 bits.
    std::array<std::array<uint8_t, 256>, 4> widen{};
    for (size_t c = 0; c < 4; ++c) {
        const uint32_t bits = layout.channels[c].bits;
        for (uint32_t v = 0; bits != 0 && v < (1u << bits); ++v) {
            widen[c][v] = widenBits(v, bits);
        }
    }
    const uint32_t bpp = layout.bytesPerPixel;
    for (size_t i = 0; i < pixelCount; ++i, src += bpp, dst += 4) {
        // Assembles the pixel low byte first, the order the masks assume. Bytes 00 F8 in a 5-6-5
        // layout give 0xF800: red 31 widens to 255, green and blue are 0, and the absent alpha
        // reads 255.
        uint32_t value = 0;
        for (uint32_t b = 0; b < bpp; ++b) {
            value |= uint32_t(src[b]) << (8 * b);
        }
        for (size_t c = 0; c < 4; ++c) {
            const Channel ch = layout.channels[c];
            dst[c] =
                ch.bits ? widen[c][(value >> ch.shift) & ((1u << ch.bits) - 1)] : layout.absent[c];
        }
        if (layout.luminance) {
            dst[1] = dst[2] = dst[0];
        }
    }
}

// Counts bytes in the file, not in the decoded image: Rgba8 here covers every uncompressed source,
// so a 3 x 2 level at 24 bits takes 18 bytes although it decodes to 24.
uint64_t storedLevelBytes(const Layout& layout, uint32_t width, uint32_t height) {
    if (layout.format == ImageFormat::Rgba8) {
        return uint64_t{width} * height * layout.bytesPerPixel;
    }
    return levelByteSize(layout.format, width, height);
}

// Must pass before the dimensions are used: the limits keep the level sizes and mip count computed
// later small.
bool checkHeader(const Header& h, std::string* error) {
    if (h.size != headerBytes || h.pixel.size != pixelFormatBytes) {
        return fail(error, "DDS header sizes are wrong");
    }
    if (h.width == 0 || h.height == 0) {
        return fail(error, "DDS image has no pixels");
    }
    if (h.width > maxImageDimension || h.height > maxImageDimension) {
        return fail(error, "DDS image is larger than 16384 pixels across");
    }
    // Depth counts only when its flag is set, and a depth of 1 is still a plain 2D image.
    if ((h.caps2 & (caps2CubeMap | caps2Volume)) || ((h.flags & flagDepth) && h.depth > 1)) {
        return fail(error, "DDS cube maps and volume textures are not supported");
    }
    return true;
}

// Either the header flag or the mipmap capability makes the count valid. Without both, or with a
// count of 0 or 1, the file holds just the base level.
uint32_t storedLevelCount(const Header& h) {
    const bool hasCount = (h.flags & flagMipMapCount) || (h.caps & capsMipMap);
    return hasCount && h.mipMapCount > 1 ? h.mipMapCount : 1;
}

// Works in two phases: header, layout and total size are settled first, and only then is out
// written. Keep new checks in the first phase so that nothing is allocated for a file that will be
// refused.
bool decodeDdsInto(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    if (data == nullptr || size < magicBytes + headerBytes) {
        return fail(error, "DDS file is shorter than its header");
    }
    if (readU32(data) != fourCC('D', 'D', 'S', ' ')) {
        return fail(error, "not a DDS file");
    }
    const Header header = readHeader(data + magicBytes);
    if (!checkHeader(header, error)) {
        return false;
    }
    size_t offset = magicBytes + headerBytes;
    Layout layout;
    // The FourCC flag takes precedence over masks. Whichever branch runs, it must leave layout
    // complete and offset at the first byte of level 0.
    if (header.pixel.flags & pixelFourCC) {
        if (header.pixel.fourCC == fourCC('D', 'X', '1', '0')) {
            // size is already known to be at least offset, so the subtraction can't wrap.
            if (size - offset < extendedHeaderBytes) {
                return fail(error, "DDS file is shorter than its extended header");
            }
            if (!readExtendedHeader(data + offset, layout, error)) {
                return false;
            }
            offset += extendedHeaderBytes;
        } else if (!layoutFromFourCC(header.pixel.fourCC, layout, error)) {
            return false;
        }
    } else if (!layoutFromMasks(header.pixel, layout, error)) {
        return false;
    }

    const uint32_t levelCount = storedLevelCount(header);
    // Caps the loops below, which would otherwise run as often as the file asks, and keeps the
    // shifts by i below 32.
    if (levelCount > fullMipLevelCount(header.width, header.height)) {
        return fail(error, "DDS mip count is longer than a full chain");
    }
    // Adds up all levels before allocating. A 4 x 2 image at 16 bits with 3 levels needs 16 + 4 +
    // 2 = 22 bytes; the max with 1 stops the shorter side from reaching 0. Extra bytes after the
    // last level are ignored.
    uint64_t needed = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        needed += storedLevelBytes(layout, std::max(1u, header.width >> i),
                                   std::max(1u, header.height >> i));
    }
    if (needed > size - offset) {
        return fail(error, "DDS file is shorter than its mip levels");
    }

    out.format = layout.format;
    out.srgb = layout.srgb;
    out.hasAlpha = layout.hasAlpha;
    out.width = header.width;
    out.height = header.height;
    out.levels.resize(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i) {
        ImageLevel& level = out.levels[i];
        level.width = std::max(1u, header.width >> i);
        level.height = std::max(1u, header.height >> i);
        // Source and decoded sizes differ for uncompressed data, so offset must advance by stored,
        // not by the size of level.data.
        const size_t stored = size_t(storedLevelBytes(layout, level.width, level.height));
        const uint8_t* src = data + offset;
        if (layout.format == ImageFormat::Rgba8) {
            const size_t pixels = size_t{level.width} * level.height;
            level.data.resize(pixels * 4);
            convertPixels(layout, src, pixels, level.data.data());
        } else {
            level.data.assign(src, src + stored);
        }
        offset += stored;
    }
    return true;
}

} // namespace

// Clears out first, so results of an earlier decode can't linger, and again on failure, so callers
// see an empty image. data must not point into out's own levels, since the first reset discards
// them before reading starts.
bool decodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (!decodeDdsInto(data, size, out, error)) {
        out = DecodedImage{};
        return false;
    }
    return true;
}
