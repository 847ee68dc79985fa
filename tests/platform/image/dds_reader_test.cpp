// The DDS reader on small fixtures: every accepted layout decodes to known
// pixels or keeps its blocks as stored, and malformed files fail cleanly.
#include "platform/image/image.h"
#include "tests/platform/image/dds_builder.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace dds_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes each fixture into a fresh temporary folder and reads it back through
// readImageFile, so the file path is exercised as well as the decoder.
class DdsFile : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so no fixture is
    // written to a path built from an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }

    // Each call reuses the one file name. Opening the stream truncates what was there, so a
    // shorter fixture keeps no tail of the longer one before it.
    bool read(const Bytes& file, DecodedImage& image, std::string* error = nullptr) {
        const std::filesystem::path path = folder_ / "fixture.dds";
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes the file. A named stream would still be open during the read below, perhaps with
        // bytes left in its buffer.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return readImageFile(path.string().c_str(), image, error);
    }

    // Must stay declared before folder_, which is initialised from it: members are built in the
    // order of declaration.
    ScratchFolder scratch_{"vantorel_dds"};
    const std::filesystem::path folder_ = scratch_.path();
};

// One uncompressed layout, tried on an image two pixels wide and one high. The two pixels differ,
// so a wrong pixel stride shows as well as a wrong channel order.
struct MaskedCase {
    const char* name;
    uint32_t pixelFlags;
    uint32_t bitCount;
    // In the order red, green, blue, alpha. A mask picks bits of the pixel read as a little-endian
    // number: the stored bytes 33 22 11 80 make 0x80112233, so the red mask 0xFF0000 yields 0x11.
    Masks masks;
    Bytes twoPixels;    // as stored
    Bytes expectedRgba; // 8 bytes
    // Follows the pixel flags and not the alpha mask. X8R8G8B8 carries the mask 0xFF000000 but
    // lacks the alpha-pixels flag, so its stored 0x80 is dropped and alpha reads 0xFF.
    bool hasAlpha;
};

// clang-format off
const MaskedCase maskedCases[] = {
    {"A8R8G8B8", rgbFlag | alphaPixelsFlag, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0x33, 0x22, 0x11, 0x80, 0x00, 0xFF, 0x7F, 0x01}, {0x11, 0x22, 0x33, 0x80, 0x7F, 0xFF, 0x00, 0x01}, true},
    {"X8R8G8B8", rgbFlag, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0x33, 0x22, 0x11, 0x80, 0x00, 0xFF, 0x7F, 0x01}, {0x11, 0x22, 0x33, 0xFF, 0x7F, 0xFF, 0x00, 0xFF}, false},
    {"A8B8G8R8", rgbFlag | alphaPixelsFlag, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {0x11, 0x22, 0x33, 0x80, 0xFE, 0x00, 0x01, 0x00}, {0x11, 0x22, 0x33, 0x80, 0xFE, 0x00, 0x01, 0x00}, true},
    {"R8G8B8", rgbFlag, 24, {0xFF0000, 0xFF00, 0xFF, 0}, {0x33, 0x22, 0x11, 0xC0, 0xB0, 0xA0}, {0x11, 0x22, 0x33, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF}, false},
    // r 31, g 32, b 1 | r 0, g 63, b 16
    {"R5G6B5", rgbFlag, 16, {0xF800, 0x7E0, 0x1F, 0}, {0x01, 0xFC, 0xF0, 0x07}, {0xFF, 0x82, 0x08, 0xFF, 0x00, 0xFF, 0x84, 0xFF}, false},
    // top bit set, r 16, g 1, b 31 | top bit clear, r 1, g 0, b 0
    {"X1R5G5B5", rgbFlag, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, {0x3F, 0xC0, 0x00, 0x04}, {0x84, 0x08, 0xFF, 0xFF, 0x08, 0x00, 0x00, 0xFF}, false},
    {"A1R5G5B5", rgbFlag | alphaPixelsFlag, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, {0x3F, 0xC0, 0x00, 0x04}, {0x84, 0x08, 0xFF, 0xFF, 0x08, 0x00, 0x00, 0x00}, true},
    {"A4R4G4B4", rgbFlag | alphaPixelsFlag, 16, {0xF00, 0xF0, 0xF, 0xF000}, {0x34, 0x12, 0x0F, 0xF0}, {0x22, 0x33, 0x44, 0x11, 0x00, 0x00, 0xFF, 0xFF}, true},
    {"A8", alphaFlag, 8, {0, 0, 0, 0xFF}, {0x80, 0x00}, {0, 0, 0, 0x80, 0, 0, 0, 0}, true},
    {"A8 by alpha-pixels flag", alphaPixelsFlag, 8, {0, 0, 0, 0xFF}, {0x80, 0xFF}, {0, 0, 0, 0x80, 0, 0, 0, 0xFF}, true},
    {"L8", luminanceFlag, 8, {0xFF, 0, 0, 0}, {0x5A, 0xFF}, {0x5A, 0x5A, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
    {"L8 with a byte-swapped mask", luminanceFlag, 8, {0xFF000000, 0xFF000000, 0xFF000000, 0}, {0x5A, 0x00}, {0x5A, 0x5A, 0x5A, 0xFF, 0x00, 0x00, 0x00, 0xFF}, false},
    {"A8L8", luminanceFlag | alphaPixelsFlag, 16, {0xFF, 0, 0, 0xFF00}, {0x5A, 0x80, 0x01, 0x00}, {0x5A, 0x5A, 0x5A, 0x80, 0x01, 0x01, 0x01, 0x00}, true},
};
// clang-format on

TEST_F(DdsFile, ChannelMaskLayoutsConvertExactly) {
    // The trace adds the layout's name to any failure message. A failed ASSERT leaves the whole
    // test, so the layouts after it are not tried.
    for (const MaskedCase& c : maskedCases) {
        SCOPED_TRACE(c.name);
        DdsFixture fixture;
        fixture.width = 2;
        fixture.height = 1;
        fixture.pixelFlags = c.pixelFlags;
        fixture.bitCount = c.bitCount;
        fixture.masks = c.masks;
        fixture.payload = c.twoPixels;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(read(buildDds(fixture), image, &error)) << error;
        EXPECT_EQ(image.format, ImageFormat::Rgba8);
        EXPECT_FALSE(image.srgb);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.height, 1u);
        ASSERT_EQ(image.levels.size(), 1u);
        // Comparing whole vectors checks the length too: 2 pixels of 4 bytes, with no row padding
        // left in.
        EXPECT_EQ(image.levels[0].data, c.expectedRgba);
    }
}

