#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
//
// Comparisons within an absolute tolerance, for tests and checks. Exact
// comparisons are operator==; these never hold when either side is NaN.
#include "platform/math/math_types.h"

// |a - b| <= epsilon.
bool nearlyEqual(float a, float b, float epsilon);
// Every component within epsilon.
bool nearlyEqual(const Vector2& a, const Vector2& b, float epsilon);
bool nearlyEqual(const Vector3& a, const Vector3& b, float epsilon);
bool nearlyEqual(const Vector4& a, const Vector4& b, float epsilon);
bool nearlyEqual(const Quaternion& a, const Quaternion& b, float epsilon);
bool nearlyEqual(const Matrix4& a, const Matrix4& b, float epsilon);
// True when no component is NaN or infinite.
bool isFinite(const Vector3& v);
bool isFinite(const Quaternion& q);
bool isFinite(const Matrix4& m);
