/*
 * Computes lengths, normalised vectors, products and matrix transforms for two-, three- and
 * four-component vectors. The length and normalise functions copy the components into a local
 * array and pass it to the shared math_detail helpers, so each size gets the same arithmetic and
 * the same zero handling. Each vector result is complete in locals before out is written, which is
 * what lets out be one of the inputs.
 */
#include "platform/math/vector.h"

#include "platform/math/normalize_components.h"

float D3DXVec2Length(const Vector2* v) {
    const float c[2] = {v->x, v->y};
    return math_detail::lengthOf(c, 2);
}

Vector2* D3DXVec2Normalize(Vector2* out, const Vector2* v) {
    float c[2] = {v->x, v->y};
    math_detail::normalizeComponents(c, 2);
    *out = {c[0], c[1]};
    return out;
}

float D3DXVec3Dot(const Vector3* a, const Vector3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vector3* D3DXVec3Cross(Vector3* out, const Vector3* a, const Vector3* b) {
    const Vector3 result{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                         a->x * b->y - a->y * b->x};
    *out = result;
    return out;
}

float D3DXVec3LengthSq(const Vector3* v) {
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

float D3DXVec3Length(const Vector3* v) {
    const float c[3] = {v->x, v->y, v->z};
    return math_detail::lengthOf(c, 3);
}

Vector3* D3DXVec3Normalize(Vector3* out, const Vector3* v) {
    float c[3] = {v->x, v->y, v->z};
    math_detail::normalizeComponents(c, 3);
    *out = {c[0], c[1], c[2]};
    return out;
}

Vector3* D3DXVec3TransformCoord(Vector3* out, const Vector3* v, const Matrix4* m) {
    const float x = v->x * m->m11 + v->y * m->m21 + v->z * m->m31 + m->m41;
    const float y = v->x * m->m12 + v->y * m->m22 + v->z * m->m32 + m->m42;
    const float z = v->x * m->m13 + v->y * m->m23 + v->z * m->m33 + m->m43;
    const float w = v->x * m->m14 + v->y * m->m24 + v->z * m->m34 + m->m44;
    // With a fourth column of (0, 0, 0, 1) w is 1 and the division changes nothing. With (0, 0, 1,
    // 0) w is the incoming z, so x = 6 at z = 2 gives 3.
    if (w == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
    } else {
        *out = {x / w, y / w, z / w};
    }
    return out;
}

// The result is not renormalised, and non-uniform scale bends it: scaling x by 2 turns (1, 1, 0)
// into (2, 1, 0).
Vector3* D3DXVec3TransformNormal(Vector3* out, const Vector3* v, const Matrix4* m) {
    const Vector3 result{v->x * m->m11 + v->y * m->m21 + v->z * m->m31,
                         v->x * m->m12 + v->y * m->m22 + v->z * m->m32,
                         v->x * m->m13 + v->y * m->m23 + v->z * m->m33};
    *out = result;
    return out;
}

float D3DXVec4Length(const Vector4* v) {
    const float c[4] = {v->x, v->y, v->z, v->w};
    return math_detail::lengthOf(c, 4);
}

Vector4* D3DXVec4Normalize(Vector4* out, const Vector4* v) {
    float c[4] = {v->x, v->y, v->z, v->w};
    math_detail::normalizeComponents(c, 4);
    *out = {c[0], c[1], c[2], c[3]};
    return out;
}
