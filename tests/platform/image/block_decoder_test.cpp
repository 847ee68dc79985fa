// The CPU block decoder on hand-made blocks whose texels are known exactly.
#include "platform/image/image.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<uint8_t, 4>;

// The bytes run low first, so this is 0xF800 and blue565 is 0x001F. Red is therefore the larger
// number, and the order in which the two are passed to colourBlock picks the BC1 mode.
constexpr uint8_t red565[2] = {0x00, 0xF8};  // 565 red, little-endian
constexpr uint8_t blue565[2] = {0x1F, 0x00}; // 565 blue

// A colour block whose every row holds indices 0, 1, 2, 3.
Bytes colourBlock(const uint8_t (&c0)[2], const uint8_t (&c1)[2]) {
    // Each byte is one row of four 2-bit indices, lowest bits leftmost: 0xE4 is 11 10 01 00 in
    // binary, which reads as 0, 1, 2, 3 from left to right.
    return {c0[0], c0[1], c1[0], c1[1], 0xE4, 0xE4, 0xE4, 0xE4};
}

// Rows are tightly packed, so `width` must be the image's width, not the block's: in a 5 wide
// image texel (4, 1) starts at byte (1 * 5 + 4) * 4 = 36. Nothing checks the range, so callers
// assert the decode first.
Rgba texel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const size_t at = (size_t{y} * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Fits only a 4 x 4 result from colourBlock, whose four rows are alike; row[x] is then the palette
// entry of index x.
void expectRowsOf(const std::vector<uint8_t>& rgba, const Rgba (&row)[4]) {
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(texel(rgba, 4, x, y), row[x]) << x << "," << y;
        }
    }
}

// Red as the first end point is numerically above blue, which selects four colours. Index 2 is two
// thirds of the first, 2 * 255 / 3 = 170 red with 85 blue, and index 3 is the reverse.
TEST(BlockDecoder, Bc1FourColourBlockInterpolatesThirds) {
    const Bytes block = colourBlock(red565, blue565);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodeBlocksToRgba8(ImageFormat::Bc1, 4, 4, block.data(), block.size(), rgba));
    expectRowsOf(rgba, {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}});
}

TEST(BlockDecoder, Bc1ThreeColourBlockHasMidpointAndTransparentBlack) {
    const Bytes block = colourBlock(blue565, red565); // first colour not above the second
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodeBlocksToRgba8(ImageFormat::Bc1, 4, 4, block.data(), block.size(), rgba));
    // Index 2 is the midpoint, 127.5 rounded up to 128. Index 3 has alpha 0 as well as black, so
    // all four channels matter in the comparison.
    expectRowsOf(rgba, {{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}});
}

TEST(BlockDecoder, Bc2UsesExplicitAlphaAndAlwaysFourColours) {
    // Sixteen 4-bit alphas, low nibble first: 0x10 gives texel 0 the value 0 and texel 1 the value
    // 1, so texel i holds i.
    Bytes block = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    const Bytes colour = colourBlock(blue565, red565);
    // The end points are in the order that gives BC1 its three-colour mode; thirds in the result
    // show that BC2 ignores that order.
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodeBlocksToRgba8(ImageFormat::Bc2, 4, 4, block.data(), block.size(), rgba));
    // Alpha is left out here and starts as 0; the loop fills it in for each texel.
    const Rgba colours[4] = {{0, 0, 255}, {255, 0, 0}, {85, 0, 170}, {170, 0, 85}};
    for (uint32_t i = 0; i < 16; ++i) {
        Rgba expected = colours[i % 4];
        // Widening 4 bits to 8 multiplies by 17, so 1 becomes 17 and 15 becomes exactly 255.
        expected[3] = uint8_t(i * 17);
        EXPECT_EQ(texel(rgba, 4, i % 4, i / 4), expected) << i;
    }
}