// Every 5- and 6-bit value widens by repeating its bits: 0 stays 0, the
// largest becomes 255, and the top bits survive unchanged.
TEST(DdsReader, WidensEveryFiveAndSixBitValueByBitReplication) {
    // One row of 64 pixels, pixel v holding the value v, covers all six-bit greens once and all
    // five-bit reds and blues twice.
    DdsFixture fixture;
    fixture.width = 64;
    fixture.height = 1;
    fixture.pixelFlags = rgbFlag;
    fixture.bitCount = 16;
    fixture.masks = {0xF800, 0x7E0, 0x1F, 0};
    for (uint32_t v = 0; v < 64; ++v) {
        // Green takes all six bits of v, red and blue the low five. For v = 33 that is (1 << 11) |
        // (33 << 5) | 1 = 0x0C21.
        const uint32_t pixel = ((v & 31) << 11) | (v << 5) | (v & 31);
        // Low byte first, as the file stores it: 0x0C21 goes in as 21 0C.
        fixture.payload.push_back(uint8_t(pixel));
        fixture.payload.push_back(uint8_t(pixel >> 8));
    }
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
    for (uint32_t v = 0; v < 64; ++v) {
        const uint8_t* px = &image.levels[0].data[v * 4];
        const uint32_t five = v & 31;
        // The top bits are repeated below the shifted value. Five bits: 16 gives 128 | 4 = 132,
        // and 31 gives 248 | 7 = 255.
        EXPECT_EQ(px[0], (five << 3) | (five >> 2)) << v;
        // Six bits leave only two to fill: 32 gives 128 | 2 = 130, and 63 gives 252 | 3 = 255.
        EXPECT_EQ(px[1], (v << 2) | (v >> 4)) << v;
        EXPECT_EQ(px[2], px[0]) << v;
    }
}

TEST(DdsReader, DirectFormatNumberAsFourCCReadsLikeItsMasks) {
    // DXT1 is only a starting point, as its code is replaced below. The payload is one 32-bit
    // pixel, four bytes, which is half a DXT1 block.
    DdsFixture fixture = blockFixture("DXT1", 1, 1, {0x33, 0x22, 0x11, 0x80});
    fixture.fourCC = 21; // A8R8G8B8
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
    EXPECT_EQ(image.levels[0].data, (Bytes{0x11, 0x22, 0x33, 0x80}));
}

