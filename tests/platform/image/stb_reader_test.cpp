// The stb path: images written here with known pixels decode exactly (JPEG
// closely), damaged or unexpected files fail, and sizes are checked first.
#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stb_image_write.h>

namespace {

using Bytes = std::vector<uint8_t>;

void append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

enum class Kind { Png, Bmp, Tga, Jpeg };

Bytes encode(Kind kind, int width, int height, int channels, const Bytes& pixels) {
    Bytes out;
    switch (kind) {
    case Kind::Png:
        stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(),
                               width * channels);
        break;
    case Kind::Bmp:
        stbi_write_bmp_to_func(append, &out, width, height, channels, pixels.data());
        break;
    case Kind::Tga:
        stbi_write_tga_to_func(append, &out, width, height, channels, pixels.data());
        break;
    case Kind::Jpeg:
        stbi_write_jpg_to_func(append, &out, width, height, channels, pixels.data(), 100);
        break;
    }
    return out;
}

// 3 x 2 pixels, all different, with partial alpha.
const Bytes rgbaPixels = {255, 0,  0,  255, 0,   255, 0,  128, 0, 0, 255, 0,
                          10,  20, 30, 40,  200, 100, 50, 255, 1, 2, 3,   4};

TEST(StbReader, LosslessFormatsDecodeExactly) {
    struct Case {
        const char* name;
        Kind kind;
        int channels;
    };
    // clang-format off
    const Case cases[] = {
        {"PNG RGBA", Kind::Png, 4},
        {"PNG RGB", Kind::Png, 3},
        {"PNG grey", Kind::Png, 1},
        {"PNG grey+alpha", Kind::Png, 2},
        {"BMP RGB", Kind::Bmp, 3},
        {"TGA RGBA", Kind::Tga, 4},
        {"TGA RGB", Kind::Tga, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Source pixels with c.channels channels, and what RGBA8 must hold.
        Bytes source, expected;
        for (size_t p = 0; p < 6; ++p) {
            const uint8_t* px = &rgbaPixels[p * 4];
            if (c.channels <= 2) {
                source.push_back(px[0]);
                expected.insert(expected.end(), {px[0], px[0], px[0]});
            } else {
                source.insert(source.end(), px, px + 3);
                expected.insert(expected.end(), px, px + 3);
            }
            const bool alpha = c.channels == 2 || c.channels == 4;
            if (alpha) {
                source.push_back(px[3]);
            }
            expected.push_back(alpha ? px[3] : 255);
        }
        const Bytes file = encode(c.kind, 3, 2, c.channels, source);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeStbImage(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.format, ImageFormat::Rgba8);
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.hasAlpha, c.channels == 2 || c.channels == 4);
        ASSERT_EQ(image.levels.size(), 1u);
        EXPECT_EQ(image.levels[0].data, expected);
    }
}

TEST(StbReader, JpegDecodesCloseToItsSource) {
    const Bytes flat(8 * 8 * 3, 0);
    Bytes source = flat;
    for (size_t i = 0; i < source.size(); i += 3) {
        source[i] = 200, source[i + 1] = 100, source[i + 2] = 50;
    }
    const Bytes file = encode(Kind::Jpeg, 8, 8, 3, source);
    DecodedImage image;
    ASSERT_TRUE(decodeStbImage(file.data(), file.size(), image));
    ASSERT_EQ(image.levels[0].data.size(), 8u * 8 * 4);
    for (size_t p = 0; p < 64; ++p) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(image.levels[0].data[p * 4 + c], source[p * 3 + c], 3);
        }
        EXPECT_EQ(image.levels[0].data[p * 4 + 3], 255);
    }
    EXPECT_FALSE(image.hasAlpha);
}

