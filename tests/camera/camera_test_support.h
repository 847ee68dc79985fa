#pragma once
// Small helpers for the camera tests: printing, and cameras put in a known
// state through the public operations only.
#include <ostream>

#include "camera/camera.h"
#include "platform/math/math.h"

inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << "; " << q.w << ")";
}

inline std::ostream& operator<<(std::ostream& os, CameraBehavior b) {
    return os << cameraBehaviorName(b);
}

// A fresh camera switched to the given behaviour from its construction state
// (Flight, eye at the origin, identity orientation).
inline Camera cameraIn(CameraBehavior behavior) {
    Camera c;
    c.setBehavior(behavior);
    return c;
}

// The camera's frame with q in place of the orientation: the columns of its matrix.
inline Vector3 viewDirectionOf(const Quaternion& q) {
    Quaternion unit;
    D3DXQuaternionNormalize(&unit, &q);
    Matrix4 m;
    D3DXMatrixRotationQuaternion(&m, &unit);
    return {m.m13, m.m23, m.m33};
}
