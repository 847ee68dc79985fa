#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
//
// Quaternion operations under their D3DX names, out-parameter style: each
// returns its out pointer, and out may be the same object as any input.
// (x, y, z) is the vector part, w the scalar part.
#include "platform/math/math_types.h"

// The identity rotation (0, 0, 0, 1).
Quaternion* D3DXQuaternionIdentity(Quaternion* out);
// Length of q over all four components.
float D3DXQuaternionLength(const Quaternion* q);
// q / |q|; the zero quaternion stays zero (never NaN).
Quaternion* D3DXQuaternionNormalize(Quaternion* out, const Quaternion* q);
// (axis * sin(angle / 2), cos(angle / 2)); the axis is used as given (pass a unit axis). Angle in
// radians.
Quaternion* D3DXQuaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle);
// The rotation of the matrix Rz(roll) x Rx(pitch) x Ry(yaw): roll first, then pitch, then yaw.
// Radians.
Quaternion* D3DXQuaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch, float roll);
// The rotation q1 followed by q2, that is the Hamilton product q2 q1.
Quaternion* D3DXQuaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2);
// Conjugate over squared norm; the zero quaternion gives zero.
Quaternion* D3DXQuaternionInverse(Quaternion* out, const Quaternion* q);
// The quaternion of m's upper-left 3x3 rotation block (not normalised; robust for every trace).
Quaternion* D3DXQuaternionRotationMatrix(Quaternion* out, const Matrix4* m);

inline bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