TEST(StbReader, TruncatedFilesFail) {
    for (Kind kind : {Kind::Png, Kind::Bmp, Kind::Jpeg}) {
        Bytes file = encode(kind, 3, 2, kind == Kind::Jpeg ? 3 : 4, rgbaPixels);
        for (size_t length : {size_t{0}, size_t{1}, size_t{8}, size_t{20}, file.size() / 2}) {
            DecodedImage image;
            std::string error;
            EXPECT_FALSE(decodeStbImage(file.data(), length, image, &error))
                << int(kind) << " " << length;
            EXPECT_TRUE(image.levels.empty());
        }
    }
}

// The decoder would grow its buffer to a chunk's declared length before
// reading it: a PNG chunk longer than the rest of the file is refused first.
// Bytes after IEND are no chunk and do not matter.
TEST(StbReader, RefusesPngChunksThatRunPastTheEnd) {
    const Bytes good = encode(Kind::Png, 3, 2, 4, rgbaPixels);
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    DecodedImage image;
    EXPECT_TRUE(decodeStbImage(trailing.data(), trailing.size(), image));
    for (size_t i = 8; i + 8 <= good.size(); ++i) {
        if (std::memcmp(&good[i + 4], "IDAT", 4) != 0) {
            continue;
        }
        Bytes bad = good;
        bad[i] = 0x7F, bad[i + 1] = 0xFF, bad[i + 2] = 0xFF, bad[i + 3] = 0xF0;
        std::string error;
        EXPECT_FALSE(decodeStbImage(bad.data(), bad.size(), image, &error));
        EXPECT_NE(error.find("past the end"), std::string::npos) << error;
        return;
    }
    FAIL() << "no IDAT chunk";
}

// A Huffman table declaring more than 256 codes would make the decoder write
// past its tables: such files are refused before decoding, wherever the table
// sits in the file.
TEST(StbReader, RefusesJpegHuffmanTablesWithTooManyCodes) {
    const Bytes good = encode(Kind::Jpeg, 8, 8, 3, Bytes(8 * 8 * 3, 90));
    size_t tables = 0;
    for (size_t i = 0; i + 21 < good.size(); ++i) {
        if (good[i] != 0xFF || good[i + 1] != 0xC4) {
            continue;
        }
        ++tables;
        Bytes bad = good;
        for (size_t k = 0; k < 16; ++k) {
            bad[i + 5 + k] = 17; // 272 codes in the first table of this segment
        }
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeStbImage(bad.data(), bad.size(), image, &error)) << i;
        EXPECT_NE(error.find("Huffman"), std::string::npos) << error;
    }
    EXPECT_GE(tables, 1u);
    DecodedImage image;
    EXPECT_TRUE(decodeStbImage(good.data(), good.size(), image));
}

