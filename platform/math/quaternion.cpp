#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/normalize_components.h"
#include "platform/math/trigonometry.h"

namespace {

float widenedSqrt(float value) {
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}

} // namespace

Quaternion* D3DXQuaternionIdentity(Quaternion* out) {
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}

float D3DXQuaternionLength(const Quaternion* q) {
    const float c[4] = {q->x, q->y, q->z, q->w};
    return math_detail::lengthOf(c, 4);
}

Quaternion* D3DXQuaternionNormalize(Quaternion* out, const Quaternion* q) {
    float c[4] = {q->x, q->y, q->z, q->w};
    math_detail::normalizeComponents(c, 4);
    *out = {c[0], c[1], c[2], c[3]};
    return out;
}

Quaternion* D3DXQuaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle) {
    const float half = angle * 0.5f;
    float s = 0.0f;
    float c = 0.0f;
    trig::sincos(half, &s, &c);
    *out = {axis->x * s, axis->y * s, axis->z * s, c};
    return out;
}

// The closed form of the Hamilton product yaw * pitch * roll of the three
// single-axis quaternions (about Y, X and Z), so that roll is applied first.
Quaternion* D3DXQuaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch,
                                               float roll) {
    float sy = 0.0f, cy = 0.0f, sp = 0.0f, cp = 0.0f, sr = 0.0f, cr = 0.0f;
    trig::sincos(yaw * 0.5f, &sy, &cy);
    trig::sincos(pitch * 0.5f, &sp, &cp);
    trig::sincos(roll * 0.5f, &sr, &cr);
    *out = {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
    return out;
}

// Hamilton product a * b with a = q2 and b = q1: the rotation q1 followed by q2.
Quaternion* D3DXQuaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2) {
    const Quaternion a = *q2;
    const Quaternion b = *q1;
    *out = {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    return out;
}

Quaternion* D3DXQuaternionInverse(Quaternion* out, const Quaternion* q) {
    const float normSq = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    if (normSq == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    *out = {-q->x / normSq, -q->y / normSq, -q->z / normSq, q->w / normSq};
    return out;
}

// The component with the largest magnitude is found from the largest of the
// trace and the three diagonal terms, and taken from a square root of a sum
// that is then at least 1; the other three follow from sums and differences of
// off-diagonal pairs divided by it. That keeps every trace, including the
// half-turns where the trace is -1, free of a division by a small number.
Quaternion* D3DXQuaternionRotationMatrix(Quaternion* out, const Matrix4* m) {
    const float trace = m->m11 + m->m22 + m->m33;
    Quaternion q;
    if (trace >= m->m11 && trace >= m->m22 && trace >= m->m33) {
        const float s = widenedSqrt(1.0f + trace) * 2.0f; // 4w
        q = {(m->m23 - m->m32) / s, (m->m31 - m->m13) / s, (m->m12 - m->m21) / s, 0.25f * s};
    } else if (m->m11 >= m->m22 && m->m11 >= m->m33) {
        const float s = widenedSqrt(1.0f + m->m11 - m->m22 - m->m33) * 2.0f; // 4x
        q = {0.25f * s, (m->m12 + m->m21) / s, (m->m13 + m->m31) / s, (m->m23 - m->m32) / s};
    } else if (m->m22 >= m->m33) {
        const float s = widenedSqrt(1.0f + m->m22 - m->m11 - m->m33) * 2.0f; // 4y
        q = {(m->m12 + m->m21) / s, 0.25f * s, (m->m23 + m->m32) / s, (m->m31 - m->m13) / s};
    } else {
        const float s = widenedSqrt(1.0f + m->m33 - m->m11 - m->m22) * 2.0f; // 4z
        q = {(m->m13 + m->m31) / s, (m->m23 + m->m32) / s, 0.25f * s, (m->m12 - m->m21) / s};
    }
    *out = q;
    return out;
}
