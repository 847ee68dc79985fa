// The floor's three DDS textures, read through the project's DDS reader.
#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

std::string texturePath(const char* name) {
    return std::string(VANTOREL_SOURCE_ROOT) + "/Content/Textures/" + name;
}

DecodedImage load(const char* name) {
    DecodedImage image;
    std::string error;
    EXPECT_TRUE(readImageFile(texturePath(name).c_str(), image, &error)) << name << ": " << error;
    return image;
}

const std::uint8_t* pixel(const ImageLevel& level, std::uint32_t x, std::uint32_t y) {
    return level.data.data() + (static_cast<std::size_t>(y) * level.width + x) * 4;
}

struct TextureCase {
    const char* name;
    bool luminance; // stored as L8: red, green and blue read the same value
    bool alpha;     // carries a fourth channel (the normal map's gloss)
};

void PrintTo(const TextureCase& c, std::ostream* out) {
    *out << c.name;
}

class FloorTexture : public testing::TestWithParam<TextureCase> {};

TEST_P(FloorTexture, IsA1024SquareWithAFullBoxFilteredMipChain) {
    const DecodedImage image = load(GetParam().name);
    ASSERT_EQ(image.format, ImageFormat::Rgba8);
    EXPECT_FALSE(image.srgb);
    EXPECT_EQ(image.hasAlpha, GetParam().alpha);
    ASSERT_EQ(image.width, 1024u);
    ASSERT_EQ(image.height, 1024u);
    ASSERT_EQ(image.levels.size(), 11u);
    for (std::size_t i = 0; i < image.levels.size(); ++i) {
        EXPECT_EQ(image.levels[i].width, 1024u >> i);
        EXPECT_EQ(image.levels[i].height, 1024u >> i);
    }
    // Each level is the 2 x 2 mean of the one above, within rounding, in every
    // channel: the normal map's vectors too, which are not renormalised.
    const int channels = GetParam().alpha ? 4 : 3;
    for (std::size_t i = 1; i < image.levels.size(); ++i) {
        const ImageLevel &above = image.levels[i - 1], &level = image.levels[i];
        for (std::uint32_t y = 0; y < level.height; ++y) {
            for (std::uint32_t x = 0; x < level.width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const int sum =
                        pixel(above, 2 * x, 2 * y)[c] + pixel(above, 2 * x + 1, 2 * y)[c] +
                        pixel(above, 2 * x, 2 * y + 1)[c] + pixel(above, 2 * x + 1, 2 * y + 1)[c];
                    ASSERT_LE(std::abs(pixel(level, x, y)[c] * 4 - sum), 4)
                        << "level " << i << " texel " << x << "," << y << " channel " << c;
                }
            }
        }
    }
    if (GetParam().luminance) {
        const ImageLevel& top = image.levels[0];
        for (std::size_t i = 0; i < top.data.size(); i += 4) {
            ASSERT_EQ(top.data[i], top.data[i + 1]);
            ASSERT_EQ(top.data[i], top.data[i + 2]);
        }
    }
}

// Opposite edges continue each other: the jump from the last column back to
// the first (and from the last row to the first) is no larger than the usual
// step between neighbouring columns and rows inside the tile.
TEST_P(FloorTexture, TilesWithoutASeam) {
    const DecodedImage image = load(GetParam().name);
    ASSERT_FALSE(image.levels.empty());
    const ImageLevel& top = image.levels[0];
    const auto columnStep = [&](std::uint32_t a, std::uint32_t b) {
        long total = 0;
        for (std::uint32_t y = 0; y < top.height; ++y) {
            for (int c = 0; c < 3; ++c) {
                total += std::abs(pixel(top, a, y)[c] - pixel(top, b, y)[c]);
            }
        }
        return static_cast<double>(total);
    };
    const auto rowStep = [&](std::uint32_t a, std::uint32_t b) {
        long total = 0;
        for (std::uint32_t x = 0; x < top.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                total += std::abs(pixel(top, x, a)[c] - pixel(top, x, b)[c]);
            }
        }
        return static_cast<double>(total);
    };
    double insideColumns = 0, insideRows = 0;
    for (std::uint32_t i = 0; i + 1 < top.width; ++i) {
        insideColumns += columnStep(i, i + 1);
        insideRows += rowStep(i, i + 1);
    }
    insideColumns /= top.width - 1;
    insideRows /= top.height - 1;
    EXPECT_LT(columnStep(top.width - 1, 0), 2.0 * insideColumns);
    EXPECT_LT(rowStep(top.height - 1, 0), 2.0 * insideRows);
}

