// The icon's PNG writer, read back by the platform's stb decoder: every pixel
// must come back exactly, through each row filter and every kind of deflate
// match (runs, long and far repeats, incompressible noise).
#include "platform/image/image.h"
#include "tools/common/integer_hash.h"
#include "tools/icon/icon_picture.h"
#include "tools/icon/png_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

icon::RgbaImage blank(int width, int height) {
    icon::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return image;
}

// Noise: almost nothing repeats, so nearly every byte is a literal.
icon::RgbaImage noise(int width, int height) {
    icon::RgbaImage image = blank(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] =
            static_cast<std::uint8_t>(generators::mixBits(static_cast<std::uint32_t>(i)));
    }
    return image;
}

// Rows of one colour with a few noisy spots: runs longer than one match, and
// repeats found far back (the same noisy row many rows up).
icon::RgbaImage runsAndFarRepeats(int width, int height) {
    icon::RgbaImage image = blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixels.data() +
                              (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                                  4;
            const std::uint32_t h =
                generators::mixBits(static_cast<std::uint32_t>(x + (y % 7) * 977));
            const bool spot = (h & 15u) == 0;
            p[0] = spot ? static_cast<std::uint8_t>(h >> 8) : 40;
            p[1] = spot ? static_cast<std::uint8_t>(h >> 16) : static_cast<std::uint8_t>(y);
            p[2] = 200;
            p[3] = static_cast<std::uint8_t>(x < width / 2 ? 255 : 0);
        }
    }
    return image;
}

void expectRoundTrip(const icon::RgbaImage& image, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<std::uint8_t> png = icon::encodePng(image);
    DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(decodeStbImage(png.data(), png.size(), decoded, &error)) << error;
    ASSERT_EQ(decoded.format, ImageFormat::Rgba8);
    EXPECT_EQ(decoded.width, static_cast<std::uint32_t>(image.width));
    EXPECT_EQ(decoded.height, static_cast<std::uint32_t>(image.height));
    EXPECT_TRUE(decoded.hasAlpha);
    ASSERT_EQ(decoded.levels.size(), 1u);
    EXPECT_TRUE(decoded.levels[0].data == image.pixels) << "the pixels differ";
}

TEST(IconPng, EveryPixelReadsBackExactly) {
    expectRoundTrip(noise(37, 23), "noise");
    expectRoundTrip(runsAndFarRepeats(300, 120), "runs and far repeats");
    expectRoundTrip(blank(1, 1), "one transparent pixel");
    expectRoundTrip(blank(256, 256), "a long run of zeros");
    for (const int size : {16, 48, 256}) {
        expectRoundTrip(icon::drawIcon(size), "icon " + std::to_string(size));
    }
}

TEST(IconPng, TheIconIsOpaqueInsideAndClearAtTheCorners) {
    const icon::RgbaImage image = icon::drawIcon(64);
    const auto alpha = [&](int x, int y) {
        return image
            .pixels[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 63), 0);
    EXPECT_EQ(alpha(32, 32), 255);
    EXPECT_EQ(alpha(32, 4), 255);
}

} // namespace
