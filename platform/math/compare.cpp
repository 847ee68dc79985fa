/*
 * Compares math records by spreading their components into plain float arrays and running one
 * shared loop over them. The record overloads of nearlyEqual go through allNear to the scalar
 * overload, and those of isFinite go through allFinite. Both loops stop at the first component
 * that fails.
 */
#include "platform/math/compare.h"

#include <cmath>

namespace {

// The call inside picks the scalar overload declared in the header, so the tolerance applies to
// each component separately and not to the distance as a whole.
template <int N> bool allNear(const float (&a)[N], const float (&b)[N], float epsilon) {
    for (int i = 0; i < N; ++i) {
        if (!nearlyEqual(a[i], b[i], epsilon)) {
            return false;
        }
    }
    return true;
}

template <int N> bool allFinite(const float (&c)[N]) {
    for (int i = 0; i < N; ++i) {
        if (!std::isfinite(c[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Two infinities of the same sign do not compare equal, because their difference is NaN. An
// epsilon of 0 accepts only equal finite values, and a negative one accepts nothing.
bool nearlyEqual(float a, float b, float epsilon) {
    return std::fabs(a - b) <= epsilon;
}

bool nearlyEqual(const Vector2& a, const Vector2& b, float epsilon) {
    return allNear<2>({a.x, a.y}, {b.x, b.y}, epsilon);
}

bool nearlyEqual(const Vector3& a, const Vector3& b, float epsilon) {
    return allNear<3>({a.x, a.y, a.z}, {b.x, b.y, b.z}, epsilon);
}

bool nearlyEqual(const Vector4& a, const Vector4& b, float epsilon) {
    return allNear<4>({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, epsilon);
}

// Compares components, not rotations: q and -q turn points the same way but count as different
// here.
bool nearlyEqual(const Quaternion& a, const Quaternion& b, float epsilon) {
    return allNear<4>({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, epsilon);
}

bool nearlyEqual(const Matrix4& a, const Matrix4& b, float epsilon) {
    return allNear<16>({a.m11, a.m12, a.m13, a.m14, a.m21, a.m22, a.m23, a.m24, a.m31, a.m32, a.m33,
                        a.m34, a.m41, a.m42, a.m43, a.m44},
                       {b.m11, b.m12, b.m13, b.m14, b.m21, b.m22, b.m23, b.m24, b.m31, b.m32, b.m33,
                        b.m34, b.m41, b.m42, b.m43, b.m44},
                       epsilon);
}

bool isFinite(const Vector3& v) {
    return allFinite<3>({v.x, v.y, v.z});
}

bool isFinite(const Quaternion& q) {
    return allFinite<4>({q.x, q.y, q.z, q.w});
}

bool isFinite(const Matrix4& m) {
    return allFinite<16>({m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24, m.m31, m.m32,
                          m.m33, m.m34, m.m41, m.m42, m.m43, m.m44});
}