// One block-compressed layout. The fixture's payload comes from counting(), so the expected level
// can be made again from its length alone.
struct BlockCase {
    const char* name;
    DdsFixture fixture;
    ImageFormat format;
    bool srgb;
    // Blocks across times blocks down times block size, with partial blocks counted whole: 5x3 in
    // 16-byte blocks is 2 x 1 x 16 = 32.
    size_t levelBytes;
};

// Test bytes 1, 8, 15 and so on, wrapping at 256. As 7 is odd, no value comes back within 256
// bytes, so a level cut from the wrong offset does not match. A shorter run is a prefix of a
// longer one.
Bytes counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = uint8_t(i * 7 + 1);
    }
    return b;
}

// Covers the same block formats reached by FourCC and by the number in the extended header. Only
// the extended header can mark a format as sRGB here, so the FourCC rows all expect false.
TEST(DdsReader, BlockFormatsStayCompressedAsStored) {
    // clang-format off
    const BlockCase cases[] = {
        {"DXT1", blockFixture("DXT1", 4, 4, counting(8)), ImageFormat::Bc1, false, 8},
        {"DXT3", blockFixture("DXT3", 4, 4, counting(16)), ImageFormat::Bc2, false, 16},
        {"DXT5 5x3 rounds up to whole blocks", blockFixture("DXT5", 5, 3, counting(32)), ImageFormat::Bc3, false, 32},
        {"BC1 UNORM", extendedFixture(71, 4, 4, counting(8)), ImageFormat::Bc1, false, 8},
        {"BC1 SRGB", extendedFixture(72, 4, 4, counting(8)), ImageFormat::Bc1, true, 8},
        {"BC2 SRGB", extendedFixture(75, 4, 4, counting(16)), ImageFormat::Bc2, true, 16},
        {"BC3 UNORM", extendedFixture(77, 8, 4, counting(32)), ImageFormat::Bc3, false, 32},
        {"BC3 SRGB", extendedFixture(78, 4, 4, counting(16)), ImageFormat::Bc3, true, 16},
        {"BC6H UF16", extendedFixture(95, 4, 4, counting(16)), ImageFormat::Bc6hUnsigned, false, 16},
        {"BC6H SF16", extendedFixture(96, 4, 4, counting(16)), ImageFormat::Bc6hSigned, false, 16},
        {"BC7 UNORM", extendedFixture(98, 4, 4, counting(16)), ImageFormat::Bc7, false, 16},
        {"BC7 SRGB", extendedFixture(99, 4, 4, counting(16)), ImageFormat::Bc7, true, 16},
        {"ATI1", blockFixture("ATI1", 4, 4, counting(8)), ImageFormat::Bc4, false, 8},
        {"BC4U 5x3", blockFixture("BC4U", 5, 3, counting(16)), ImageFormat::Bc4, false, 16},
        {"BC4S", blockFixture("BC4S", 4, 4, counting(8)), ImageFormat::Bc4Signed, false, 8},
        {"ATI2", blockFixture("ATI2", 4, 4, counting(16)), ImageFormat::Bc5, false, 16},
        {"BC5U", blockFixture("BC5U", 8, 4, counting(32)), ImageFormat::Bc5, false, 32},
        {"BC5S", blockFixture("BC5S", 4, 4, counting(16)), ImageFormat::Bc5Signed, false, 16},
        {"BC4 UNORM", extendedFixture(80, 4, 4, counting(8)), ImageFormat::Bc4, false, 8},
        {"BC4 SNORM", extendedFixture(81, 4, 4, counting(8)), ImageFormat::Bc4Signed, false, 8},
        {"BC5 UNORM", extendedFixture(83, 4, 4, counting(16)), ImageFormat::Bc5, false, 16},
        {"BC5 SNORM", extendedFixture(84, 4, 4, counting(16)), ImageFormat::Bc5Signed, false, 16},
    };
    // clang-format on
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = buildDds(c.fixture);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeDds(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.srgb, c.srgb);
        ASSERT_EQ(image.levels.size(), 1u);
        // Equal to the payload byte for byte: the reader must neither decode the blocks nor trim
        // them to the image size.
        EXPECT_EQ(image.levels[0].data, counting(c.levelBytes));
    }
}

