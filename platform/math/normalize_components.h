#pragma once
// Shared by the normalising operations of this folder (not a public header).
// Divides n components by their Euclidean length in single precision. A zero
// vector stays zero; a vector so small or so large that its squared length
// leaves the normal float range is first scaled by its largest component, so
// it still comes out with unit length instead of zero, infinity or NaN.
#include <cmath>
#include <limits>

namespace math_detail {

inline float lengthOf(const float* c, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += c[i] * c[i];
    }
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

inline void normalizeComponents(float* c, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += c[i] * c[i];
    }
    if (std::isnan(sum)) {
        return; // NaN in gives NaN out; there is nothing sound to make of it
    }
    if (sum < std::numeric_limits<float>::min() || sum > std::numeric_limits<float>::max()) {
        float largest = 0.0f;
        for (int i = 0; i < n; ++i) {
            largest = std::fmax(largest, std::fabs(c[i]));
        }
        if (largest == 0.0f) {
            return; // the zero vector has no direction; it stays zero
        }
        if (std::isinf(largest)) {
            for (int i = 0; i < n; ++i) {
                c[i] = std::isinf(c[i]) ? std::copysign(1.0f, c[i]) : 0.0f;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                c[i] /= largest;
            }
        }
        sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            sum += c[i] * c[i];
        }
    }
    const float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    for (int i = 0; i < n; ++i) {
        c[i] /= length;
    }
}

} // namespace math_detail
