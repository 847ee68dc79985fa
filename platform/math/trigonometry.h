#pragma once
// The program's own single-precision trigonometry: the same bits on every
// target and compiler we build for, where the C library's functions round
// differently from one library to the next. Each function works in double
// precision with an argument reduction that is exact for the whole float range
// and rounds once to float, so every result is within 1 ulp of the exact
// value (almost always the correctly rounded one), and exactly 0 or 1 where
// the exact value is (sin 0, cos 0, tan 0, asin 0, acos 1, atan 0, atan2 of
// +0 or a positive x). NaN gives NaN, and so does an infinite argument of sin,
// cos and tan and an argument of asin or acos beyond [-1, 1]. Angles are in
// radians. Nothing but +, -, *, / and sqrt of IEEE doubles and integer
// arithmetic is used, and the build turns off fused multiply-adds.
namespace trig {

float sin(float x);
float cos(float x);
// Both at once, for the price of one argument reduction.
void sincos(float x, float* sine, float* cosine);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
// The angle of the point (x, y), in [-pi, pi], with the C library's rules for
// zeros and infinities: atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi, and so on.
float atan2(float y, float x);

} // namespace trig