TEST(DdsReader, ExtendedRgba8KeepsBytesAndSrgbFlag) {
    // The bytes are already in RGBA order, so they must come through without a swap. Both format
    // numbers give Rgba8, and only 29 sets the sRGB flag.
    const Bytes pixels = {1, 2, 3, 4, 250, 251, 252, 253};
    for (uint32_t format : {28u, 29u}) {
        const Bytes file = buildDds(extendedFixture(format, 2, 1, pixels));
        DecodedImage image;
        ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
        EXPECT_EQ(image.format, ImageFormat::Rgba8);
        EXPECT_EQ(image.srgb, format == 29);
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(image.levels[0].data, pixels);
    }
}

// Some writers leave the dimension and array size of the extended header at 0.
TEST(DdsReader, ExtendedHeaderWithZeroDimensionAndArraySizeIsOneTexture) {
    // An array size of 0 has to be read as 1 here, while refusedCases has an array of 2 that must
    // be refused.
    DdsFixture fixture = extendedFixture(71, 4, 4, counting(8));
    fixture.dx10.dimension = 0;
    fixture.dx10.arraySize = 0;
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    EXPECT_TRUE(decodeDds(file.data(), file.size(), image));
}

TEST(DdsReader, MipChainLevelsHalveDownToOnePixel) {
    // A full chain for 4x2 has three levels. The height reaches 1 first and stays there while the
    // width goes on halving.
    DdsFixture fixture;
    fixture.width = 4;
    fixture.height = 2;
    fixture.flags |= flagMipMapCount;
    fixture.caps |= capsComplexMipMap;
    fixture.mipMapCount = 3;
    fixture.pixelFlags = luminanceFlag;
    fixture.bitCount = 8;
    fixture.masks.r = 0xFF;
    // Levels follow one another from the largest down with no padding. At one byte a pixel they
    // take 8 + 2 + 1 = 11 bytes.
    fixture.payload = {10, 11, 12, 13, 14, 15, 16, 17, /*2x1*/ 20, 21, /*1x1*/ 30};
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
    ASSERT_EQ(image.levels.size(), 3u);
    const uint32_t sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.levels[i].width, sizes[i][0]);
        EXPECT_EQ(image.levels[i].height, sizes[i][1]);
    }
    // Each luminance byte is copied to red, green and blue, and alpha is filled with 255, so level
    // 1 grows from 2 bytes to 8.
    EXPECT_EQ(image.levels[1].data, (Bytes{20, 20, 20, 255, 21, 21, 21, 255}));
    EXPECT_EQ(image.levels[2].data, (Bytes{30, 30, 30, 255}));
}

TEST(DdsReader, CompressedMipChainUsesWholeBlocksForSmallLevels) {
    // 8x8 is four blocks of 8 bytes and 4x4 is one. The 2x2 and 1x1 levels still take a whole
    // block each, which makes 56 bytes.
    DdsFixture fixture = blockFixture("DXT1", 8, 8, counting(32 + 8 + 8 + 8));
    fixture.flags |= flagMipMapCount;
    fixture.mipMapCount = 4;
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
    ASSERT_EQ(image.levels.size(), 4u);
    const Bytes all = counting(56);
    EXPECT_EQ(image.levels[0].data, Bytes(all.begin(), all.begin() + 32));
    // The 1x1 level starts after 32 + 8 + 8 = 48 bytes and keeps its full 8-byte block, though its
    // width is reported as 1.
    EXPECT_EQ(image.levels[3].data, Bytes(all.begin() + 48, all.end()));
    EXPECT_EQ(image.levels[3].width, 1u);
}

// A mip count without the flag or the capability that announces it is not read,
// and bytes after the last level are ignored.
TEST(DdsReader, UnannouncedMipCountAndTrailingBytesAreIgnored) {
    // Three levels of 4x4 would need only 24 of these 108 bytes. A reader that wrongly used the
    // count would therefore succeed with three levels, and the check on the level count catches
    // that.
    DdsFixture fixture = blockFixture("DXT1", 4, 4, counting(8 + 100));
    fixture.mipMapCount = 3;
    const Bytes file = buildDds(fixture);
    DecodedImage image;
    ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
    EXPECT_EQ(image.levels.size(), 1u);
}

// A complete file image that decodeDds must reject, with the name shown when it does not.
struct RefusedCase {
    const char* name;
    Bytes file;
};

