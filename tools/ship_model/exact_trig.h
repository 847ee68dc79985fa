#pragma once
// Sine and cosine from a fixed series, so that the generated model does not
// depend on the C library's versions of them (which may differ in the last bit
// between releases or between run time and compile time).
namespace ship_model {

inline constexpr double pi = 3.14159265358979323846;

double exactSin(double radians);
double exactCos(double radians);

} // namespace ship_model