// A BMP header claiming a size, with no pixels behind it.
Bytes bmpHeader(int32_t width, int32_t height) {
    Bytes b(54, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, uint32_t(width));
    put(22, uint32_t(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

TEST(StbReader, RefusesOversizedImagesBeforeDecoding) {
    const std::pair<int32_t, int32_t> sizes[] = {{16385, 1}, {1, 16385}, {9000, 9000}};
    for (auto [w, h] : sizes) {
        const Bytes file = bmpHeader(w, h);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeStbImage(file.data(), file.size(), image, &error)) << w << "x" << h;
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
}

// An 18-byte TGA header and nothing after it.
Bytes tgaHeader(uint8_t colourMapped, uint8_t type, uint16_t width, uint16_t height,
                uint8_t bitsPerPixel) {
    Bytes b(18, 0);
    b[1] = colourMapped;
    b[2] = type;
    if (colourMapped) {
        b[5] = 1; // one palette entry of 24 bits
        b[7] = 24;
    }
    b[12] = uint8_t(width), b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height), b[15] = uint8_t(height >> 8);
    b[16] = bitsPerPixel;
    return b;
}

// A file that stops before its pixels do is refused from its header, before the
// decoder would fill the missing pixels with zeros, and a complete file of the
// same kind still decodes.
TEST(StbReader, RefusesFilesShorterThanTheirPixels) {
    const Bytes pixels(64 * 64 * 3, 77);
    Bytes bigJpeg = encode(Kind::Jpeg, 64, 64, 3, pixels);
    for (size_t i = 0; i + 8 < bigJpeg.size(); ++i) {
        if (bigJpeg[i] == 0xFF && bigJpeg[i + 1] == 0xC0) { // frame header: height, width
            bigJpeg[i + 5] = 0x20, bigJpeg[i + 6] = 0x00, bigJpeg[i + 7] = 0x20,
                        bigJpeg[i + 8] = 0x00;
        }
    }
    stbi_write_tga_with_rle = 0;
    Bytes plainTga = encode(Kind::Tga, 64, 64, 3, pixels);
    stbi_write_tga_with_rle = 1;
    const Bytes completePlainTga = plainTga;
    plainTga.pop_back();
    Bytes bmp = encode(Kind::Bmp, 64, 64, 3, pixels);
    const Bytes completeBmp = bmp;
    bmp.resize(bmp.size() - 64 * 3);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"colour-mapped TGA header of 4112 x 14884", tgaHeader(1, 1, 4112, 14884, 8)},
        {"true-colour TGA header of 4096 x 4096", tgaHeader(0, 2, 4096, 4096, 32)},
        {"run-length TGA header of 4096 x 4096", tgaHeader(0, 10, 4096, 4096, 24)},
        {"TGA one byte short", plainTga},
        {"BMP header of 8000 x 8000", bmpHeader(8000, 8000)},
        {"BMP without its last row", bmp},
        {"64 x 64 JPEG that claims 8192 x 8192", bigJpeg},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeStbImage(c.file.data(), c.file.size(), image, &error)) << c.name;
        EXPECT_NE(error.find("shorter than its pixels"), std::string::npos)
            << c.name << ": " << error;
        EXPECT_TRUE(image.levels.empty());
    }
    for (const Bytes& complete : {completePlainTga, completeBmp}) {
        DecodedImage image;
        std::string error;
        EXPECT_TRUE(decodeStbImage(complete.data(), complete.size(), image, &error)) << error;
        EXPECT_EQ(image.width, 64u);
    }
}

TEST(StbReader, RefusesFormatsOtherThanPngJpegBmpTga) {
    const char* const starts[] = {"GIF89a\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                  "8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x01",
                                  "P6\n1 1\n255\n\x01\x02\x03\x00\x00\x00\x00\x00\x00",
                                  "#?RADIANCE\n\n-Y 1 +X 1\n"};
    for (const char* start : starts) {
        Bytes file(start, start + std::strlen(start));
        file.resize(64, 0);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeStbImage(file.data(), file.size(), image, &error)) << start;
        EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    }
}

} // namespace

// Inputs that once made a reader misbehave (kept as the fuzzer's seeds too):
// each is refused or decodes to an image of the size its header gives, with no
// out-of-bounds access or undefined behaviour under the sanitizers.
TEST(StbReader, ReadsEveryRegressionInputSafely) {
    struct Case {
        const char* name;
        bool decodes;
    };
    const Case cases[] = {
        {"regression_tga_header_only.tga", false},
        {"regression_jpeg_huffman_overflow.jpg", false},
        {"regression_jpeg_undefined_huffman_table.jpg", false},
        {"regression_jpeg_dequantised_dc_overflow.jpg", false},
        {"regression_jpeg_bit_buffer_underrun.jpg", true},
        {"regression_png_chunk_past_the_end.png", false},
    };
    for (const Case& c : cases) {
        const std::string path =
            std::string(VANTOREL_SOURCE_ROOT "/tests/platform/image/seeds/stb/") + c.name;
        DecodedImage image;
        std::string error;
        EXPECT_EQ(readImageFile(path.c_str(), image, &error), c.decodes) << c.name << ": " << error;
        if (c.decodes) {
            ASSERT_EQ(image.levels.size(), 1u) << c.name;
            EXPECT_EQ(image.levels[0].data.size(), size_t{image.width} * image.height * 4);
        }
    }
}
