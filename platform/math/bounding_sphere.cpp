#include "platform/math/bounding_sphere.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// Centre = the centroid of the positions, radius = the largest distance from
// it. Both commute with translating and uniformly scaling the positions (the
// sphere of the moved positions is the moved sphere), so a mesh centred on its
// sphere and scaled by 1 / radius has the unit sphere about the origin. The
// result also does not depend on the order of the positions, unlike Ritter's
// method, whose first guess depends on which point comes first. Sums and
// distances run in double so that many positions or large coordinates lose
// nothing before the result is rounded to float.

namespace {

Vector3 positionAt(const unsigned char* first, std::size_t index, DWORD stride) {
    float c[3];
    std::memcpy(c, first + index * stride, sizeof c); // records need not be aligned
    return {c[0], c[1], c[2]};
}

bool isFiniteValue(float v) {
    return std::isfinite(v);
}

} // namespace

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride,
                                  D3DXVECTOR3* center, float* radius) {
    if (firstPosition == nullptr || center == nullptr || radius == nullptr || count == 0 ||
        stride < 12) {
        return E_INVALIDARG;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(firstPosition);
    double sum[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = positionAt(bytes, i, stride);
        if (!isFiniteValue(p.x) || !isFiniteValue(p.y) || !isFiniteValue(p.z)) {
            return E_INVALIDARG;
        }
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const Vector3 centre{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                         static_cast<float>(sum[2] / count)};
    double largestSq = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = positionAt(bytes, i, stride);
        const double dx = static_cast<double>(p.x) - centre.x;
        const double dy = static_cast<double>(p.y) - centre.y;
        const double dz = static_cast<double>(p.z) - centre.z;
        const double distSq = dx * dx + dy * dy + dz * dz;
        if (distSq > largestSq) {
            largestSq = distSq;
        }
    }
    const float r = static_cast<float>(std::sqrt(largestSq));
    if (!isFiniteValue(centre.x) || !isFiniteValue(centre.y) || !isFiniteValue(centre.z) ||
        !isFiniteValue(r)) {
        return E_INVALIDARG;
    }
    *center = centre;
    *radius = r;
    return S_OK;
}
