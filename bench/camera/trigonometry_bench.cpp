// platform/math's own trigonometry against the C library's float functions,
// per call, over 4096 arguments of the kind each is called with (angles of a
// few turns; sines and cosines for asin and acos; slopes for atan). The goal
// is at most 1.5 times the C library's time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/trigonometry.h"

namespace {

// Each function under test gets a thin wrapper of the same float-to-float shape, and the two
// wrappers of a pair are timed by one loop over identical arguments. Their times therefore differ
// by the function, not by the call overhead or the input.
constexpr int argumentCount = 4096;

std::vector<float> arguments(float low, float high) {
    std::vector<float> values(argumentCount);
    std::uint32_t state = 12345;
    // The state wraps modulo 2^32, so a range yields the same values in every run. The top 24 bits
    // fit a float exactly and scale to a fraction below 1: the first state, 87628868, gives
    // 342300, then about 0.0204, which is about -0.959 in the range -1 to 1.
    for (float& v : values) {
        state = state * 1664525u + 1013904223u;
        v = low + (high - low) * static_cast<float>(state >> 8) * 0x1p-24f;
    }
    return values;
}

void perCall(benchmark::State& state, float (*function)(float), float low, float high) {
    const std::vector<float> values = arguments(low, high);
    std::size_t i = 0;
    for (auto _ : state) {
        // Keeps the otherwise unused result, so the call cannot be dropped as dead code.
        benchmark::DoNotOptimize(function(values[i]));
        i = (i + 1) % argumentCount;
    }
}

float ownSin(float x) {
    return trig::sin(x);
}
// The float argument selects std::sin's float overload, not the double one.
float librarySin(float x) {
    return std::sin(x);
}
float ownCos(float x) {
    return trig::cos(x);
}
float libraryCos(float x) {
    return std::cos(x);
}
float ownTan(float x) {
    return trig::tan(x);
}
float libraryTan(float x) {
    return std::tan(x);
}
float ownAsin(float x) {
    return trig::asin(x);
}
float libraryAsin(float x) {
    return std::asin(x);
}
float ownAcos(float x) {
    return trig::acos(x);
}
float libraryAcos(float x) {
    return std::acos(x);
}
float ownAtan(float x) {
    return trig::atan(x);
}
float libraryAtan(float x) {
    return std::atan(x);
}
// One argument drives both coordinates: 1 gives atan2(1, -0.25), so the second turns negative
// above 0.75.
float ownAtan2(float x) {
    return trig::atan2(x, 0.75f - x);
}
float libraryAtan2(float x) {
    return std::atan2(x, 0.75f - x);
}
float ownSincos(float x) {
    float s = 0.0f, c = 0.0f;
    trig::sincos(x, &s, &c);
    // Adding uses both results; the library version pays for the same addition.
    return s + c;
}
float librarySincos(float x) {
    return std::sin(x) + std::cos(x);
}

constexpr float turns = 12.566371f; // two turns either way

BENCHMARK_CAPTURE(perCall, sin_own, ownSin, -turns, turns);
BENCHMARK_CAPTURE(perCall, sin_library, librarySin, -turns, turns);
BENCHMARK_CAPTURE(perCall, cos_own, ownCos, -turns, turns);
BENCHMARK_CAPTURE(perCall, cos_library, libraryCos, -turns, turns);
BENCHMARK_CAPTURE(perCall, sincos_own, ownSincos, -turns, turns);
BENCHMARK_CAPTURE(perCall, sincos_library, librarySincos, -turns, turns);
// Arguments far beyond a few turns put the cost of range reduction into the time.
BENCHMARK_CAPTURE(perCall, sin_huge_own, ownSin, 1e6f, 1e30f);
BENCHMARK_CAPTURE(perCall, sin_huge_library, librarySin, 1e6f, 1e30f);
// Stays inside a quarter turn, about 1.571, where the tangent has its pole.
BENCHMARK_CAPTURE(perCall, tan_own, ownTan, -1.5f, 1.5f);
BENCHMARK_CAPTURE(perCall, tan_library, libraryTan, -1.5f, 1.5f);
BENCHMARK_CAPTURE(perCall, asin_own, ownAsin, -1.0f, 1.0f);
BENCHMARK_CAPTURE(perCall, asin_library, libraryAsin, -1.0f, 1.0f);
BENCHMARK_CAPTURE(perCall, acos_own, ownAcos, -1.0f, 1.0f);
BENCHMARK_CAPTURE(perCall, acos_library, libraryAcos, -1.0f, 1.0f);
BENCHMARK_CAPTURE(perCall, atan_own, ownAtan, -8.0f, 8.0f);
BENCHMARK_CAPTURE(perCall, atan_library, libraryAtan, -8.0f, 8.0f);
BENCHMARK_CAPTURE(perCall, atan2_own, ownAtan2, -2.0f, 2.0f);
BENCHMARK_CAPTURE(perCall, atan2_library, libraryAtan2, -2.0f, 2.0f);

} // namespace

BENCHMARK_MAIN();