// Builds an 8-byte channel block: two end points, then sixteen 3-bit indices. Texel i has index i
// % 8, so each palette entry is used twice.
Bytes alphaBlock(uint8_t a0, uint8_t a1) {
    uint64_t bits = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // Texel i takes bits 3i to 3i + 2, so an index may straddle two bytes: texel 2 has bits 6
        // to 8. Packing into one 64-bit value first avoids handling that split.
        bits |= uint64_t{i % 8} << (3 * i);
    }
    Bytes block = {a0, a1};
    // 16 * 3 = 48 bits fill six bytes, stored lowest first.
    for (int i = 0; i < 6; ++i) {
        block.push_back(uint8_t(bits >> (8 * i)));
    }
    return block;
}

TEST(BlockDecoder, Bc3InterpolatesAlphaInBothModes) {
    struct Case {
        uint8_t a0, a1;
        uint8_t expected[8];
    };
    // The order of the end points picks the mode. With 255 first, index 2 is 6 * 255 / 7 = 218.6,
    // rounded to 219; with 0 first, index 2 is 255 / 5 = 51.
    const Case cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}}, // six interpolated values
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},  // four, then 0 and 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.a0));
        Bytes block = alphaBlock(c.a0, c.a1);
        const Bytes colour = colourBlock(blue565, red565);
        block.insert(block.end(), colour.begin(), colour.end());
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(decodeBlocksToRgba8(ImageFormat::Bc3, 4, 4, block.data(), block.size(), rgba));
        for (uint32_t i = 0; i < 16; ++i) {
            // Alpha is compared by palette index, over both halves of the block.
            EXPECT_EQ(rgba[i * 4 + 3], c.expected[i % 8]) << i;
        }
        // Index 3 of a colour block with the first colour below the second is
        // still an opaque interpolated colour in BC3.
        EXPECT_EQ(texel(rgba, 4, 3, 0)[0], 170);
        EXPECT_EQ(texel(rgba, 4, 3, 0)[2], 85);
    }
}

// BC4 and BC5 channel blocks: the unsigned palette is BC3's alpha palette;
// signed end points read -128 as -127, interpolate in sevenths or fifths
// rounded to nearest, and the four-value mode adds -127 and 127. Blue is 0,
// alpha 1 (255 unsigned, 127 signed).
TEST(BlockDecoder, Bc4AndBc5DecodeRedAndGreenChannels) {
    // Gives the two's complement byte of a signed value, so -4 becomes 252; signed end points and
    // expectations can then share the uint8_t arrays with the unsigned ones.
    auto s = [](int v) { return uint8_t(int8_t(v)); };
    struct Case {
        const char* name;
        ImageFormat format;
        Bytes red, green; // channel blocks (green empty for BC4)
        uint8_t expectedRed[8], expectedGreen[8], alpha;
    };
    // clang-format off
    const Case cases[] = {
        {"BC4 six values", ImageFormat::Bc4, alphaBlock(255, 0), {}, {255, 0, 219, 182, 146, 109, 73, 36}, {0, 0, 0, 0, 0, 0, 0, 0}, 255},
        {"BC5 both modes", ImageFormat::Bc5, alphaBlock(255, 0), alphaBlock(0, 255), {255, 0, 219, 182, 146, 109, 73, 36}, {0, 255, 51, 102, 153, 204, 0, 255}, 255},
        {"BC4 signed six values", ImageFormat::Bc4Signed, alphaBlock(s(127), s(-128)), {}, {s(127), s(-127), s(91), s(54), s(18), s(-18), s(-54), s(-91)}, {}, 127},
        {"BC5 signed, four values and the extremes", ImageFormat::Bc5Signed, alphaBlock(s(-100), s(100)), alphaBlock(s(10), s(-4)), {s(-100), s(100), s(-60), s(-20), s(20), s(60), s(-127), s(127)}, {s(10), s(-4), s(8), s(6), s(4), s(2), s(0), s(-2)}, 127},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BC5 stores the red block before the green one. For BC4 green is empty and the insert
        // adds nothing, leaving 8 bytes.
        Bytes block = c.red;
        block.insert(block.end(), c.green.begin(), c.green.end());
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(decodeBlocksToRgba8(c.format, 4, 4, block.data(), block.size(), rgba));
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(texel(rgba, 4, i % 4, i / 4),
                      (Rgba{c.expectedRed[i % 8], c.expectedGreen[i % 8], 0, c.alpha}))
                << i;
        }
    }
    // Signed blocks decode to a signed format, since the same byte means another value there: 129
    // is -127.
    EXPECT_EQ(decodedFormat(ImageFormat::Bc5Signed), ImageFormat::Rgba8Signed);
    EXPECT_EQ(decodedFormat(ImageFormat::Bc4), ImageFormat::Rgba8);
}

