// Completing mip chains: box-filtered RGBA8, decoded BC levels, BPTC refused.
#include "platform/image/image.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an image with one level of the same size as the image and leaves the format at its
// default. The pixel count is not checked, which lets the tests further down pass data that is too
// short.
DecodedImage rgbaImage(uint32_t width, uint32_t height, Bytes pixels, bool srgb = false) {
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.srgb = srgb;
    image.levels.push_back({width, height, std::move(pixels)});
    return image;
}

TEST(MipChain, BoxFilterAveragesTwoByTwo) {
    // 2 x 2: red, green / blue, white with alpha 0, 255, 255, 1.
    DecodedImage image =
        rgbaImage(2, 2, {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 1});
    // Each colour channel sums to 510, and 510 / 4 = 127.5 rounds up to 128. Alpha is 511 / 4 =
    // 127.75, also 128. Colour is not weighted by alpha: the red pixel counts in full although its
    // alpha is 0.
    ASSERT_TRUE(completeMipChain(image));
    ASSERT_EQ(image.levels.size(), 2u);
    EXPECT_EQ(image.levels[1].width, 1u);
    EXPECT_EQ(image.levels[1].data, (Bytes{128, 128, 128, 128}));
}

TEST(MipChain, NonSquareChainsEndAtOnePixel) {
    Bytes pixels(8 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Colour is 16 times the pixel index, at most 15 * 16 = 240, so it fits a byte. In level
        // 1, pixel 0 is (0 + 16 + 128 + 144) / 4 = 72.
        pixels[i] = uint8_t(i % 4 == 3 ? 255 : (i / 4) * 16);
    }
    DecodedImage image = rgbaImage(8, 2, pixels);
    ASSERT_TRUE(completeMipChain(image));
    const uint32_t sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(image.levels.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(image.levels[i].width, sizes[i][0]);
        EXPECT_EQ(image.levels[i].height, sizes[i][1]);
        EXPECT_EQ(image.levels[i].data.size(), size_t{sizes[i][0]} * sizes[i][1] * 4);
    }
    // Pixel values are 16 * index: level 1 pixel 0 averages indices 0, 1, 8, 9.
    EXPECT_EQ(image.levels[1].data[0], 72);
    // With alpha at 255 everywhere, a different value in the last level would mean that the filter
    // read past a side already reduced to one pixel or lost weight there.
    EXPECT_EQ(image.levels[3].data[3], 255);
}

TEST(MipChain, SrgbColourIsAveragedInLinearLight) {
    // Black and white average to 0.5 in linear light. A plain mean of the stored bytes would give
    // 128, which is what alpha, not being sRGB encoded, must show.
    DecodedImage image = rgbaImage(2, 1, {0, 0, 0, 0, 255, 255, 255, 255}, true);
    ASSERT_TRUE(completeMipChain(image));
    // Half of full intensity is about 188 in sRGB; alpha stays a plain mean.
    EXPECT_EQ(image.levels[1].data, (Bytes{188, 188, 188, 128}));
}

TEST(MipChain, KeepsStoredLevelsAndFiltersFromTheLastOne) {
    // The two stored levels disagree on purpose: level 0 is all 0 and level 1 all 200. A last
    // level of 200 shows that it was filtered from level 1; starting again from level 0 would give
    // 0.
    DecodedImage image = rgbaImage(4, 4, Bytes(64, 0));
    image.levels.push_back({2, 2, Bytes(16, 200)});
    ASSERT_TRUE(completeMipChain(image));
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[0].data, Bytes(64, 0));
    EXPECT_EQ(image.levels[2].data, Bytes(4, 200));
}

TEST(MipChain, BlockCompressedLevelsAreDecodedFirst) {
    DecodedImage image;
    image.format = ImageFormat::Bc1;
    image.width = image.height = 4;
    // Both endpoints are 0xF800, stored low byte first, and the zero indices pick the first one
    // for all 16 pixels.
    image.levels.push_back({4, 4, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}}); // solid red
    ASSERT_TRUE(completeMipChain(image));
    EXPECT_EQ(image.format, ImageFormat::Rgba8);
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[0].data.size(), 64u);
    EXPECT_EQ(image.levels[2].data, (Bytes{255, 0, 0, 255}));
}

