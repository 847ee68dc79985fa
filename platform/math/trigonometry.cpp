#include "platform/math/trigonometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// std::bit_cast is missing from the browser build's standard library.
std::uint32_t bitsOf(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float x = 0.0f;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

constexpr double pi = 0x1.921fb54442d18p+1;
constexpr double halfPi = 0x1.921fb54442d18p+0;
constexpr double threeQuarterPi = 0x1.2d97c7f3321d2p+1;
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

// pi/2 in three parts. The first two have at most 27 significant bits, so k
// times each is exact for every k below 2^25 and x - k * halfPi1 is exact too.
constexpr double halfPi1 = 0x1.921fb54p+0;
constexpr double halfPi2 = 0x1.10b461p-30;
constexpr double halfPi3 = 0x1.a62633145c06ep-58;

// Floats from 2^25 up are reduced with the bits of 2/pi: 288 of them after
// the binary point, the most significant first.
constexpr std::uint32_t twoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1,
                                           0xF534DDC0, 0xDB629599, 0x3C439041,
                                           0xFE5163AB, 0xDEBBC561, 0xB7246E3A};
constexpr std::uint32_t largeExponentField = 152; // 2^25

// An angle in [-pi/4, pi/4] (a hair more, from rounding) and which quarter
// turn it lies in: the argument is r + quadrant * pi/2 (modulo 2 pi).
struct Reduced {
    double r = 0.0;
    int quadrant = 0;
};

// 32 bits of 2/pi from bit position (0: the bit worth 1/2).
std::uint32_t twoOverPiWord(int position) {
    const int word = position / 32;
    const int shift = position % 32;
    if (shift == 0) {
        return twoOverPiBits[word];
    }
    return (twoOverPiBits[word] << shift) | (twoOverPiBits[word + 1] >> (32 - shift));
}

