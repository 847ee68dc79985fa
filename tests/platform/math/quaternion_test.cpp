/*
 * Checks the D3DX quaternion functions against values worked out by hand, against each other and
 * against matrices built by other calls. Most tests make a rotation with axisAngle, turn it into a
 * matrix with matrixOf, and compare matrices or moved points within a small tolerance, which
 * leaves room for float rounding and for q and -q being one rotation. Exact comparison is kept for
 * results that must repeat the same arithmetic or be exact. The tests share only the three
 * constant axes, so they can run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace {

const Vector3 xUnit{1, 0, 0};
const Vector3 yUnit{0, 1, 0};
const Vector3 zUnit{0, 0, 1};

TEST(QuaternionRotationAxis, IsAxisTimesSinHalfAndCosHalf) {
    Quaternion q;
    D3DXQuaternionRotationAxis(&q, &yUnit, degrees(90));
    EXPECT_TRUE(nearlyEqual(q, Quaternion{0, 0.70710678f, 0, 0.70710678f}, 1e-6f)) << q;
    const Vector3 longAxis{0, 0, 2}; // used as given
    D3DXQuaternionRotationAxis(&q, &longAxis, degrees(60));
    // The axis has length 2 and is not normalised first: z is 2 x sin 30° = 1 and w is cos 30° =
    // 0.866, so the result is not a unit quaternion.
    EXPECT_TRUE(nearlyEqual(q, Quaternion{0, 0, 1.0f, 0.8660254f}, 1e-6f)) << q;
}

// A positive angle turns clockwise seen from the axis's positive end, with
// +X right, +Y up, +Z forward: about +Y, right goes to back and forward to right.
TEST(RotationConventions, QuarterTurnsAboutEachAxis) {
    struct Case {
        const char* name;
        Vector3 axis, point, expected;
    };
    // clang-format off
    const Case cases[] = {
        {"Y: x to -z", yUnit, xUnit, {0, 0, -1}},
        {"Y: z to x", yUnit, zUnit, {1, 0, 0}},
        {"X: y to z", xUnit, yUnit, {0, 0, 1}},
        {"X: z to -y", xUnit, zUnit, {0, -1, 0}},
        {"Z: x to y", zUnit, xUnit, {0, 1, 0}},
        {"Z: y to -x", zUnit, yUnit, {-1, 0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The same turn is made by two routes, through a quaternion and straight from the axis, so
        // a sign that differs between them shows up as one failing line.
        const Matrix4 fromQuaternion = matrixOf(axisAngle(c.axis, degrees(90)));
        EXPECT_TRUE(nearlyEqual(transformed(c.point, fromQuaternion), c.expected, 1e-6f)) << c.name;
        Matrix4 fromAxis;
        D3DXMatrixRotationAxis(&fromAxis, &c.axis, degrees(90));
        EXPECT_TRUE(nearlyEqual(transformed(c.point, fromAxis), c.expected, 1e-6f)) << c.name;
    }
}

TEST(QuaternionMultiply, AppliesTheFirstArgumentFirst) {
    const Quaternion aboutY = axisAngle(yUnit, degrees(90));
    const Quaternion aboutX = axisAngle(xUnit, degrees(90));
    Quaternion yThenX;
    D3DXQuaternionMultiply(&yThenX, &aboutY, &aboutX);
    // x -> -z about Y, then -z -> y about X.
    EXPECT_TRUE(nearlyEqual(transformed(xUnit, matrixOf(yThenX)), yUnit, 1e-6f));
    // In the other order the turn about X comes first and leaves x where it is, since x lies on
    // that axis; the turn about Y then takes it to -z. The two orders end at different points, so
    // a swapped product cannot pass.
    Quaternion xThenY;
    D3DXQuaternionMultiply(&xThenY, &aboutX, &aboutY);
    EXPECT_TRUE(nearlyEqual(transformed(xUnit, matrixOf(xThenY)), Vector3{0, 0, -1}, 1e-6f));

    // The product's matrix is the product of the matrices in the same order.
    Matrix4 product;
    // These need names because D3DXMatrixMultiply takes pointers, and the address of a temporary
    // cannot be taken.
    const Matrix4 my = matrixOf(aboutY);
    const Matrix4 mx = matrixOf(aboutX);
    D3DXMatrixMultiply(&product, &my, &mx);
    EXPECT_TRUE(nearlyEqual(matrixOf(yThenX), product, 1e-6f));
}

TEST(QuaternionMultiply, OutMayAliasEitherInput) {
    const Quaternion a = axisAngle({1, 2, 3}, 0.7f);
    const Quaternion b = axisAngle({-2, 1, 0.5f}, -1.3f);
    Quaternion expected;
    D3DXQuaternionMultiply(&expected, &a, &b);

    // Each output component depends on several input components, so a function that stored one
    // before reading them all would spoil the rest. The comparison is exact because the inputs and
    // the arithmetic are the same as for the separate output.
    Quaternion first = a;
    D3DXQuaternionMultiply(&first, &first, &b);
    EXPECT_EQ(first, expected);
    Quaternion second = b;
    D3DXQuaternionMultiply(&second, &a, &second);
    EXPECT_EQ(second, expected);

    Quaternion squareExpected;
    D3DXQuaternionMultiply(&squareExpected, &a, &a);
    Quaternion both = a;
    D3DXQuaternionMultiply(&both, &both, &both);
    EXPECT_EQ(both, squareExpected);
}

// Rz(roll) x Rx(pitch) x Ry(yaw): roll is applied first.
TEST(QuaternionRotationYawPitchRoll, RollThenPitchThenYaw) {
    struct Angles {
        float yaw, pitch, roll;
    };
    // clang-format off
    const Angles cases[] = {
        {0.3f, 0, 0},
        {0, 0.4f, 0},
        {0, 0, 0.5f},
        {0.3f, -0.7f, 1.1f},
        {-2.5f, 1.2f, -0.4f},
        {3.1f, 3.0f, -3.1f},
    };
    // clang-format on
    for (const auto& c : cases) {
        Quaternion q;
        D3DXQuaternionRotationYawPitchRoll(&q, c.yaw, c.pitch, c.roll);
        Matrix4 rz, rx, ry, rzx, expected;
        // The reference is built from three single-axis turns. With row vectors the leftmost
        // factor acts first, so rz x rx x ry rolls, then pitches, then yaws.
        D3DXMatrixRotationAxis(&rz, &zUnit, c.roll);
        D3DXMatrixRotationAxis(&rx, &xUnit, c.pitch);
        D3DXMatrixRotationAxis(&ry, &yUnit, c.yaw);
        D3DXMatrixMultiply(&rzx, &rz, &rx);
        D3DXMatrixMultiply(&expected, &rzx, &ry);
        EXPECT_TRUE(nearlyEqual(matrixOf(q), expected, 2e-6f))
            << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-6f);
    }
}

TEST(QuaternionInverse, IsConjugateOverSquaredNorm) {
    const Quaternion unit = axisAngle({1, -1, 2}, 0.9f);
    Quaternion inverse;
    D3DXQuaternionInverse(&inverse, &unit);
    Quaternion product;
    // For a unit quaternion the inverse is just the conjugate, and the product of the two is the
    // identity (0, 0, 0, 1).
    D3DXQuaternionMultiply(&product, &unit, &inverse);
    EXPECT_TRUE(nearlyEqual(product, Quaternion{0, 0, 0, 1}, 1e-6f)) << product;

    // Doubling makes the squared norm 4, so x becomes -2x / 4 = -x / 2 and w becomes 2w / 4 = w /
    // 2. A function that only took the conjugate would return -2x here. The expected values rely
    // on axisAngle giving unit length.
    const Quaternion doubled{2 * unit.x, 2 * unit.y, 2 * unit.z, 2 * unit.w};
    D3DXQuaternionInverse(&inverse, &doubled);
    const Quaternion expected{-unit.x / 2, -unit.y / 2, -unit.z / 2, unit.w / 2};
    EXPECT_TRUE(nearlyEqual(inverse, expected, 1e-6f)) << inverse;

    // With a squared norm of 0 a plain division would be 0 / 0, which is NaN. The test asks only
    // that no NaN comes out and fixes no particular result.
    Quaternion zero{0, 0, 0, 0};
    D3DXQuaternionInverse(&zero, &zero);
    EXPECT_FALSE(hasNaN(zero));
}

// Traces from 3 down to -1 exercise each branch of the conversion: the trace
// itself and each of the three diagonal terms being the largest.
TEST(QuaternionRotationMatrix, RoundTripsForTracesOfEverySign) {
    struct Case {
        const char* name;
        Vector3 axis;
        float angle;
    };
    // The trace of a rotation is 1 + 2 cos(angle): 3 at 0°, 1 at 90°, 0 at 120° and -1 at 180°. At
    // 180° w is 0, so x, y and z cannot be found by dividing by w. The diagonal axis (1, 1, 0)
    // makes the first two diagonal terms equal.
    const Case cases[] = {
        {"identity, trace 3", {0, 1, 0}, 0},
        {"small turn", {1, 2, 3}, 0.01f},
        {"quarter turn, trace 1", {0, 1, 0}, degrees(90)},
        {"trace 0", {1, 1, 1}, degrees(120)},
        {"near half turn about x", {1, 0.05f, 0.02f}, degrees(175)},
        {"half turn about x, trace -1", {1, 0, 0}, degrees(180)},
        {"half turn about y", {0, 1, 0}, degrees(180)},
        {"half turn about z", {0, 0, 1}, degrees(180)},
        {"half turn about a diagonal", {1, 1, 0}, degrees(180)},
        {"negative angle", {-1, 3, 2}, -2.0f},
        {"past half turn", {0.2f, -0.3f, 1}, degrees(250)},
    };
    for (const auto& c : cases) {
        const Quaternion q = axisAngle(c.axis, c.angle);
        Matrix4 m = matrixOf(q);
        m.m41 = 5; // translation plays no part
        m.m42 = -7;
        Quaternion back;
        D3DXQuaternionRotationMatrix(&back, &m);
        EXPECT_NEAR(D3DXQuaternionLength(&back), 1.0f, 1e-6f) << c.name;
        EXPECT_TRUE(nearlyEqual(matrixOf(back), matrixOf(q), 2e-6f))
            << c.name << ": " << back << " vs " << q;
        // The same rotation: q or -q.
        const float dot = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w;
        // The dot product of two unit quaternions is 1 or -1 only when they are the same rotation,
        // so the absolute value accepts either sign.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-6f) << c.name;
    }
}

TEST(QuaternionRotationMatrix, IdentityGivesIdentity) {
    const Matrix4 identity;
    // Starting from (1, 2, 3, 4) makes a component that the call leaves unwritten fail the check.
    Quaternion q{1, 2, 3, 4};
    D3DXQuaternionRotationMatrix(&q, &identity);
    EXPECT_EQ(q, (Quaternion{0, 0, 0, 1}));
}

} // namespace
