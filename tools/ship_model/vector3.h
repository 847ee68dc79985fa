#pragma once
// The small double-precision vector the ship generator builds with. Only +, -,
// *, / and sqrt are used, so every build computes the same bits.
#include <cmath>

namespace ship_model {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Vec2 {
    double u = 0, v = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline Vec3 operator*(double k, Vec3 a) {
    return a * k;
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 lerp(Vec3 a, Vec3 b, double t) {
    return a + (b - a) * t;
}

// a / |a|, or fallback when a is (nearly) zero.
inline Vec3 normalizeOr(Vec3 a, Vec3 fallback) {
    const double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : fallback;
}

} // namespace ship_model
