// The ship, read through the project's X reader.
#include "platform/image/image.h"
#include "platform/math/bounding_sphere.h"
#include "platform/xfile/x_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads the ship model once for the whole suite and checks the properties that drawing it relies
// on: vertex contents, materials, hull texture, bounds, winding and orientation. The fixture holds
// the read result in a static pointer, and its helpers decode single vertices from the raw byte
// buffer through the mesh's layout. Tests only read that shared result, so their order doesn't
// matter.
const std::string modelFolder = std::string(VANTOREL_SOURCE_ROOT) + "/Content/Models/";

struct Vec {
    float x, y, z;
};

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class Ship : public testing::Test {
  protected:
    // Runs once before the suite's first test. A file that can't be opened gives an empty byte
    // vector, and the reader's verdict on it is checked later, in SetUp.
    static void SetUpTestSuite() {
        std::ifstream file(modelFolder + "bigship1.x", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        result_ = new xfile::XReadResult(xfile::readXFile(bytes));
    }
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }
    // A fatal failure here makes GoogleTest skip the test body, so no test looks at the mesh of a
    // failed read.
    void SetUp() override { ASSERT_TRUE(result_->ok) << result_->error; }

    static const xfile::XMesh& mesh() { return result_->mesh; }

    // Finds the first layout element with the given usage, then reads it at vertex * vertexStride
    // + Offset. It always copies three floats, so it suits only elements of that shape, such as
    // positions and normals; the usage index is not looked at.
    static Vec attribute(std::uint32_t vertex, BYTE usage) {
        for (const D3DVERTEXELEMENT9& element : mesh().layout) {
            if (element.Usage == usage) {
                Vec v{};
                // Copying the bytes avoids reading floats through a pointer that may be misaligned
                // for them.
                std::memcpy(&v,
                            mesh().vertices.data() +
                                static_cast<std::size_t>(vertex) * mesh().vertexStride +
                                element.Offset,
                            sizeof v);
                return v;
            }
        }
        // Reports the missing element without stopping the test; the caller carries on with a zero
        // vector.
        ADD_FAILURE() << "no element of usage " << int(usage);
        return {};
    }
    static Vec position(std::uint32_t vertex) { return attribute(vertex, D3DDECLUSAGE_POSITION); }

    static xfile::XReadResult* result_;
};

xfile::XReadResult* Ship::result_ = nullptr;

TEST_F(Ship, HasNormalsTextureCoordinatesAndAFewThousandTriangles) {
    EXPECT_TRUE(mesh().hasNormals);
    EXPECT_TRUE(mesh().hasTextureCoordinates);
    EXPECT_GE(mesh().faceCount(), 2000u);
    EXPECT_LE(mesh().faceCount(), 10000u);
}

TEST_F(Ship, HasFiveDistinctMaterialsAndTheHullNamesItsTextureByBareName) {
    const auto& materials = mesh().materials;
    // Fatal, because the fixed indices used below need all five materials.
    ASSERT_EQ(materials.size(), 5u);
    ASSERT_TRUE(materials[0].textureFilename.has_value());
    EXPECT_EQ(*materials[0].textureFilename, "bigship1_hull.dds");
    for (std::size_t i = 1; i < materials.size(); ++i) {
        EXPECT_FALSE(materials[i].textureFilename.has_value()) << "material " << i;
    }
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const D3DMATERIAL9& a = materials[i].colors;
        EXPECT_GT(a.Power, 0.0f);
        EXPECT_GT(a.Specular.r + a.Specular.g + a.Specular.b, 0.0f);
        // Starting at i + 1 compares each pair once: ten pairs for five materials.
        for (std::size_t j = i + 1; j < materials.size(); ++j) {
            const D3DMATERIAL9& b = materials[j].colors;
            // Sums the differences over the three channels, so several small ones can add up: 0.1,
            // 0.1 and 0.05 give 0.25, which passes the limit of 0.2.
            const float difference = std::fabs(a.Diffuse.r - b.Diffuse.r) +
                                     std::fabs(a.Diffuse.g - b.Diffuse.g) +
                                     std::fabs(a.Diffuse.b - b.Diffuse.b);
            EXPECT_GT(difference, 0.2f) << "materials " << i << " and " << j << " look alike";
        }
    }
    // The engine glow shines by itself.
    EXPECT_GT(materials[2].colors.Emissive.r, 0.5f);
    // Every material is drawn by some faces.
    ASSERT_EQ(mesh().subsets.size(), materials.size());
    for (const xfile::XSubset& subset : mesh().subsets) {
        EXPECT_GT(subset.faceCount, 0u);
    }
}