// x = m * 2^e with m of 24 bits and e >= 2. Bits of 2/pi worth 2^-k for
// k <= e - 2 add multiples of 4m to x * 2/pi, whole turns, so only the 128
// bits from k = e - 1 on are multiplied; the bits after them change the
// result by less than 2^-100 of a quarter turn.
[[gnu::noinline]] Reduced reduceLarge(std::uint32_t magnitudeBits) {
    const int e = static_cast<int>(magnitudeBits >> 23) - 150;
    const std::uint64_t m = (magnitudeBits & 0x7FFFFFu) | 0x800000u;
    std::uint32_t product[5] = {};
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t t = m * twoOverPiWord(e - 2 + 32 * (3 - i)) + carry;
        product[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[4] = static_cast<std::uint32_t>(carry);
    // x * 2/pi = product * 2^-126 modulo 4: the quadrant is bits 126 and 127,
    // the fraction bits 0 to 125, taken as [-1/2, 1/2) around the nearest
    // whole quarter turn.
    const std::uint64_t w1 = product[1], w2 = product[2], w3 = product[3];
    const std::uint64_t fractionHigh = (w1 >> 30) | (w2 << 2) | (w3 << 34);
    const std::uint64_t fractionLow =
        (static_cast<std::uint64_t>(product[0]) | (w1 << 32)) & ((std::uint64_t{1} << 62) - 1);
    int quadrant = static_cast<int>(w3 >> 30);
    if ((fractionHigh >> 63) != 0) {
        ++quadrant;
    }
    const double fraction = static_cast<double>(static_cast<std::int64_t>(fractionHigh)) * 0x1p-64 +
                            static_cast<double>(fractionLow) * 0x1p-126;
    return {fraction * halfPi, quadrant & 3};
}

// |x| below 2^25, finite. For |x| <= pi/4, k is 0 and r is x exactly.
[[gnu::always_inline]] inline Reduced reduceSmall(double magnitude) {
    const auto k = static_cast<std::int64_t>(magnitude * twoOverPi + 0.5);
    const double kd = static_cast<double>(k);
    const double r = ((magnitude - kd * halfPi1) - kd * halfPi2) - kd * halfPi3;
    return {r, static_cast<int>(k & 3)};
}

// Inlined, like the polynomials below: a call costs as much as the work.
[[gnu::always_inline]] inline Reduced reduce(float x) {
    const std::uint32_t magnitudeBits = bitsOf(x) & 0x7FFFFFFFu;
    if ((magnitudeBits >> 23) >= largeExponentField) {
        return reduceLarge(magnitudeBits);
    }
    return reduceSmall(static_cast<double>(floatOf(magnitudeBits)));
}

// sin r = r + r z S(z) and cos r = 1 + z C(z), z = r^2: polynomials of
// degree 3 fitted on |r| <= pi/4 (Chebyshev fits), within 2^-32 of the value,
// so that rounding to float stays within 0.51 ulp. Both have the form
// a + a z P(z) (a = r or 1), so one evaluation serves either, its
// coefficients picked by the quadrant's parity without a branch (the
// quadrant is as good as random from call to call).
constexpr double sineCosineCoefficients[2][4] = {
    {-0x1.555555545df18p-3, 0x1.11110deef0ae3p-7, -0x1.a013a740c35cep-13, 0x1.6dbded5452c9bp-19},
    {-0x1.fffffffab14f9p-2, 0x1.55554cba9b713p-5, -0x1.6c0e080d7e233p-10, 0x1.9a6f06c8e8a82p-16},
};

// sin r (parity 0) or cos r (parity 1), in Estrin's fixed order.
[[gnu::always_inline]] inline double sineOrCosine(double r, int parity) {
    const double* c = sineCosineCoefficients[parity];
    const double a = parity != 0 ? 1.0 : r;
    const double z = r * r;
    const double p = (c[0] + z * c[1]) + (z * z) * (c[2] + z * c[3]);
    return a + a * z * p;
}

// chosen ? a : b without a branch, for choices that are as good as random
// from call to call when both sides are cheap.
double select(bool chosen, double a, double b) {
    std::uint64_t aBits = 0, bBits = 0;
    std::memcpy(&aBits, &a, sizeof aBits);
    std::memcpy(&bBits, &b, sizeof bBits);
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(chosen);
    const std::uint64_t bits = (aBits & mask) | (bBits & ~mask);
    double result = 0.0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The sign bit of a float result in quadrants 2 and 3 (bit 2 of quadrant).
std::uint32_t quadrantSignBit(int quadrant) {
    return static_cast<std::uint32_t>(quadrant & 2) << 30;
}

// value rounded to float, its sign flipped by signBit (a bit, no branch).
float withSignBit(double value, std::uint32_t signBit) {
    return floatOf(bitsOf(static_cast<float>(value)) ^ signBit);
}

bool isNegative(float x) {
    return (bitsOf(x) >> 31) != 0;
}

bool isNanOrInfinite(float x) {
    return (bitsOf(x) & 0x7F800000u) == 0x7F800000u;
}

std::uint32_t signBitOf(float x) {
    return bitsOf(x) & 0x80000000u;
}

// magnitude rounded to float, its sign flipped where x is negative.
float withSignOf(float x, double magnitude) {
    return withSignBit(magnitude, signBitOf(x));
}

// asin r for 0 <= r <= 1/2: r + r z A(z), z = r^2, A a Chebyshev fit of
// degree 7 within 2^-38, evaluated in Estrin's fixed order for a short chain.
[[gnu::always_inline]] inline double arcsineCore(double r) {
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double low = (0x1.55555554ee2fdp-3 + z * 0x1.333334cf0b1e4p-4) +
                       z2 * (0x1.6db5cf866fd91p-5 + z * 0x1.f208f542ff591p-6);
    const double high = (0x1.6a9db1de6136ep-6 + z * 0x1.3c538f911a958p-6) +
                        z2 * (0x1.6490817d2ce8cp-8 + z * 0x1.e02fc134c9795p-6);
    return r + r * z * (low + z4 * high);
}

// acos d for -1 <= d <= 1 and asin |d|, each as pi/2 - asin d near 0 and
// through r = sqrt((1 - |d|) / 2) (1 - |d| is exact) near either end: asin
// |d| = pi/2 - 2 asin r, acos d = 2 asin r (exactly 0 at 1) or pi - 2 asin r
// (pi at -1).
struct Arcs {
    double arcsineOfMagnitude;
    double arccosine;
};

[[gnu::always_inline]] inline Arcs arcs(double d) {
    const double magnitude = std::fabs(d);
    const bool nearEnd = magnitude > 0.5;
    const double a = arcsineCore(nearEnd ? std::sqrt((1.0 - magnitude) * 0.5) : magnitude);
    const double twice = 2.0 * a;
    const bool negative = d < 0.0;
    return {select(nearEnd, halfPi - twice, a),
            select(nearEnd, select(negative, pi - twice, twice), halfPi - select(negative, -a, a))};
}

// atan(k/8) for k = 0 to 8.
constexpr double atanOfEighths[] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};

// atan of t >= 0 (infinity included) in double: w = min(t, 1/t), then
// atan w = atan c + atan((w - c) / (1 + w c)) with c the nearest eighth,
// which leaves |u| <= 1/16 for a series to u^11 (the first term left out is
// below 2^-47 of the value), and atan t = pi/2 - atan w above 1.
[[gnu::always_inline]] inline double atanOfNonNegative(double t) {
    const bool inverted = t > 1.0;
    const double v = inverted ? 1.0 / t : t;
    const int eighth = static_cast<int>(v * 8.0 + 0.5);
    const double c = eighth * 0.125;
    const double u = (v - c) / (1.0 + v * c);
    const double z = u * u;
    const double p =
        -1.0 / 3.0 + z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0 + z * (-1.0 / 11.0))));
    const double a = atanOfEighths[eighth] + (u + u * z * p);
    return inverted ? halfPi - a : a;
}

} // namespace

