#include "tools/ship_model/exact_trig.h"

namespace ship_model {
namespace {

// The odd series x - x^3/3! + ... up to x^19, accurate to well below float
// precision for |x| <= pi / 2.
double sinSeries(double x) {
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 9; ++k) {
        term = -term * x2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

} // namespace

double exactSin(double radians) {
    // Into [-pi, pi], then fold [pi/2, pi] onto [0, pi/2] by sin(pi - x) = sin(x).
    const double turns = radians / (2.0 * pi);
    const double whole =
        static_cast<double>(static_cast<long long>(turns < 0 ? turns - 0.5 : turns + 0.5));
    double x = radians - whole * 2.0 * pi;
    if (x > pi / 2) {
        x = pi - x;
    } else if (x < -pi / 2) {
        x = -pi - x;
    }
    return sinSeries(x);
}

double exactCos(double radians) {
    return exactSin(radians + pi / 2);
}

} // namespace ship_model
