#pragma once
// Image files decoded on the CPU into a record the graphics layer uploads as it
// stands: DDS through our own reader, PNG, JPEG, BMP and TGA through stb_image.
//
// Uncompressed pixels always arrive as RGBA8 (R, G, B, A bytes in memory order,
// rows top to bottom, no padding), already holding what sampling must return:
// alpha 255 where the file has none, (L, L, L, A) for luminance, (0, 0, 0, A)
// for alpha-only files. Block-compressed files stay compressed, level by level,
// exactly as stored. Nothing here touches OpenGL; every function is pure and
// bounded on any input (no read past the bytes given, no unbounded allocation).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest width or height any reader accepts.
inline constexpr uint32_t maxImageDimension = 16384;
// The most pixels a PNG/JPEG/BMP/TGA may decode to (its decoded size is not
// bounded by its file size, unlike a DDS file's).
inline constexpr uint64_t maxDecodedPixels = 64ull * 1024 * 1024;

enum class ImageFormat : uint8_t {
    Rgba8,        // 4 bytes a pixel
    Rgba8Signed,  // 4 two's complement bytes a pixel, -127..127 for -1..1 (-128 reads -1)
    Bc1,          // 8-byte 4x4 blocks; a block may mark texels transparent (alpha 0)
    Bc2,          // 16-byte blocks: explicit 4-bit alpha, then a BC1 colour block
    Bc3,          // 16-byte blocks: interpolated alpha, then a BC1 colour block
    Bc4,          // 8-byte blocks of one channel (red); samples (r, 0, 0, 1)
    Bc4Signed,    // the same with signed values, -1..1
    Bc5,          // 16-byte blocks: a BC4 block of red, then one of green; (r, g, 0, 1)
    Bc5Signed,    // the same with signed values, -1..1
    Bc6hUnsigned, // 16-byte blocks, unsigned half floats (needs BPTC on the GPU)
    Bc6hSigned,   // 16-byte blocks, signed half floats (needs BPTC on the GPU)
    Bc7,          // 16-byte blocks (needs BPTC on the GPU)
};

// One mip level: its size in pixels and its bytes (RGBA8 pixels or blocks).
struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;
};

struct DecodedImage {
    ImageFormat format = ImageFormat::Rgba8;
    bool srgb = false;     // colour channels are sRGB-encoded (alpha is always linear)
    bool hasAlpha = false; // the file carries an alpha channel; false means alpha reads 1
    uint32_t width = 0;    // of level 0, in pixels
    uint32_t height = 0;
    // Level 0 first, each half the size of the one before (at least 1). Holds the
    // levels the file stored, which may be fewer than a full chain; see
    // completeMipChain.
    std::vector<ImageLevel> levels;
};

// True for the block-compressed formats.
bool isBlockCompressed(ImageFormat format);
// True for the formats decodeBlocksToRgba8 decodes (BC1 to BC5).
bool canDecodeBlocks(ImageFormat format);
// What decodeBlocksToRgba8 makes of a format: Rgba8Signed for the signed forms
// of BC4 and BC5, Rgba8 otherwise.
ImageFormat decodedFormat(ImageFormat format);
// Bytes per 4x4 block (0 for Rgba8).
uint32_t blockBytes(ImageFormat format);
// Bytes of one level of the given size in the given format.
uint64_t levelByteSize(ImageFormat format, uint32_t width, uint32_t height);
// Levels of a full chain down to 1 x 1 (1 + floor(log2(max(width, height)))).
uint32_t fullMipLevelCount(uint32_t width, uint32_t height);

// Reads a whole file and decodes it: DDS when it starts with "DDS ", otherwise
// PNG, JPEG, BMP or TGA. On failure returns false, leaves out empty and, when
// error is given, says why in one line.
bool readImageFile(const char* path, DecodedImage& out, std::string* error = nullptr);

// Decodes DDS file bytes (the "DDS " magic included). 2D textures only: cube
// maps, volumes and arrays are refused, as are formats not listed in
// platform/image/README.md.
bool decodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string* error = nullptr);

// Decodes PNG, JPEG, BMP or TGA file bytes to one RGBA8 level. Refused from the
// header, before any pixel is decoded: sizes above maxImageDimension across or
// maxPixels in all, and files shorter than the least their pixels could be
// stored in.
bool decodeStbImage(const uint8_t* data, size_t size, DecodedImage& out,
                    std::string* error = nullptr, uint64_t maxPixels = maxDecodedPixels);

// Decodes one level of BC1 to BC5 blocks to width * height * 4 bytes in rgba
// (resized to fit), in decodedFormat(format): BC4 gives (r, 0, 0, 255), BC5
// (r, g, 0, 255), their signed forms (r, g, 0, 127) as signed bytes. False for
// other formats or when blocks holds fewer bytes than levelByteSize says.
bool decodeBlocksToRgba8(ImageFormat format, uint32_t width, uint32_t height, const uint8_t* blocks,
                         size_t size, std::vector<uint8_t>& rgba);

// Fills in the missing levels down to 1 x 1 with a 2 x 2 box filter. RGBA8
// images are filtered from their last stored level; BC1 to BC5 images are first
// decoded (the format becomes decodedFormat of theirs). BC6H and BC7 cannot be
// filtered here: the result is false and the image is left as it was, so the
// caller limits sampling to the stored levels. True when the image has a full
// chain.
bool completeMipChain(DecodedImage& image);
