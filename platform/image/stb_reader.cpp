// PNG, JPEG, BMP and TGA through stb_image, always to RGBA8. The file's kind is
// checked first so that none of stb_image's other decoders ever runs, and the
// size is checked from the header before any pixel is decoded.
#include "platform/image/image.h"

#include <climits>
#include <cstring>

#include <stb_image.h>

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// TGA has no magic: its second byte is a colour map flag (0 or 1) and its third
// an image type stb_image reads. No other format stb_image knows passes this.
bool looksLikeTga(const uint8_t* data, size_t size) {
    if (size < 18 || data[1] > 1) {
        return false;
    }
    switch (data[2]) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

bool isAcceptedKind(const uint8_t* data, size_t size) {
    return startsWith(data, size, "\x89PNG\r\n\x1a\n", 8) ||
           startsWith(data, size, "\xFF\xD8", 2) || startsWith(data, size, "BM", 2) ||
           looksLikeTga(data, size);
}

// stb_image 2.27 writes past its Huffman tables when a JPEG table declares more
// than 256 codes. It reads a table wherever the bytes FF C4 start a marker, so
// every such place in the file is checked the way it would read it (bytes past
// the end read as 0, several tables per segment while its length lasts). Real
// files hold a few tables; a file that makes the check walk more than
// maxHuffmanTables is refused too, which bounds the work of the check.
constexpr uint32_t maxHuffmanTables = 1u << 20;

bool hasOversizedHuffmanTable(const uint8_t* data, size_t size) {
    auto byteAt = [&](size_t at) -> uint32_t { return at < size ? data[at] : 0; };
    uint32_t tablesWalked = 0;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (data[i] != 0xFF || data[i + 1] != 0xC4) {
            continue;
        }
        size_t at = i + 2;
        int64_t remaining = int64_t((byteAt(at) << 8) | byteAt(at + 1)) - 2;
        at += 2;
        while (remaining > 0 && at < size) {
            const uint32_t q = byteAt(at);
            if ((q >> 4) > 1 || (q & 15) > 3) {
                break; // stb_image refuses this table itself
            }
            if (++tablesWalked > maxHuffmanTables) {
                return true;
            }
            uint32_t codes = 0;
            for (size_t k = 0; k < 16; ++k) {
                codes += byteAt(at + 1 + k);
            }
            if (codes > 256) {
                return true;
            }
            at += 17 + codes;
            remaining -= 17 + int64_t(codes);
        }
    }
    return false;
}

// stb_image grows its buffer to the length an IDAT chunk declares before
// reading it, up to 2 GiB for a chunk the file does not hold. Every chunk up to
// IEND, its length, type and CRC included, must lie inside the file; the decoder
// fails on a file that breaks this anyway, so only damaged files are refused.
bool hasPngChunkPastTheEnd(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint64_t length = uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 |
                                uint64_t{data[at + 2]} << 8 | data[at + 3];
        if (length + 12 > size - at) {
            return true;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return false;
        }
        at += 12 + size_t(length);
    }
    return false;
}

uint32_t readU16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t readU32(const uint8_t* p) {
    return readU16(p) | readU16(p + 2) << 16;
}

// The fewest bytes a TGA file of this size can hold: its header, identifier and
// palette, then every pixel stored whole, or, run-length encoded, one packet
// (a count byte and one pixel) per 128 pixels at best. The decoder reads zeros
// past the end of a short file, so without this a header alone would decode.
uint64_t leastTgaBytes(const uint8_t* data, uint64_t pixels) {
    const uint64_t paletteBytes = data[1] ? uint64_t{readU16(data + 5)} * ((data[7] + 7u) / 8) : 0;
    const uint64_t pixelBytes = (data[16] + 7u) / 8;
    const bool runLength = data[2] >= 8;
    const uint64_t pixelData =
        runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return 18 + uint64_t{data[0]} + paletteBytes + pixelData;
}

// BMP pixels are stored uncompressed (the decoder refuses the run-length
// forms): every row padded to 4 bytes, the last row at least up to its pixels.
uint64_t leastBmpBytes(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
    if (size < 30) {
        return UINT64_MAX;
    }
    const uint32_t headerBytes = readU32(data + 14);
    const uint64_t bitsPerPixel = headerBytes == 12 ? readU16(data + 24) : readU16(data + 28);
    const uint64_t rowBits = uint64_t{width} * bitsPerPixel;
    const uint64_t paddedRow = (rowBits + 31) / 32 * 4;
    return 14 + uint64_t{headerBytes} + (height - 1) * paddedRow + (rowBits + 7) / 8;
}

// Every 8 x 8 block of a JPEG's full-resolution component costs at least one
// Huffman-coded bit; the decoder fills a short scan with zeros instead of
// failing.
uint64_t leastJpegBytes(uint32_t width, uint32_t height) {
    const uint64_t blocks = (uint64_t{width} + 7) / 8 * ((uint64_t{height} + 7) / 8);
    return (blocks + 7) / 8;
}

// The fewest bytes a file of this kind and size can be. PNG needs no such
// check: its decoder fails on image data that ends early.
uint64_t leastFileBytes(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
    if (startsWith(data, size, "\xFF\xD8", 2)) {
        return leastJpegBytes(width, height);
    }
    if (startsWith(data, size, "BM", 2)) {
        return leastBmpBytes(data, size, width, height);
    }
    if (looksLikeTga(data, size)) {
        return leastTgaBytes(data, uint64_t{width} * height);
    }
    return 0;
}

} // namespace

bool decodeStbImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error,
                    uint64_t maxPixels) {
    out = DecodedImage{};
    if (data == nullptr || size == 0 || size > size_t{INT_MAX}) {
        return fail(error, "image file is empty or too large");
    }
    if (!isAcceptedKind(data, size)) {
        return fail(error, "not a PNG, JPEG, BMP, TGA or DDS file");
    }
    if (startsWith(data, size, "\xFF\xD8", 2) && hasOversizedHuffmanTable(data, size)) {
        return fail(error, "corrupt JPEG: Huffman tables too large");
    }
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8) && hasPngChunkPastTheEnd(data, size)) {
        return fail(error, "corrupt PNG: a chunk runs past the end of the file");
    }
    const int length = int(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        return fail(error, std::string("unreadable image header: ") + stbi_failure_reason());
    }
    if (width <= 0 || height <= 0 || uint32_t(width) > maxImageDimension ||
        uint32_t(height) > maxImageDimension || uint64_t(width) * uint64_t(height) > maxPixels) {
        return fail(error, "image is too large");
    }
    if (leastFileBytes(data, size, uint32_t(width), uint32_t(height)) > size) {
        return fail(error, "image file is shorter than its pixels");
    }
    int decodedWidth = 0, decodedHeight = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(data, length, &decodedWidth, &decodedHeight, &channels, 4);
    if (pixels == nullptr) {
        return fail(error, std::string("image decoding failed: ") + stbi_failure_reason());
    }
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(pixels);
        return fail(error, "image size changed between header and decoding");
    }
    ImageLevel level;
    level.width = uint32_t(width);
    level.height = uint32_t(height);
    level.data.assign(pixels, pixels + size_t(level.width) * level.height * 4);
    stbi_image_free(pixels);
    out.format = ImageFormat::Rgba8;
    out.hasAlpha = channels == 2 || channels == 4;
    out.width = level.width;
    out.height = level.height;
    out.levels.push_back(std::move(level));
    return true;
}
