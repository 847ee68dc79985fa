/*
 * Builds and combines 4x4 transforms for row vectors, so in a product the left factor acts first
 * and its row 4 is carried through the right one. The two rotation builders reach the same matrix
 * by different routes, one from quaternion components and one from an axis and the sine and cosine
 * of an angle. Both write all sixteen elements, and no state is kept between calls.
 */
#include "platform/math/matrix.h"

#include "platform/math/trigonometry.h"
#include "platform/math/vector.h"

Matrix4* D3DXMatrixIdentity(Matrix4* out) {
    *out = Matrix4{};
    return out;
}

Matrix4* D3DXMatrixMultiply(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    const Matrix4 l = *a;
    const Matrix4 r = *b;
    const float lhs[4][4] = {{l.m11, l.m12, l.m13, l.m14},
                             {l.m21, l.m22, l.m23, l.m24},
                             {l.m31, l.m32, l.m33, l.m34},
                             {l.m41, l.m42, l.m43, l.m44}};
    const float rhs[4][4] = {{r.m11, r.m12, r.m13, r.m14},
                             {r.m21, r.m22, r.m23, r.m24},
                             {r.m31, r.m32, r.m33, r.m34},
                             {r.m41, r.m42, r.m43, r.m44}};
    float p[4][4];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Order matters: if a moves by (1, 0, 0) and b has first row (0, 1, 0, 0) and no
            // translation, row 4 comes out as (0, 1, 0, 1), but with the factors swapped it stays
            // (1, 0, 0, 1).
            p[row][col] = lhs[row][0] * rhs[0][col] + lhs[row][1] * rhs[1][col] +
                          lhs[row][2] * rhs[2][col] + lhs[row][3] * rhs[3][col];
        }
    }
    *out = {p[0][0], p[0][1], p[0][2], p[0][3], p[1][0], p[1][1], p[1][2], p[1][3],
            p[2][0], p[2][1], p[2][2], p[2][3], p[3][0], p[3][1], p[3][2], p[3][3]};
    return out;
}

// Expects a unit quaternion, since nothing is normalised here and another length would mix scaling
// into the block. Each term is a product of two components, so q and -q give the same matrix.
Matrix4* D3DXMatrixRotationQuaternion(Matrix4* out, const Quaternion* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = {1.0f - 2.0f * (y * y + z * z),
            2.0f * (x * y + z * w),
            2.0f * (x * z - y * w),
            0.0f,
            2.0f * (x * y - z * w),
            1.0f - 2.0f * (x * x + z * z),
            2.0f * (y * z + x * w),
            0.0f,
            2.0f * (x * z + y * w),
            2.0f * (y * z - x * w),
            1.0f - 2.0f * (x * x + y * y),
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
    return out;
}

// The same rotation as the quaternion (axis sin(angle/2), cos(angle/2)) of the
// unit axis, written out: the transpose of the column-vector rotation matrix,
// because points here are row vectors.
Matrix4* D3DXMatrixRotationAxis(Matrix4* out, const Vector3* axis, float angle) {
    Vector3 n;
    D3DXVec3Normalize(&n, axis);
    // With n all zero the formula below would leave c on the diagonal, a scaling by the cosine
    // instead of a rotation.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        return D3DXMatrixIdentity(out);
    }
    float s = 0.0f;
    float c = 0.0f;
    trig::sincos(angle, &s, &c);
    // For axis (0, 0, 1) and a quarter turn, s = 1, c is about 0 and t about 1, so row 1 is about
    // (0, 1, 0, 0) and +X goes to +Y.
    const float t = 1.0f - c;
    *out = {t * n.x * n.x + c,
            t * n.x * n.y + s * n.z,
            t * n.x * n.z - s * n.y,
            0.0f,
            t * n.x * n.y - s * n.z,
            t * n.y * n.y + c,
            t * n.y * n.z + s * n.x,
            0.0f,
            t * n.x * n.z + s * n.y,
            t * n.y * n.z - s * n.x,
            t * n.z * n.z + c,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
    return out;
}
