/*
 * Checks the D3DX vector functions for two, three and four components, the transforms by a matrix,
 * the vector operators and the comparison helpers that the checks themselves rest on. Inputs are
 * chosen so that results can be worked out by hand, and are compared exactly where floats hold
 * them exactly, otherwise within a tolerance. Several tests repeat a call with the output being
 * one of the inputs, as callers may do. Each test builds its own values, so they do not depend on
 * order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace {

struct NormalizeCase {
    const char* name;
    Vector3 in;
    Vector3 expected;
};

TEST(Vec3Normalize, GivesUnitDirectionAndZeroForZero) {
    // Squaring 1e30 gives 1e60, past the largest float of about 3.4e38, and squaring 1e-30 gives
    // 1e-60, which rounds to 0. A length summed in floats would therefore be infinite or zero for
    // these inputs.
    const float big = 1e30f;
    const float tiny = 1e-30f;
    const NormalizeCase cases[] = {
        {"3-4-0", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"negative", {0, -2, 0}, {0, -1, 0}},
        {"general", {1, 2, 2}, {1.0f / 3, 2.0f / 3, 2.0f / 3}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        // Squared lengths below or above the float range still normalise.
        {"tiny", {tiny, 0, tiny}, {0.70710678f, 0, 0.70710678f}},
        {"subnormal", {1e-40f, 0, 0}, {1, 0, 0}},
        {"huge", {big, big, 0}, {0.70710678f, 0.70710678f, 0}},
        {"max", {std::numeric_limits<float>::max(), 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The nines make a call that returns without writing fail, even for the zero vector.
        Vector3 out{9, 9, 9};
        D3DXVec3Normalize(&out, &c.in);
        EXPECT_TRUE(nearlyEqual(out, c.expected, 1e-6f)) << c.name << ": " << out;
        Vector3 inPlace = c.in;
        D3DXVec3Normalize(&inPlace, &inPlace);
        // With a tolerance of 0 the in-place result has to equal the separate one, not just come
        // close to it.
        EXPECT_TRUE(nearlyEqual(inPlace, out, 0.0f)) << c.name << " in place";
    }
}

TEST(Normalize, ZeroStaysZeroInEveryWidth) {
    Vector2 v2{0, 0};
    D3DXVec2Normalize(&v2, &v2);
    EXPECT_EQ(v2, (Vector2{0, 0}));
    Vector4 v4{0, 0, 0, 0};
    D3DXVec4Normalize(&v4, &v4);
    EXPECT_EQ(v4, (Vector4{0, 0, 0, 0}));
    Quaternion q{0, 0, 0, 0};
    D3DXQuaternionNormalize(&q, &q);
    EXPECT_FALSE(hasNaN(q));
    EXPECT_EQ(q, (Quaternion{0, 0, 0, 0}));
}

TEST(Normalize, OtherWidthsDivideByTheirFullLength) {
    const Vector2 v2{3, -4};
    Vector2 n2;
    D3DXVec2Normalize(&n2, &v2);
    EXPECT_TRUE(nearlyEqual(n2, Vector2{0.6f, -0.8f}, 1e-6f));
    // w takes part: a tangent with w 0 normalises its x, y, z only by accident of w being 0.
    const Vector4 v4{1, 1, 1, 1};
    // The length is the square root of 4, so each component becomes 0.5. Dividing by the length of
    // x, y, z alone would give about 0.577.
    Vector4 n4;
    D3DXVec4Normalize(&n4, &v4);
    EXPECT_TRUE(nearlyEqual(n4, Vector4{0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f));
    const Quaternion q{0, 0, 3, 4};
    Quaternion nq;
    D3DXQuaternionNormalize(&nq, &q);
    EXPECT_TRUE(nearlyEqual(nq, Quaternion{0, 0, 0.6f, 0.8f}, 1e-6f));
}

// The axis cases fix the order of the operands: x cross y is z, and swapping them flips the sign.
// For (1, 2, 3) and (4, 5, 6) the terms are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
// Parallel vectors give zero.
TEST(Vec3Cross, FollowsTheComponentFormula) {
    struct Case {
        Vector3 a, b, expected;
    };
    // clang-format off
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Vector3 out;
        D3DXVec3Cross(&out, &c.a, &c.b);
        EXPECT_EQ(out, c.expected) << c.a << " x " << c.b;
        Vector3 aliasA = c.a;
        D3DXVec3Cross(&aliasA, &aliasA, &c.b);
        EXPECT_EQ(aliasA, c.expected) << "out aliases a";
        Vector3 aliasB = c.b;
        D3DXVec3Cross(&aliasB, &c.a, &aliasB);
        EXPECT_EQ(aliasB, c.expected) << "out aliases b";
    }
}

TEST(Vec3Measures, DotLengthAndSquaredLength) {
    const Vector3 a{1, 2, 2};
    const Vector3 b{-2, 0.5f, 3};
    // -2 + 1 + 6 = 5.
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 5.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 9.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&a), 3.0f);
    const Vector2 v2{5, 12};
    EXPECT_FLOAT_EQ(D3DXVec2Length(&v2), 13.0f);
    const Vector4 v4{1, 1, 1, 1};
    EXPECT_FLOAT_EQ(D3DXVec4Length(&v4), 2.0f);
}

TEST(Vec3Transform, CoordDividesByWAndNormalIgnoresTranslation) {
    Matrix4 m; // scale 2 on x, translate (10, 20, 30)
    m.m11 = 2;
    m.m41 = 10;
    m.m42 = 20;
    m.m43 = 30;
    const Vector3 p{1, 2, 3};
    // The translation sits in row 4, so x is 1*2 + 10 = 12, y is 2 + 20 and z is 3 + 30.
    // TransformNormal below leaves that row out and keeps only the scale.
    EXPECT_EQ(transformed(p, m), (Vector3{12, 22, 33}));
    Vector3 n;
    D3DXVec3TransformNormal(&n, &p, &m);
    EXPECT_EQ(n, (Vector3{2, 2, 3}));

    Matrix4 projective; // w = z + 1
    projective.m34 = 1;
    // Here w is 1 + 1 = 2, so (2, 4, 1) is halved.
    EXPECT_EQ(transformed(Vector3{2, 4, 1}, projective), (Vector3{1, 2, 0.5f}));

    Matrix4 vanishing; // w = 0 for every point: no finite image
    vanishing.m44 = 0;
    // A plain division by this w would give infinities; the test asks for finite components and
    // leaves their values open.
    const Vector3 atInfinity = transformed(p, vanishing);
    EXPECT_TRUE(isFinite(atInfinity)) << atInfinity;

    Vector3 inPlace = p; // row-vector product: x uses row 1, y row 2, z row 3
    // A new Matrix4 starts as the identity, so the diagonal terms of x and y have to be cleared
    // for a pure swap, while m33 stays 1 and keeps z.
    Matrix4 swapXY{};
    swapXY.m11 = 0;
    swapXY.m12 = 1;
    swapXY.m21 = 1;
    swapXY.m22 = 0;
    D3DXVec3TransformCoord(&inPlace, &inPlace, &swapXY);
    EXPECT_EQ(inPlace, (Vector3{2, 1, 3}));
    Vector3 normalInPlace{1, 0, 0};
    swapXY.m31 = 5; // z row: only z feeds it, so (1, 0, 0) ignores it
    D3DXVec3TransformNormal(&normalInPlace, &normalInPlace, &swapXY);
    EXPECT_EQ(normalInPlace, (Vector3{0, 1, 0}));
}

TEST(VectorOperators, ComponentWise) {
    Vector3 v{1, 2, 3};
    EXPECT_EQ((v + Vector3{1, 1, 1}), (Vector3{2, 3, 4}));
    EXPECT_EQ((v - Vector3{1, 1, 1}), (Vector3{0, 1, 2}));
    EXPECT_EQ(-v, (Vector3{-1, -2, -3}));
    EXPECT_EQ(v * 2.0f, (Vector3{2, 4, 6}));
    EXPECT_EQ(2.0f * v, (Vector3{2, 4, 6}));
    // (1, 2, 3) goes to (2, 2, 3), then (2, 1, 3), then (6, 3, 9).
    v += Vector3{1, 0, 0};
    v -= Vector3{0, 1, 0};
    v *= 3.0f;
    EXPECT_EQ(v, (Vector3{6, 3, 9}));
}

TEST(NearlyEqual, ToleranceAndNaN) {
    EXPECT_TRUE(nearlyEqual(1.0f, 1.0f + 1e-6f, 1e-5f));
    EXPECT_FALSE(nearlyEqual(1.0f, 1.001f, 1e-5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a helper that asked whether the difference exceeds the
    // tolerance would let NaN pass as equal. Other tests rely on this to notice NaN results.
    EXPECT_FALSE(nearlyEqual(nan, nan, 1.0f));
    EXPECT_FALSE(nearlyEqual(Vector3{0, 0, nan}, Vector3{0, 0, 0}, 1.0f));
    EXPECT_FALSE(isFinite(Vector3{0, std::numeric_limits<float>::infinity(), 0}));
    Matrix4 m;
    EXPECT_TRUE(isFinite(m));
    // One bad element in the translation row must be enough to fail both matrix helpers.
    m.m43 = nan;
    EXPECT_FALSE(isFinite(m));
    EXPECT_FALSE(nearlyEqual(m, Matrix4{}, 1.0f));
}

} // namespace