// A 5 x 2 image spans two blocks across; texels outside the image are dropped.
TEST(BlockDecoder, PartialBlocksAtTheEdgesAreClipped) {
    Bytes blocks = colourBlock(red565, blue565);
    // Equal end points select BC1's three-colour mode, but index 0 is the first end point in
    // either mode.
    const Bytes second = {blue565[0], blue565[1], blue565[0], blue565[1], 0, 0, 0, 0}; // all blue
    blocks.insert(blocks.end(), second.begin(), second.end());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodeBlocksToRgba8(ImageFormat::Bc1, 5, 2, blocks.data(), blocks.size(), rgba));
    // The result has the image's size, 40 bytes, not that of the two whole blocks, 8 * 4 * 4 =
    // 128.
    ASSERT_EQ(rgba.size(), 5u * 2 * 4);
    // Column 3 is the last of the first block and has index 3; column 4 comes from the second
    // block.
    EXPECT_EQ(texel(rgba, 5, 3, 1), (Rgba{85, 0, 170, 255}));
    EXPECT_EQ(texel(rgba, 5, 4, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texel(rgba, 5, 4, 1), (Rgba{0, 0, 255, 255}));
}

TEST(BlockDecoder, RefusesShortInputAndOtherFormats) {
    const Bytes blocks(16, 0);
    std::vector<uint8_t> rgba;
    // An 8 x 4 BC1 image needs two 8-byte blocks and a 4 x 4 BC3 image one of 16, so 15 is one
    // byte short in both calls.
    EXPECT_FALSE(decodeBlocksToRgba8(ImageFormat::Bc1, 8, 4, blocks.data(), 15, rgba));
    EXPECT_FALSE(decodeBlocksToRgba8(ImageFormat::Bc3, 4, 4, blocks.data(), 15, rgba));
    // A zero width is refused although the input is long enough.
    EXPECT_FALSE(decodeBlocksToRgba8(ImageFormat::Bc1, 0, 4, blocks.data(), 16, rgba));
    // One BC6H or BC7 block is 16 bytes, so for those two it is the format that is refused, not
    // the length.
    for (ImageFormat f : {ImageFormat::Rgba8, ImageFormat::Bc6hUnsigned, ImageFormat::Bc7}) {
        EXPECT_FALSE(decodeBlocksToRgba8(f, 4, 4, blocks.data(), blocks.size(), rgba));
    }
}

// Block formats round each side up to whole blocks: 1 x 1 still takes one 8-byte BC1 block, and 5
// x 4 takes two. A full chain halves the longer side, rounding down, until it is 1: 5, 2, 1 makes
// three levels.
TEST(ImageFormat, LevelSizesAndChainLengths) {
    EXPECT_EQ(levelByteSize(ImageFormat::Rgba8, 3, 5), 60u);
    EXPECT_EQ(levelByteSize(ImageFormat::Bc1, 1, 1), 8u);
    EXPECT_EQ(levelByteSize(ImageFormat::Bc1, 5, 4), 16u);
    EXPECT_EQ(levelByteSize(ImageFormat::Bc7, 16384, 16384), 16384ull * 16384);
    EXPECT_EQ(fullMipLevelCount(1, 1), 1u);
    EXPECT_EQ(fullMipLevelCount(256, 1), 9u);
    EXPECT_EQ(fullMipLevelCount(5, 3), 3u);
    EXPECT_EQ(fullMipLevelCount(16384, 16384), 15u);
}

} // namespace