std::string textureCaseName(const testing::TestParamInfo<TextureCase>& info) {
    static const char* const names[] = {"ColorMap", "HeightMap", "NormalMap"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Textures, FloorTexture,
                         testing::Values(TextureCase{"floor_color_map.dds", false, false},
                                         TextureCase{"floor_height_map.dds", true, false},
                                         TextureCase{"floor_normal_map.dds", false, true}),
                         textureCaseName);

// Red is the normal's x along +u (columns), green its y along +v (rows), blue
// out of the surface: where the height rises toward +u the normal leans back
// toward -u, so raised stones catch the light on the side facing it.
TEST(FloorNormalMap, LeansAgainstTheHeightMapsSlopes) {
    const DecodedImage height = load("floor_height_map.dds");
    const DecodedImage normal = load("floor_normal_map.dds");
    ASSERT_FALSE(height.levels.empty());
    ASSERT_FALSE(normal.levels.empty());
    const ImageLevel &h = height.levels[0], &n = normal.levels[0];
    ASSERT_EQ(h.width, n.width);
    const std::uint32_t size = h.width;
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>(pixel(h, (x + size) % size, (y + size) % size)[0]);
    };
    int steepAlongU = 0, agreeingU = 0, steepAlongV = 0, agreeingV = 0, flat = 0, facingUp = 0;
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            const int du = at(x + 1, y) - at(x - 1, y), dv = at(x, y + 1) - at(x, y - 1);
            const std::uint8_t* texel = pixel(n, x, y);
            if (std::abs(du) >= 8) {
                ++steepAlongU;
                agreeingU += (du > 0) == (texel[0] < 128);
            }
            if (std::abs(dv) >= 8) {
                ++steepAlongV;
                agreeingV += (dv > 0) == (texel[1] < 128);
            }
            if (std::abs(du) <= 1 && std::abs(dv) <= 1) {
                ++flat;
                facingUp += texel[2] > 240;
            }
        }
    }
    ASSERT_GT(steepAlongU, 1000) << "the stones should have worn, sloping rims";
    ASSERT_GT(steepAlongV, 1000);
    EXPECT_GT(agreeingU, steepAlongU * 97 / 100);
    EXPECT_GT(agreeingV, steepAlongV * 97 / 100);
    ASSERT_GT(flat, 1000);
    EXPECT_GT(facingUp, flat * 9 / 10) << "level ground should face straight out";
}

// The normal map's vectors are unit length at the top level and shorter
// further down the chain, where texels average slopes that disagree: the
// floor's shader widens the highlight by as much.
TEST(FloorNormalMap, MipLevelsKeepTheShortenedMeanOfTheirNormals) {
    const DecodedImage normal = load("floor_normal_map.dds");
    ASSERT_GE(normal.levels.size(), 6u);
    const auto meanLength = [&](const ImageLevel& level) {
        double total = 0;
        for (std::uint32_t y = 0; y < level.height; ++y) {
            for (std::uint32_t x = 0; x < level.width; ++x) {
                double squared = 0;
                for (int c = 0; c < 3; ++c) {
                    const double v = pixel(level, x, y)[c] / 127.5 - 1.0;
                    squared += v * v;
                }
                total += std::sqrt(squared);
            }
        }
        return total / (level.width * level.height);
    };
    EXPECT_NEAR(meanLength(normal.levels[0]), 1.0, 0.01);
    EXPECT_LT(meanLength(normal.levels[3]), meanLength(normal.levels[0]) - 0.01);
    EXPECT_LT(meanLength(normal.levels[5]), meanLength(normal.levels[3]));
}

// Gloss, in the normal map's alpha: mortar is dull, stone faces shine, and some
// worn spots shine clearly more than the usual stone face.
TEST(FloorNormalMap, GlossIsLowInTheMortarAndVariesOverTheStones) {
    const DecodedImage height = load("floor_height_map.dds");
    const DecodedImage normal = load("floor_normal_map.dds");
    ASSERT_FALSE(height.levels.empty());
    ASSERT_FALSE(normal.levels.empty());
    const ImageLevel &h = height.levels[0], &n = normal.levels[0];
    ASSERT_EQ(h.data.size(), n.data.size());
    double mortarGloss = 0, stoneGloss = 0;
    int mortar = 0, stone = 0, worn = 0;
    for (std::size_t i = 0; i < h.data.size(); i += 4) {
        if (h.data[i] < 50) {
            mortarGloss += n.data[i + 3];
            ++mortar;
        } else if (h.data[i] > 170) {
            stoneGloss += n.data[i + 3];
            ++stone;
            worn += n.data[i + 3] > 170;
        }
    }
    ASSERT_GT(mortar, 1000);
    ASSERT_GT(stone, 1000);
    EXPECT_LT(mortarGloss / mortar, 30.0);
    EXPECT_GT(stoneGloss / stone, 70.0);
    EXPECT_GT(worn, stone / 50) << "worn, smoother spots";
    EXPECT_LT(worn, stone / 3);
}

// Mortar lies low and stone faces high, so the height map spans most of its range.
TEST(FloorHeightMap, SeparatesMortarFromStone) {
    const DecodedImage height = load("floor_height_map.dds");
    ASSERT_FALSE(height.levels.empty());
    const ImageLevel& top = height.levels[0];
    int low = 0, high = 0;
    for (std::size_t i = 0; i < top.data.size(); i += 4) {
        low += top.data[i] < 64;
        high += top.data[i] > 160;
    }
    const int texels = static_cast<int>(top.data.size() / 4);
    EXPECT_GT(low, texels / 40) << "too little mortar";
    EXPECT_GT(high, texels / 2) << "too little stone";
}

} // namespace
