/*
 * Checks the D3DX matrix functions for identity, product and rotation against hand-worked results
 * and against each other. Several output matrices hold other values beforehand, so an element the
 * function fails to write shows up. Tolerance 0 is used where an exact match is expected, and a
 * small one where sines and cosines come in.
 */
#include <gtest/gtest.h>

#include "math_test_support.h"

namespace {

// Relies on a default Matrix4 being the identity; row vectors put the offset in the fourth row.
Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}

TEST(MatrixIdentity, OverwritesEveryElement) {
    Matrix4 m = translation(1, 2, 3);
    m.m12 = 9;
    m.m44 = 0;
    D3DXMatrixIdentity(&m);
    EXPECT_TRUE(nearlyEqual(m, Matrix4{}, 0.0f));
}

TEST(MatrixMultiply, LeftOperandIsAppliedFirst) {
    const Matrix4 move = translation(1, 0, 0);
    Matrix4 turn; // quarter turn about +Y: x -> -z
    const Vector3 y{0, 1, 0};
    D3DXMatrixRotationAxis(&turn, &y, degrees(90));

    Matrix4 moveThenTurn;
    D3DXMatrixMultiply(&moveThenTurn, &move, &turn);
    // The origin goes to (1, 0, 0) and then turns to (0, 0, -1); in the other order the turn
    // leaves it in place and the move alone shows.
    EXPECT_TRUE(nearlyEqual(transformed(Vector3{0, 0, 0}, moveThenTurn), Vector3{0, 0, -1}, 1e-6f));
    Matrix4 turnThenMove;
    D3DXMatrixMultiply(&turnThenMove, &turn, &move);
    EXPECT_TRUE(nearlyEqual(transformed(Vector3{0, 0, 0}, turnThenMove), Vector3{1, 0, 0}, 1e-6f));
}

TEST(MatrixMultiply, MatchesHandProductAndAllowsAliasing) {
    Matrix4 a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix4 b{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1};
    // Row 1 of a x b: (1,2,3,4) against the columns of b.
    const Matrix4 expected{10, 17, 26, 4, 18, 37, 54, 8, 26, 57, 82, 12, 34, 77, 110, 16};
    Matrix4 out;
    D3DXMatrixMultiply(&out, &a, &b);
    EXPECT_TRUE(nearlyEqual(out, expected, 0.0f)) << out;

    // The output shares storage with an input here: a product written into it element by element
    // would destroy values that later elements still need.
    Matrix4 aliasA = a;
    D3DXMatrixMultiply(&aliasA, &aliasA, &b);
    EXPECT_TRUE(nearlyEqual(aliasA, expected, 0.0f));
    Matrix4 aliasB = b;
    D3DXMatrixMultiply(&aliasB, &a, &aliasB);
    EXPECT_TRUE(nearlyEqual(aliasB, expected, 0.0f));
    Matrix4 square;
    D3DXMatrixMultiply(&square, &a, &a);
    D3DXMatrixMultiply(&a, &a, &a);
    EXPECT_TRUE(nearlyEqual(a, square, 0.0f));
}

TEST(MatrixRotationQuaternion, WritesAllSixteenElements) {
    Matrix4 m{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const Quaternion q{0.5f, 0.5f, 0.5f, 0.5f}; // 120 degrees about (1, 1, 1): x -> y -> z -> x
    D3DXMatrixRotationQuaternion(&m, &q);
    // Each of the first three rows is where an axis lands: row 1 is (0, 1, 0), so x goes to y.
    // Products of 0.5 are exact, hence tolerance 0.
    const Matrix4 expected{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(nearlyEqual(m, expected, 0.0f)) << m;
}

TEST(MatrixRotationAxis, AgreesWithTheQuaternionOfTheUnitAxis) {
    struct Case {
        Vector3 axis;
        float angle;
    };
    // clang-format off
    const Case cases[] = {
        {{0, 0, 1}, 0.5f},
        {{3, 0, 4}, -1.2f},
        {{1, 1, 1}, 2.0f},
        {{0.1f, -5, 0.3f}, 3.0f},
        {{0, 1, 0}, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        Matrix4 m;
        D3DXMatrixRotationAxis(&m, &c.axis, c.angle);
        // c.axis goes to the matrix function as it is, while axisAngle normalises its copy, so
        // agreement shows that the axis length does not matter.
        EXPECT_TRUE(nearlyEqual(m, matrixOf(axisAngle(c.axis, c.angle)), 2e-6f))
            << c.axis << " " << c.angle;
    }
    Matrix4 m = translation(1, 2, 3);
    const Vector3 none{0, 0, 0};
    D3DXMatrixRotationAxis(&m, &none, 1.0f);
    EXPECT_TRUE(nearlyEqual(m, Matrix4{}, 0.0f)) << "a zero axis turns nothing";
}

} // namespace
