#include "tools/floor_textures/floor_maps.h"

#include "tools/floor_textures/flagstone_pattern.h"
#include "tools/floor_textures/periodic_noise.h"

#include <cmath>
#include <cstdint>

namespace floor_textures {
namespace {

// Sizes in floor units, turned into tile units (the tile is 1 x 1 and spans
// floorUnitsPerTile floor units each way).
constexpr double floorUnit = 1.0 / floorUnitsPerTile;
constexpr double mortarHalfWidth = 0.0065 * floorUnit;
constexpr double chipDepth = 0.005 * floorUnit; // how far worn chips reach into a stone
constexpr double bevelWidth = 0.02 * floorUnit; // the rounded, worn rim of a stone of average wear
constexpr double warpAmplitude = 0.014 * floorUnit; // how wavy the mortar lines run
constexpr double bumpScale = 14.0;
// Noise lattices count cells per floor unit; per tile they are this many times more.
constexpr int noiseScale = floorUnitsPerTile;

// Seeds, one per independent pattern.
enum Seed : std::uint32_t {
    WarpU = 101,
    WarpV = 102,
    Chips = 103,
    Surface = 104,
    Pits = 105,
    MortarGrain = 106,
    StoneHeight = 107,
    TiltU = 108,
    TiltV = 109,
    Palette = 110,
    Brightness = 111,
    Mottling = 112,
    Tint = 113,
    Stains = 114,
    Grain = 115,
    Wear = 116,
    StoneWear = 117,
    StoneGloss = 118,
};

struct Rgb {
    double r, g, b;
};

constexpr Rgb stonePalette[] = {
    {0.68, 0.65, 0.60}, // warm grey
    {0.74, 0.67, 0.56}, // sandstone
    {0.56, 0.58, 0.60}, // slate
    {0.63, 0.57, 0.50}, // brown
    {0.78, 0.76, 0.70}, // limestone
    {0.70, 0.59, 0.54}, // red sandstone
    {0.50, 0.51, 0.50}, // dark basalt
    {0.73, 0.69, 0.57}, // ochre
};
constexpr int paletteSize = sizeof(stonePalette) / sizeof(stonePalette[0]);
constexpr Rgb mortarColor = {0.34, 0.32, 0.29};

// Gloss, 0 dull to 1 polished: mortar is dull, stone faces satin, and spots
// worn by feet smoother still.
constexpr double mortarGloss = 0.05;
constexpr double satinGloss = 0.3;  // the dullest stone face
constexpr double satinSpread = 0.2; // how much glossier the glossiest stone is
constexpr double wornGloss = 0.35;  // added on the most worn spots

double clamp01(double value) {
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

std::uint8_t toByte(double value) {
    return static_cast<std::uint8_t>(clamp01(value) * 255.0 + 0.5);
}

int wrap(int i, int size) {
    return ((i % size) + size) % size;
}

// What both the height and the colour need to know about one texel.
struct TexelSample {
    StoneSample stone;
    double rim = 0;      // 0 in the mortar, rising over the worn rim to 1 on the stone's face
    double height = 0;   // in [0, 1]
    double gloss = 0;    // in [0, 1]
    double u = 0, v = 0; // the warped position
};

double smoothStep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

TexelSample sampleTexel(double u, double v) {
    static const FlagstoneLayout layout{6 * floorUnitsPerTile, 0.9, 0.22, 17};
    TexelSample t;
    t.u = u + (fractalNoise(u, v, 6 * noiseScale, 3, Seed::WarpU) - 0.5) * 2.0 * warpAmplitude;
    t.v = v + (fractalNoise(u, v, 6 * noiseScale, 3, Seed::WarpV) - 0.5) * 2.0 * warpAmplitude;
    t.stone = sampleStone(layout, t.u, t.v);

    // Some stones are worn round, others keep sharper edges.
    const auto stoneId = static_cast<std::uint32_t>(t.stone.stone);
    const double stoneWear = hashUnit(stoneId, 0, Seed::StoneWear);
    const double chip =
        chipDepth * (0.5 + stoneWear) * fractalNoise(u, v, 48 * noiseScale, 3, Seed::Chips);
    const double bevel = bevelWidth * (0.6 + 0.8 * stoneWear);
    const double across = clamp01((t.stone.edgeDistance - mortarHalfWidth - chip) / bevel);
    t.rim = across * (2.0 - across);

    // A slope noiseScale floor unit across the stone.
    const double tilt = ((hashUnit(stoneId, 0, Seed::TiltU) - 0.5) * (t.u - t.stone.centreU) +
                         (hashUnit(stoneId, 0, Seed::TiltV) - 0.5) * (t.v - t.stone.centreV)) *
                        floorUnitsPerTile;
    const double face = 0.78 + 0.14 * hashUnit(stoneId, 0, Seed::StoneHeight) + 0.9 * tilt +
                        0.10 * (fractalNoise(u, v, 8 * noiseScale, 5, Seed::Surface) - 0.5) +
                        0.015 * (valueNoise(u, v, 128 * noiseScale, Seed::Pits) - 0.5);
    const double mortar = 0.08 + 0.08 * fractalNoise(u, v, 64 * noiseScale, 2, Seed::MortarGrain);
    t.height = clamp01(mortar + (face - mortar) * t.rim);

    const double worn = smoothStep(0.52, 0.72, fractalNoise(u, v, 5 * noiseScale, 4, Seed::Wear));
    const double stoneGloss = satinGloss + satinSpread * hashUnit(stoneId, 0, Seed::StoneGloss) +
                              wornGloss * worn * (0.5 + stoneWear);
    t.gloss = clamp01(mortarGloss + (stoneGloss - mortarGloss) * t.rim * t.rim);
    return t;
}

Rgb stoneColor(const TexelSample& t, double u, double v, std::uint32_t texelHash) {
    const auto stoneId = static_cast<std::uint32_t>(t.stone.stone);
    const Rgb base = stonePalette[hash3(stoneId, 0, Seed::Palette) % paletteSize];
    const double bright = 0.9 + 0.3 * hashUnit(stoneId, 0, Seed::Brightness);
    const double mottle = 0.84 + 0.34 * fractalNoise(u, v, 6 * noiseScale, 4, Seed::Mottling);
    const double warm = (fractalNoise(u, v, 4 * noiseScale, 3, Seed::Tint) - 0.5) * 0.12;
    const double stainNoise = fractalNoise(u, v, 10 * noiseScale, 4, Seed::Stains);
    const double stain = stainNoise > 0.6 ? 1.0 - 0.9 * (stainNoise - 0.6) : 1.0;
    const double speck = 0.96 + 0.08 * static_cast<double>(texelHash >> 24) / 255.0;
    const double edgeDirt = 0.78 + 0.22 * t.rim;
    const double k = bright * mottle * stain * speck * edgeDirt;
    return {base.r * k * (1.0 + warm), base.g * k, base.b * k * (1.0 - warm)};
}

Rgb texelColor(const TexelSample& t, double u, double v, std::uint32_t texelHash) {
    const double grain = 0.85 + 0.3 * static_cast<double>((texelHash >> 8) & 0xFF) / 255.0;
    const double mortarShade =
        (0.8 + 0.4 * fractalNoise(u, v, 32 * noiseScale, 3, Seed::MortarGrain)) * grain;
    const Rgb mortar = {mortarColor.r * mortarShade, mortarColor.g * mortarShade,
                        mortarColor.b * mortarShade};
    const Rgb stone = stoneColor(t, u, v, texelHash);
    const double w = t.rim < 0.35 ? t.rim / 0.35 : 1.0; // mortar fades into the worn rim
    return {mortar.r + (stone.r - mortar.r) * w, mortar.g + (stone.g - mortar.g) * w,
            mortar.b + (stone.b - mortar.b) * w};
}

void putColor(dds::TexelImage& image, int x, int y, const Rgb& c) {
    std::uint8_t* texel = dds::texelAt(image, x, y);
    texel[0] = toByte(c.b);
    texel[1] = toByte(c.g);
    texel[2] = toByte(c.r);
    texel[3] = 255;
}

} // namespace

dds::TexelImage buildNormalMap(const std::vector<double>& height, const std::vector<double>& gloss,
                               int size, double scale) {
    dds::TexelImage image = dds::makeImage(size, size, dds::TexelLayout::A8R8G8B8);
    const auto at = [&](int x, int y) {
        return height[static_cast<std::size_t>(wrap(y, size)) * size + wrap(x, size)];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sobel slopes of the height along +u (columns) and +v (rows).
            const double du = (at(x + 1, y - 1) + 2.0 * at(x + 1, y) + at(x + 1, y + 1) -
                               at(x - 1, y - 1) - 2.0 * at(x - 1, y) - at(x - 1, y + 1)) /
                              8.0;
            const double dv = (at(x - 1, y + 1) + 2.0 * at(x, y + 1) + at(x + 1, y + 1) -
                               at(x - 1, y - 1) - 2.0 * at(x, y - 1) - at(x + 1, y - 1)) /
                              8.0;
            // The surface (u, v, scale * h) has the normal (-scale dh/du, -scale dh/dv, 1).
            const double nx = -scale * du, ny = -scale * dv, nz = 1.0;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            std::uint8_t* texel = dds::texelAt(image, x, y);
            texel[0] = toByte((nz / length + 1.0) * 0.5);
            texel[1] = toByte((ny / length + 1.0) * 0.5);
            texel[2] = toByte((nx / length + 1.0) * 0.5);
            texel[3] = toByte(gloss[static_cast<std::size_t>(y) * size + x]);
        }
    }
    return image;
}

FloorMaps buildFloorMaps(int size) {
    FloorMaps maps{dds::makeImage(size, size, dds::TexelLayout::X8R8G8B8),
                   dds::makeImage(size, size, dds::TexelLayout::L8),
                   {}};
    std::vector<double> height(static_cast<std::size_t>(size) * size);
    std::vector<double> gloss(height.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size, v = (y + 0.5) / size;
            const TexelSample t = sampleTexel(u, v);
            height[static_cast<std::size_t>(y) * size + x] = t.height;
            gloss[static_cast<std::size_t>(y) * size + x] = t.gloss;
            *dds::texelAt(maps.height, x, y) = toByte(t.height);
            const std::uint32_t texelHash =
                hash3(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), Seed::Grain);
            putColor(maps.color, x, y, texelColor(t, u, v, texelHash));
        }
    }
    maps.normal = buildNormalMap(height, gloss, size, bumpScale);
    return maps;
}

} // namespace floor_textures
