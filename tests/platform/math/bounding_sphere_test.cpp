/*
 * Feeds positions to D3DXComputeBoundingSphere and checks its failures, its tightness and how it
 * follows moves, scaling and reordering. Vertices packs a test's points into a byte buffer at a
 * chosen stride, and sphereOf passes that buffer on and collects the result code with the sphere.
 * The argument test calls the function directly, since it needs nulls and strides that Vertices
 * cannot give.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace {

// Positions interleaved with other vertex data, as in a mesh's vertex buffer.
struct Vertices {
    DWORD stride;
    std::vector<unsigned char> bytes;

    // Copies each point with memcpy, which works at odd addresses too. recordStride must be at
    // least sizeof(Vector3), or the last copy runs past the buffer. The 0xCD fill reads as a huge
    // negative float, so a reader that steps wrongly gets a very different sphere.
    Vertices(const std::vector<Vector3>& points, DWORD recordStride, std::size_t leadingBytes = 0)
        : stride(recordStride), bytes(leadingBytes + points.size() * recordStride, 0xCD) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::memcpy(bytes.data() + leadingBytes + i * stride, &points[i], sizeof(Vector3));
        }
        offset_ = leadingBytes;
    }
    const D3DXVECTOR3* first() const {
        return reinterpret_cast<const D3DXVECTOR3*>(bytes.data() + offset_);
    }
    // Leading bytes are taken off first: 500 points at stride 13 after 1 byte give (6501 - 1) / 13
    // = 500.
    DWORD count() const { return static_cast<DWORD>((bytes.size() - offset_) / stride); }

  private:
    std::size_t offset_ = 0;
};

struct Sphere {
    HRESULT result;
    Vector3 center;
    float radius;
};

// Starts from E_FAIL and radius -1, so an output that was not written shows up. Check result
// before using the sphere.
Sphere sphereOf(const Vertices& v) {
    Sphere s{E_FAIL, {}, -1.0f};
    s.result = D3DXComputeBoundingSphere(v.first(), v.count(), v.stride, &s.center, &s.radius);
    return s;
}

// The same seed gives the same points on each run. Ranges differ by axis (x -3 to 5, y -1.5 to
// 2.5, z -6 to 10), so the cloud is neither cubic nor centred on the origin.
std::vector<Vector3> cloud(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-3.0f, 5.0f);
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({u(rng), u(rng) * 0.5f, u(rng) * 2.0f});
    }
    return points;
}

double distance(const Vector3& a, const Vector3& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(BoundingSphere, RejectsBadArgumentsAndWritesNothing) {
    const Vertices v({{1, 2, 3}, {4, 5, 6}}, 12);
    Vector3 center{7, 7, 7};
    float radius = 7;
    struct Case {
        const char* name;
        const D3DXVECTOR3* first;
        DWORD count, stride;
        Vector3* center;
        float* radius;
    };
    // Each row spoils one argument. Stride 11 is one byte less than a position and must fail even
    // with count 1, where no step to a second position is needed.
    const Case cases[] = {
        {"null positions", nullptr, 2, 12, &center, &radius},
        {"null centre", v.first(), 2, 12, nullptr, &radius},
        {"null radius", v.first(), 2, 12, &center, nullptr},
        {"count 0", v.first(), 0, 12, &center, &radius},
        {"stride 11", v.first(), 1, 11, &center, &radius},
        {"stride 0", v.first(), 2, 0, &center, &radius},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(
            FAILED(D3DXComputeBoundingSphere(c.first, c.count, c.stride, c.center, c.radius)))
            << c.name;
        EXPECT_EQ(center, (Vector3{7, 7, 7})) << c.name;
        EXPECT_EQ(radius, 7.0f) << c.name;
    }
}

TEST(BoundingSphere, RejectsPositionsThatAreNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    // The doubled point in the last case matters: halfway between the extremes the radius would be
    // big, which still fits a float, but from the mean, big / 3, the farthest point is 4/3 of big
    // away.
    const std::vector<Vector3> cases[] = {
        {{0, 0, 0}, {nan, 0, 0}},
        {{0, inf, 0}},
        {{-big, 0, 0}, {big, 0, 0}, {big, 0, 0}}, // a radius past the float range
    };
    for (const auto& points : cases) {
        EXPECT_TRUE(FAILED(sphereOf(Vertices(points, 12)).result));
    }
}

TEST(BoundingSphere, SinglePointHasRadiusZero) {
    const Sphere s = sphereOf(Vertices({{1.5f, -2, 8}}, 12));
    ASSERT_TRUE(SUCCEEDED(s.result));
    EXPECT_EQ(s.center, (Vector3{1.5f, -2, 8}));
    EXPECT_EQ(s.radius, 0.0f);
}

TEST(BoundingSphere, EnclosesEveryPositionAndTouchesOne) {
    // Strides of 12, 32 and an odd 13 from an odd start: positions need no alignment.
    const std::vector<Vector3> points = cloud(7, 500);
    for (const DWORD stride : {12u, 32u, 13u}) {
        const Vertices v(points, stride, stride == 13 ? 1 : 0);
        const Sphere s = sphereOf(v);
        ASSERT_TRUE(SUCCEEDED(s.result)) << stride;
        double farthest = 0;
        for (const auto& p : points) {
            const double d = distance(p, s.center);
            EXPECT_LE(d, s.radius * (1 + 1e-6)) << stride;
            farthest = std::max(farthest, d);
        }
        // The loop above rejects a sphere that is too small; this rejects one that is too large,
        // as the farthest point must lie on the surface.
        EXPECT_NEAR(farthest, s.radius, s.radius * 1e-6) << stride;
    }
}

TEST(BoundingSphere, MovesAndScalesWithThePositions) {
    const std::vector<Vector3> points = cloud(11, 300);
    const Sphere original = sphereOf(Vertices(points, 12));
    ASSERT_TRUE(SUCCEEDED(original.result));

    struct Similarity {
        float scale;
        Vector3 shift;
    };
    const Similarity cases[] = {
        {1, {10, -20, 30}}, {0.01f, {0, 0, 0}}, {250, {-3, 4, 1}}, {3, {1000, 0, 0}}};
    for (const auto& c : cases) {
        std::vector<Vector3> moved;
        for (const auto& p : points) {
            moved.push_back(p * c.scale + c.shift);
        }
        const Sphere s = sphereOf(Vertices(moved, 12));
        ASSERT_TRUE(SUCCEEDED(s.result));
        // Rounding error grows with the coordinates, so the tolerance does too: scale 3 with shift
        // 1000 allows at least 0.01, while scale 0.01 without a shift allows 1e-7 times the
        // original radius.
        const float tolerance = 1e-5f * (c.scale * original.radius + D3DXVec3Length(&c.shift));
        EXPECT_TRUE(nearlyEqual(s.center, original.center * c.scale + c.shift, tolerance))
            << s.center;
        EXPECT_NEAR(s.radius, original.radius * c.scale, tolerance);
    }

    // Centred on its sphere and scaled by 1 / radius, the cloud has the unit sphere.
    std::vector<Vector3> normalised;
    for (const auto& p : points) {
        normalised.push_back((p - original.center) * (1.0f / original.radius));
    }
    const Sphere unit = sphereOf(Vertices(normalised, 12));
    ASSERT_TRUE(SUCCEEDED(unit.result));
    EXPECT_TRUE(nearlyEqual(unit.center, Vector3{0, 0, 0}, 1e-5f)) << unit.center;
    EXPECT_NEAR(unit.radius, 1.0f, 1e-5f);
}

// Reordering can change how float sums round, so the two spheres are compared within 1e-6 rather
// than exactly.
TEST(BoundingSphere, DoesNotDependOnTheOrderOfPositions) {
    std::vector<Vector3> points = cloud(3, 200);
    const Sphere forward = sphereOf(Vertices(points, 12));
    std::reverse(points.begin(), points.end());
    const Sphere backward = sphereOf(Vertices(points, 12));
    EXPECT_TRUE(nearlyEqual(forward.center, backward.center, 1e-6f));
    EXPECT_NEAR(forward.radius, backward.radius, 1e-6f);
}

} // namespace