// The texture sits next to the model, so the loader finds it only with the
// model's folder in front of the bare name.
TEST_F(Ship, HullTextureLoadsFromTheModelsFolderOnly) {
    namespace fs = std::filesystem;
    const std::string name = *mesh().materials[0].textureFilename;
    EXPECT_FALSE(fs::exists(fs::path(VANTOREL_SOURCE_ROOT) / name));
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(readImageFile((modelFolder + name).c_str(), image, &error)) << error;
    EXPECT_EQ(image.width, 128u);
    // A full chain down to one texel: 128, 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(image.levels.size(), 8u);
}

TEST_F(Ship, HasABoundingSphereOfNonZeroRadius) {
    D3DXVECTOR3 centre;
    float radius = 0;
    // The vertex buffer is passed as it is, with the stride to step over the other attributes, so
    // the position must be the first element of each vertex. A non-negative HRESULT means success.
    ASSERT_GE(
        D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(mesh().vertices.data()),
                                  mesh().vertexCount, mesh().vertexStride, &centre, &radius),
        0);
    EXPECT_GT(radius, 1.0f);
    EXPECT_LT(std::fabs(centre.x), 0.01f) << "the ship is symmetric about x = 0";
}

// Front faces are clockwise seen from outside: (p1 - p0) x (p2 - p0) points
// the way the vertex normals do, for every triangle.
TEST_F(Ship, FacesAreWoundClockwiseSeenFromOutside) {
    std::uint32_t against = 0;
    for (std::size_t f = 0; f < mesh().faceCount(); ++f) {
        // Each face owns three consecutive indices, so face 2 starts at index 6.
        const std::uint32_t* i = &mesh().indices[3 * f];
        const Vec face = cross(position(i[1]) - position(i[0]), position(i[2]) - position(i[0]));
        Vec normals{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const Vec n = attribute(i[k], D3DDECLUSAGE_NORMAL);
            normals = {normals.x + n.x, normals.y + n.y, normals.z + n.z};
        }
        // Only the sign matters, so neither vector is normalised. With corners (0,0,0), (1,0,0),
        // (0,1,0) the cross product is (0,0,1), and three normals of (0,0,1) give a dot product of
        // 3, which agrees. A triangle without area gives 0 and counts as against.
        against += dot(face, normals) <= 0.0f;
    }
    EXPECT_EQ(against, 0u);
}

// The nose is the ship's foremost point, on the centre line, toward -Z; the
// canopy sits on top in the front half and the fins stand up at the back.
TEST_F(Ship, PointsItsNoseAlongMinusZ) {
    // The starting depths lie far outside the model, so the first vertex replaces both.
    Vec nose{0, 0, 1e9f}, tail{0, 0, -1e9f};
    for (std::uint32_t v = 0; v < mesh().vertexCount; ++v) {
        const Vec p = position(v);
        if (p.z < nose.z) {
            nose = p;
        }
        if (p.z > tail.z) {
            tail = p;
        }
    }
    EXPECT_LT(std::fabs(nose.x), 0.05f);
    // The nose must reach forward at least about four fifths as far as the tail reaches back: with
    // the tail at z = 5, it must lie below -4.
    EXPECT_LT(nose.z, -0.8f * tail.z);

    // Averages the vertices in the subset's contiguous range. Each vertex counts once, however
    // many faces share it, so densely modelled areas weigh more.
    const auto centroidOf = [&](std::size_t material) {
        const xfile::XSubset& s = mesh().subsets[material];
        Vec sum{0, 0, 0};
        for (std::uint32_t v = s.vertexStart; v < s.vertexStart + s.vertexCount; ++v) {
            const Vec p = position(v);
            sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
        }
        const float n = static_cast<float>(s.vertexCount);
        return Vec{sum.x / n, sum.y / n, sum.z / n};
    };
    // Subsets are picked by material index: 1 is the canopy, 2 the engine glow and, below, 4 the
    // fins' accent. Reordering the model's materials means changing these numbers.
    const Vec canopy = centroidOf(1), glow = centroidOf(2);
    float finTop = -1e9f;
    const xfile::XSubset& accent = mesh().subsets[4];
    for (std::uint32_t v = accent.vertexStart; v < accent.vertexStart + accent.vertexCount; ++v) {
        // The highest vertex is taken rather than the centroid, since the check is how far the
        // fins rise.
        finTop = std::max(finTop, position(v).y);
    }
    EXPECT_LT(canopy.z, 0.0f);
    EXPECT_GT(canopy.y, 0.3f);
    EXPECT_GT(glow.z, 3.0f) << "the nozzles glow at the back";
    EXPECT_GT(finTop, 1.0f) << "the fins stand up from the back";
}

} // namespace
