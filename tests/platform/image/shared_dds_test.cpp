// The DDS reader on real files made elsewhere: each decodes to its reference
// PNG (read through the stb path) or fails cleanly.
#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::filesystem::path folder =
    std::filesystem::path(VANTOREL_SOURCE_ROOT) / ".." / "shared" / "testdata" / "dds";

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so from a helper it would
// leave only that helper and the test would run on without its files.
#define SKIP_WITHOUT_TESTDATA()                                                                    \
    if (!std::filesystem::is_directory(folder)) {                                                  \
        GTEST_SKIP() << "no shared test data at " << folder;                                       \
    }

// Reports a failed read with EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that
// returns a value. The caller goes on with whatever the reader left in the image, so it must check
// levels before indexing them.
DecodedImage load(const std::string& name) {
    DecodedImage image;
    std::string error;
    EXPECT_TRUE(readImageFile((folder / name).string().c_str(), image, &error))
        << name << ": " << error;
    return image;
}

// Level 0 as RGBA8, decoding blocks where needed.
std::vector<uint8_t> topLevelRgba(const DecodedImage& image) {
    // No levels after a failed load: the empty result makes the caller's size check fail instead
    // of indexing levels[0].
    if (image.levels.empty()) {
        return {};
    }
    if (image.format == ImageFormat::Rgba8) {
        return image.levels[0].data;
    }
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(decodeBlocksToRgba8(image.format, image.width, image.height,
                                    image.levels[0].data.data(), image.levels[0].data.size(),
                                    rgba));
    return rgba;
}

TEST(SharedDds, DecodesToTheReferenceImages) {
    SKIP_WITHOUT_TESTDATA();
    struct Case {
        const char* name;
        ImageFormat format;
        int tolerance;        // per channel; 0 for uncompressed files
        bool redOnly = false; // the reference is a grey decode of the one channel
    };
    const Case cases[] = {
        {"argb-32bpp_MipMaps-1", ImageFormat::Rgba8, 0},
        {"uncompressed_l", ImageFormat::Rgba8, 0},
        {"uncompressed_la", ImageFormat::Rgba8, 0},
        {"uncompressed_rgb", ImageFormat::Rgba8, 0},
        {"dxt1-rgb-4bbp-noalpha_MipMaps-1", ImageFormat::Bc1, 2},
        {"dxt3-argb-8bbp-explicitalpha_MipMaps-1", ImageFormat::Bc2, 2},
        {"dxt5-argb-8bbp-interpolatedalpha_MipMaps-1", ImageFormat::Bc3, 2},
        {"ati1", ImageFormat::Bc4, 1, true},
        {"ati2", ImageFormat::Bc5, 1},
        {"bc5_unorm", ImageFormat::Bc5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage dds = load(std::string(c.name) + ".dds");
        const DecodedImage png = load(std::string(c.name) + ".png");
        ASSERT_EQ(dds.format, c.format);
        ASSERT_EQ(dds.width, png.width);
        ASSERT_EQ(dds.height, png.height);
        const std::vector<uint8_t> decoded = topLevelRgba(dds);
        const std::vector<uint8_t>& reference = png.levels.at(0).data;
        ASSERT_EQ(decoded.size(), reference.size());
        int worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            // Compares bytes 0, 4, 8 and so on, the red channel, and passes over green, blue and
            // alpha, which a one-channel block file does not store.
            if (c.redOnly && i % 4 != 0) {
                continue;
            }
            const int difference = std::abs(int(decoded[i]) - int(reference[i]));
            // Keeps the single largest difference, so a bad file gives one message rather than one
            // for each byte. In that message byte 4098 means pixel 1024 (4098 / 4), channel 2,
            // blue.
            if (difference > worst) {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, c.tolerance) << "byte " << worstAt;
    }
}

TEST(SharedDds, OtherSupportedFilesDecodeWithTheirLayout) {
    SKIP_WITHOUT_TESTDATA();
    struct Case {
        const char* name;
        ImageFormat format;
        bool srgb;
        uint32_t width, levels;
    };
    // bc6h.dds has the full chain for its width: 128, 64, 32, 16, 8, 4, 2, 1 makes 8 levels.
    const Case cases[] = {
        {"DXGI_FORMAT_R8G8B8A8_UNORM_SRGB.dds", ImageFormat::Rgba8, true, 16, 1},
        {"bgr15.dds", ImageFormat::Rgba8, false, 128, 1},
        {"bc1.dds", ImageFormat::Bc1, false, 256, 1},
        {"bc6h.dds", ImageFormat::Bc6hUnsigned, false, 128, 8},
        {"bc7-argb-8bpp_MipMaps-1.dds", ImageFormat::Bc7, false, 256, 1},
        {"dxt5-colorblock-alpha-issue-4142.dds", ImageFormat::Bc3, false, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage image = load(c.name);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.srgb, c.srgb);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.levels.size(), c.levels);
    }
}

// X1R5G5B5: opaque, and every channel a widened 5-bit value.
TEST(SharedDds, FifteenBitFileWidensEveryChannel) {
    SKIP_WITHOUT_TESTDATA();
    const DecodedImage image = load("bgr15.dds");
    ASSERT_FALSE(image.levels.empty());
    const std::vector<uint8_t>& data = image.levels[0].data;
    ASSERT_EQ(data.size(), 128u * 128 * 4);
    for (size_t i = 0; i < data.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            // Undoes the widening, then repeats it: the top 3 of the 5 bits fill the low 3 bits.
            // 21 becomes 168 | 5 = 173, and 173 >> 3 gives 21 again; a plain shift would leave 168
            // and fail.
            const uint32_t five = data[i + c] >> 3;
            ASSERT_EQ(data[i + c], (five << 3) | (five >> 2)) << i;
        }
        ASSERT_EQ(data[i + 3], 255) << i;
    }
}

TEST(SharedDds, UnsupportedMalformedAndSpinningFilesFailCleanly) {
    SKIP_WITHOUT_TESTDATA();
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match at the start alone, so != 0 means the name lacks that
        // prefix.
        if (name.rfind("unimplemented_", 0) != 0 && name.rfind("timeout-", 0) != 0 &&
            name != "unsupported_bitcount.dds" && name != "zero_mask_totals.dds") {
            continue;
        }
        SCOPED_TRACE(name);
        ++seen;
        // Fresh for each file, so a message or level left by an earlier file cannot satisfy or
        // spoil the checks.
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(readImageFile(entry.path().string().c_str(), image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.levels.empty());
    }
    // Without this count the test would pass when the folder holds none of the expected names.
    EXPECT_GE(seen, 9u);
}

} // namespace