namespace trig {

void sincos(float x, float* sine, float* cosine) {
    if (isNanOrInfinite(x)) {
        *sine = *cosine = x - x; // NaN
        return;
    }
    const Reduced reduced = reduce(x);
    const int q = reduced.quadrant;
    // Quadrant 0: (s, c); 1: (c, -s); 2: (-s, -c); 3: (-c, s).
    *sine = withSignBit(sineOrCosine(reduced.r, q & 1), signBitOf(x) ^ quadrantSignBit(q));
    *cosine = withSignBit(sineOrCosine(reduced.r, (q + 1) & 1), quadrantSignBit(q + 1));
}

float sin(float x) {
    if (isNanOrInfinite(x)) {
        return x - x;
    }
    const Reduced reduced = reduce(x);
    const int q = reduced.quadrant;
    return withSignBit(sineOrCosine(reduced.r, q & 1), signBitOf(x) ^ quadrantSignBit(q));
}

float cos(float x) {
    if (isNanOrInfinite(x)) {
        return x - x;
    }
    const Reduced reduced = reduce(x);
    const int q = reduced.quadrant + 1;
    return withSignBit(sineOrCosine(reduced.r, q & 1), quadrantSignBit(q));
}

float tan(float x) {
    if (isNanOrInfinite(x)) {
        return x - x;
    }
    const Reduced reduced = reduce(x);
    const int q = reduced.quadrant;
    // Even quadrants: s / c; odd ones: -c / s.
    const double t = sineOrCosine(reduced.r, q & 1) / sineOrCosine(reduced.r, (q + 1) & 1);
    return withSignOf(x, t * static_cast<double>(1 - 2 * (q & 1)));
}

float atan(float x) {
    if (std::isnan(x)) {
        return x;
    }
    return withSignOf(x, atanOfNonNegative(std::fabs(static_cast<double>(x))));
}

float asin(float x) {
    const double d = static_cast<double>(x);
    if (!(std::fabs(d) <= 1.0)) {
        return (x - x) / (x - x); // NaN, also for infinities
    }
    return withSignOf(x, arcs(d).arcsineOfMagnitude);
}

float acos(float x) {
    const double d = static_cast<double>(x);
    if (!(std::fabs(d) <= 1.0)) {
        return (x - x) / (x - x);
    }
    return static_cast<float>(arcs(d).arccosine);
}

float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    double angle = 0.0;
    if (std::isinf(x) && std::isinf(y)) {
        angle = isNegative(x) ? threeQuarterPi : halfPi * 0.5;
    } else {
        if (y != 0.0f) {
            angle = atanOfNonNegative(std::fabs(static_cast<double>(y)) /
                                      std::fabs(static_cast<double>(x)));
        }
        if (isNegative(x)) {
            angle = pi - angle;
        }
    }
    return withSignOf(y, angle);
}

} // namespace trig