// Signed BC5: red alternates 127 and -127 by column, green is -127. Averaged as
// signed values, red becomes 0 one level down; averaging the stored bytes as
// unsigned would give -128.
TEST(MipChain, SignedBlocksAreAveragedAsSignedValues) {
    DecodedImage image;
    image.format = ImageFormat::Bc5Signed;
    image.width = image.height = 4;
    // The indices are three bits each, lowest bits first, so 08 82 20 covers two rows of 0, 1, 0,
    // 1 and is repeated for the other two. The endpoints 7F and 81 are 127 and -127. Green stores
    // 0x80, or -128, which counts as -127 and therefore reads back as 0x81.
    image.levels.push_back({4,
                            4,
                            {0x7F, 0x81, 0x08, 0x82, 0x20, 0x08, 0x82, 0x20, // red: 0, 1, 0, 1
                             0x80, 0x80, 0, 0, 0, 0, 0, 0}});                // green: -127
    ASSERT_TRUE(completeMipChain(image));
    EXPECT_EQ(image.format, ImageFormat::Rgba8Signed);
    ASSERT_EQ(image.levels.size(), 3u);
    EXPECT_EQ(image.levels[0].data[0], 0x7F);
    EXPECT_EQ(image.levels[0].data[4], 0x81);
    // Every 2 x 2 group holds two values of 127 and two of -127, hence red 0. BC5 has no blue or
    // alpha: blue is 0 and alpha is 0x7F, the signed form of one.
    EXPECT_EQ(image.levels[1].data,
              (Bytes{0, 0x81, 0, 0x7F, 0, 0x81, 0, 0x7F, 0, 0x81, 0, 0x7F, 0, 0x81, 0, 0x7F}));
}

TEST(MipChain, FullChainsAreLeftAloneAndBptcIsRefused) {
    DecodedImage full = rgbaImage(1, 1, {1, 2, 3, 4});
    EXPECT_TRUE(completeMipChain(full));
    EXPECT_EQ(full.levels.size(), 1u);

    for (ImageFormat f : {ImageFormat::Bc7, ImageFormat::Bc6hUnsigned, ImageFormat::Bc6hSigned}) {
        DecodedImage image;
        image.format = f;
        image.width = image.height = 8;
        // 64 bytes is the right size for 8 x 8 in these formats, four blocks of 16, so the refusal
        // is due to the format and not to the data length.
        image.levels.push_back({8, 8, Bytes(64, 0)});
        EXPECT_FALSE(completeMipChain(image));
        EXPECT_EQ(image.levels.size(), 1u);
        EXPECT_EQ(image.format, f);
    }
    DecodedImage empty;
    EXPECT_FALSE(completeMipChain(empty));
}

// Format and data must change together. If the format were switched to RGBA8 before decoding had
// succeeded, the record would describe block data as pixels.
TEST(MipChain, DamagedBlockLevelLeavesTheImageUntouched) {
    DecodedImage image;
    image.format = ImageFormat::Bc3;
    image.width = image.height = 8;
    image.levels.push_back({8, 8, Bytes(63, 0)}); // one byte short of 4 blocks
    EXPECT_FALSE(completeMipChain(image));
    EXPECT_EQ(image.format, ImageFormat::Bc3);
    EXPECT_EQ(image.levels[0].data.size(), 63u);
}

// Records not made by the readers are checked before any pixel is read.
TEST(MipChain, RefusesRecordsWhoseLevelsDoNotMatchTheirSizes) {
    DecodedImage shortData = rgbaImage(4, 4, Bytes(60, 0));
    DecodedImage wrongSize = rgbaImage(4, 4, Bytes(64, 0));
    wrongSize.levels.push_back({1, 1, Bytes(4, 0)}); // level 1 of 4 x 4 is 2 x 2
    // No data fits a width of 0 exactly, so the length agrees with the size and the zero side
    // alone must cause the refusal.
    DecodedImage zero = rgbaImage(0, 4, Bytes{});
    // The list holds pointers because an initializer list of images would copy them, and the check
    // would then look at the copies.
    for (DecodedImage* image : {&shortData, &wrongSize, &zero}) {
        const size_t before = image->levels.size();
        EXPECT_FALSE(completeMipChain(*image));
        EXPECT_EQ(image->levels.size(), before);
    }
}

} // namespace