// A valid 32-bit image that the refused cases spoil, mostly in one respect, so that the refusal
// has a single cause. The payload is sized here: changing width or height afterwards leaves it as
// it was.
DdsFixture rgbaFixture(uint32_t width = 2, uint32_t height = 2) {
    DdsFixture s;
    s.width = width;
    s.height = height;
    s.pixelFlags = rgbFlag | alphaPixelsFlag;
    s.bitCount = 32;
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    s.payload = counting(size_t{width} * height * 4);
    return s;
}

// Works on its own copy of the fixture and applies the edit before the file is built, so the
// change lands in the header or payload bytes.
template <typename Edit> Bytes edited(DdsFixture fixture, Edit edit) {
    edit(fixture);
    return buildDds(fixture);
}

// The index is not checked, so it must lie inside the file.
Bytes withByte(Bytes file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

std::vector<RefusedCase> refusedCases() {
    // Where sizes are edited the payload stays at 16 bytes. "huge but short" uses 16384, one below
    // the refused 16385, so what fails it is the 1 GiB of pixels it announces and does not have.
    std::vector<RefusedCase> cases = {
        {"empty", {}},
        {"magic only", {'D', 'D', 'S', ' '}},
        {"wrong magic", withByte(buildDds(rgbaFixture()), 0, 'X')},
        {"header size", edited(rgbaFixture(), [](DdsFixture& s) { s.headerSize = 100; })},
        {"pixel format size", edited(rgbaFixture(), [](DdsFixture& s) { s.pixelFormatSize = 0; })},
        {"zero width", edited(rgbaFixture(), [](DdsFixture& s) { s.width = 0; })},
        {"zero height", edited(rgbaFixture(), [](DdsFixture& s) { s.height = 0; })},
        {"width above the limit", edited(rgbaFixture(), [](DdsFixture& s) { s.width = 16385; })},
        {"absurd height", edited(rgbaFixture(), [](DdsFixture& s) { s.height = 0x01000001; })},
        {"huge but short",
         edited(rgbaFixture(), [](DdsFixture& s) { s.width = s.height = 16384; })},
        {"cube map", edited(rgbaFixture(), [](DdsFixture& s) { s.caps2 = caps2CubeMap; })},
        {"volume", edited(rgbaFixture(), [](DdsFixture& s) { s.caps2 = caps2Volume; })},
        {"depth", edited(rgbaFixture(), [](DdsFixture& s) { s.flags |= flagDepth, s.depth = 2; })},
        {"no layout flag", edited(rgbaFixture(), [](DdsFixture& s) { s.pixelFlags = 0x8; })},
        {"12-bit pixels", edited(rgbaFixture(), [](DdsFixture& s) { s.bitCount = 12; })},
        {"RGB without masks", edited(rgbaFixture(), [](DdsFixture& s) { s.masks = {}; })},
        {"RGB missing blue", edited(rgbaFixture(), [](DdsFixture& s) { s.masks.b = 0; })},
        {"channel wider than 8 bits",
         edited(rgbaFixture(), [](DdsFixture& s) { s.masks.r = 0x3FF00000; })},
        {"mask with a gap", edited(rgbaFixture(), [](DdsFixture& s) { s.masks.r = 0x0F0F0000; })},
        {"mask outside the pixel",
         edited(rgbaFixture(),
                [](DdsFixture& s) {
                    // The blue mask 0x1F0000 covers bits 16 to 20, just beyond a 16-bit pixel. It
                    // is contiguous and overlaps nothing, so its position is its only fault.
                    s.bitCount = 16, s.masks = {0xF800, 0x7E0, 0x1F0000, 0};
                })},
        {"overlapping masks", edited(rgbaFixture(), [](DdsFixture& s) { s.masks.g = 0xFF0000; })},
        {"alpha overlapping red",
         edited(rgbaFixture(), [](DdsFixture& s) { s.masks.a = 0xFF0000; })},
        {"24-bit luminance",
         edited(rgbaFixture(),
                [](DdsFixture& s) {
                    // The 8-bit luminance layout accepts a red mask of 0xFF000000; with 24 bits to
                    // the pixel it must be refused.
                    s.pixelFlags = luminanceFlag, s.bitCount = 24, s.masks = {0xFF000000, 0, 0, 0};
                })},
        {"alpha-only without a mask",
         edited(rgbaFixture(),
                [](DdsFixture& s) { s.pixelFlags = alphaFlag, s.bitCount = 8, s.masks = {}; })},
        {"one byte short", edited(rgbaFixture(), [](DdsFixture& s) { s.payload.pop_back(); })},
        {"mip count longer than a full chain", edited(rgbaFixture(),
                                                      [](DdsFixture& s) {
                                                          // A 2x2 image has two levels at most. The 64 bytes
                                                          // are more than such a chain needs, so the refusal
                                                          // comes from the count and not from missing data.
                                                          s.flags |= flagMipMapCount,
                                                              s.mipMapCount = 3,
                                                              s.payload = counting(64);
                                                      })},
        {"mip chain short by one byte", edited(rgbaFixture(),
                                               [](DdsFixture& s) {
                                                   // Two levels need 16 + 4 = 20 bytes and 19 are
                                                   // given: the first level is whole and the second
                                                   // lacks its last byte.
                                                   s.flags |= flagMipMapCount,
                                                       s.mipMapCount = 2,
                                                       s.payload = counting(16 + 3);
                                               })},
        {"unsupported FourCC DXT2", buildDds(blockFixture("DXT2", 4, 4, counting(16)))},
        {"ATI2 one block short", buildDds(blockFixture("ATI2", 8, 4, counting(16)))},
        {"FourCC zero",
         edited(blockFixture("DXT1", 4, 4, counting(16)), [](DdsFixture& s) { s.fourCC = 0; })},
        {"unsupported DXGI format", buildDds(extendedFixture(93, 4, 4, counting(64)))},
        {"BC4 typeless", buildDds(extendedFixture(79, 4, 4, counting(8)))},
        {"BC5 typeless", buildDds(extendedFixture(82, 4, 4, counting(16)))},
        {"3D extended dimension", edited(extendedFixture(71, 4, 4, counting(8)),
                                         [](DdsFixture& s) { s.dx10.dimension = 4; })},
        {"extended cube",
         edited(extendedFixture(71, 4, 4, counting(8)), [](DdsFixture& s) { s.dx10.misc = 0x4; })},
        {"texture array", edited(extendedFixture(71, 4, 4, counting(16)),
                                 [](DdsFixture& s) { s.dx10.arraySize = 2; })},
    };
    // The magic and the main header take 128 bytes and the extended header another 20, so this
    // file ends halfway through the latter.
    Bytes shortExtended = buildDds(extendedFixture(71, 4, 4, {}));
    shortExtended.resize(128 + 10);
    cases.push_back({"extended header cut short", shortExtended});
    return cases;
}

TEST(DdsReader, RefusesMalformedAndUnsupportedFilesCleanly) {
    // The loop keeps the returned vector alive until it ends, so the references into it stay
    // valid.
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        image.width = 99; // must be cleared
        std::string error;
        // EXPECT and not ASSERT, so one wrongly accepted file does not hide the cases after it.
        EXPECT_FALSE(decodeDds(c.file.data(), c.file.size(), image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.levels.empty());
        EXPECT_EQ(image.width, 0u);
    }
}

// Every prefix of a valid file is a truncated file and must fail.
TEST(DdsReader, EveryTruncationOfAValidFileFails) {
    // DXT5 at 8x4 is two blocks of 16 bytes, and the 4x2, 2x1 and 1x1 levels take one block each.
    DdsFixture mipped = blockFixture("DXT5", 8, 4, counting(32 + 16 + 16 + 16));
    mipped.flags |= flagMipMapCount;
    mipped.mipMapCount = 4;
    // One file for each way of describing pixels: FourCC blocks with a mip chain, the extended
    // header, and channel masks. The payloads are exactly as long as needed. Since the reader
    // ignores trailing bytes, a spare byte would let a shortened file pass.
    const Bytes files[] = {buildDds(mipped), buildDds(extendedFixture(28, 3, 2, counting(24))),
                           buildDds(rgbaFixture(3, 3))};
    for (const Bytes& file : files) {
        DecodedImage image;
        // The whole file has to decode first; otherwise the prefixes below could fail for a reason
        // other than their length.
        ASSERT_TRUE(decodeDds(file.data(), file.size(), image));
        // Runs from the empty file to one byte short, so cuts fall inside the magic, the headers
        // and the levels alike.
        for (size_t length = 0; length < file.size(); ++length) {
            EXPECT_FALSE(decodeDds(file.data(), length, image)) << length;
        }
    }
}

TEST(DdsReader, NullDataFails) {
    // No error string is passed, so the reader also has to fail without a place to put its
    // message.
    DecodedImage image;
    EXPECT_FALSE(decodeDds(nullptr, 0, image));
}

} // namespace
