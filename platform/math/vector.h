#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
//
// Vector operations under their D3DX names, out-parameter style: each returns
// its out pointer, and out may be the same object as an input. Normalising a
// zero vector gives the zero vector (never NaN).
#include "platform/math/math_types.h"

// Length of v.
float D3DXVec2Length(const Vector2* v);
// v / |v| into out; the zero vector stays zero.
Vector2* D3DXVec2Normalize(Vector2* out, const Vector2* v);

// Dot product a . b.
float D3DXVec3Dot(const Vector3* a, const Vector3* b);
// Cross product a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
Vector3* D3DXVec3Cross(Vector3* out, const Vector3* a, const Vector3* b);
// Squared length of v.
float D3DXVec3LengthSq(const Vector3* v);
// Length of v.
float D3DXVec3Length(const Vector3* v);
// v / |v| into out; the zero vector stays zero.
Vector3* D3DXVec3Normalize(Vector3* out, const Vector3* v);
// (v, 1) x m divided by the resulting w; a point that lands at infinity (w == 0) gives zero.
Vector3* D3DXVec3TransformCoord(Vector3* out, const Vector3* v, const Matrix4* m);
// (v, 0) x m: the direction v turned and scaled by m's upper 3x3, no translation.
Vector3* D3DXVec3TransformNormal(Vector3* out, const Vector3* v, const Matrix4* m);

// Length of v.
float D3DXVec4Length(const Vector4* v);
// v / |v| into out over all four components; the zero vector stays zero.
Vector4* D3DXVec4Normalize(Vector4* out, const Vector4* v);

// Component-wise arithmetic that callers find easier to read than the calls above.
inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator-(const Vector3& v) {
    return {-v.x, -v.y, -v.z};
}
inline Vector3 operator*(const Vector3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
inline Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}
inline Vector3& operator+=(Vector3& a, const Vector3& b) {
    return a = a + b;
}
inline Vector3& operator-=(Vector3& a, const Vector3& b) {
    return a = a - b;
}
inline Vector3& operator*=(Vector3& v, float s) {
    return v = v * s;
}
inline bool operator==(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
inline bool operator==(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}

inline Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector4 operator*(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
inline bool operator==(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
