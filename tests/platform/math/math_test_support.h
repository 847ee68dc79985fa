/*
 * Lets gtest print vectors, quaternions and matrices when a check fails, and wraps D3DX calls in
 * functions that return their result by value. A rotation goes from axisAngle to matrixOf and then
 * to transformed. The functions are inline so that several test sources can include them.
 */
#pragma once
// Helpers shared by the math tests: readable printing of the records and a
// few rotations built by hand from the row-vector, left-handed conventions.
#include <cmath>
#include <ostream>

#include "platform/math/math.h"

inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << "; " << q.w << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Matrix4& m) {
    return os << "[" << m.m11 << " " << m.m12 << " " << m.m13 << " " << m.m14 << " | " << m.m21
              << " " << m.m22 << " " << m.m23 << " " << m.m24 << " | " << m.m31 << " " << m.m32
              << " " << m.m33 << " " << m.m34 << " | " << m.m41 << " " << m.m42 << " " << m.m43
              << " " << m.m44 << "]";
}

inline constexpr float pi = 3.14159265358979f;

inline float degrees(float d) {
    return d * pi / 180.0f;
}

// axis is a by-value copy, so normalising it in place leaves the caller's vector alone; {3, 0, 4}
// becomes {0.6, 0, 0.8}.
inline Quaternion axisAngle(Vector3 axis, float angle) {
    Quaternion q;
    D3DXVec3Normalize(&axis, &axis);
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    return q;
}

inline Matrix4 matrixOf(const Quaternion& q) {
    Matrix4 m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

// Treats v as a point with w = 1, so the translation in the fourth row counts.
inline Vector3 transformed(const Vector3& v, const Matrix4& m) {
    Vector3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

inline bool hasNaN(const Quaternion& q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}
