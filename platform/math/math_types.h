#pragma once
// The plain records of the math layer. Single-precision floats throughout.
// Points are row vectors (p x M, translation in row 4), A x B applies A first,
// axes are left-handed (+X right, +Y up, +Z forward), and a positive angle turns
// clockwise seen from the axis's positive end. Angles are in radians.

struct Vector2 {
    float x = 0.0f, y = 0.0f;
};

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// w is the scalar part.
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Row-major: mRC is row R, column C, both counted from 1.
struct Matrix4 {
    float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    float m41 = 0, m42 = 0, m43 = 0, m44 = 1;
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
static_assert(sizeof(Quaternion) == 16 && sizeof(Matrix4) == 64);

// The names the graphics layer uses for the same records.
using D3DXVECTOR2 = Vector2;
using D3DXVECTOR3 = Vector3;
using D3DXVECTOR4 = Vector4;
using D3DXQUATERNION = Quaternion;
using D3DXMATRIX = Matrix4;
