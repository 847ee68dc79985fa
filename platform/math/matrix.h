#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
//
// Matrix operations under their D3DX names, out-parameter style: each returns
// its out pointer, and out may be the same object as any input. Matrix4 is
// row-major, mRC = row R, column C.
#include "platform/math/math_types.h"

// The identity matrix.
Matrix4* D3DXMatrixIdentity(Matrix4* out);
// a x b: the transform a followed by b.
Matrix4* D3DXMatrixMultiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
// Rows (1-2(y^2+z^2), 2(xy+zw), 2(xz-yw), 0), (2(xy-zw), 1-2(x^2+z^2), 2(yz+xw), 0),
// (2(xz+yw), 2(yz-xw), 1-2(x^2+y^2), 0), (0, 0, 0, 1). Every element of out is
// written, so out needs no identity first.
Matrix4* D3DXMatrixRotationQuaternion(Matrix4* out, const Quaternion* q);
// Rotation by angle (radians) about axis, which is normalised first; a zero axis gives the
// identity.
Matrix4* D3DXMatrixRotationAxis(Matrix4* out, const Vector3* axis, float angle);
