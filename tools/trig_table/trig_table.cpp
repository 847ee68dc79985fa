// Writes the table the trigonometry tests of every target read
// (tests/platform/math/trigonometry_table.txt): for each function, inputs
// over the whole float range, the bits platform/math gives for them, and a
// reference worked out in long double (64-bit mantissa) and stored as two
// doubles, so that the tests on targets without that long double still
// check the error against it. Usage: vantorel_trig_table OUTPUT_FILE.
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/math/trigonometry.h"

namespace {

// Walks a table of functions and prints one line of hexadecimal bits for each input. Each table
// entry pairs an input builder with two evaluators, the platform's float version and the long
// double one. The builders append hand-picked edge cases first and random values last, all into a
// vector of argument pairs whose second member matters only to atan2. One generator is passed by
// reference through every builder, so the order of the table entries and of the draws decides
// which random inputs each function gets.
struct Input {
    float a = 0.0f;
    float b = 0.0f;
};

// xorshift64*: a fixed seed gives the same inputs on every regeneration.
class Generator {
  public:
    // The state must never be zero, since the shifts and xors would then keep it at zero. The
    // multiplication scrambles only the returned value, of which the upper 32 bits are kept.
    std::uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Draws bit patterns rather than values, so tiny and huge magnitudes turn up as often as
    // ordinary ones. Infinities and NaNs are redrawn, so the number of draws per call varies.
    float anyFinite() {
        for (;;) {
            const float x = std::bit_cast<float>(next());
            if (std::isfinite(x)) {
                return x;
            }
        }
    }
    float uniform(float low, float high) {
        // Dropping 8 bits leaves a 24-bit integer, which a float holds exactly; the last factor
        // scales it to below 1. For -10 to 10, a draw of 0x80000000 becomes 2^23, then 20 * 2^23 /
        // 2^24 = 10, giving 0.
        return low + (high - low) * static_cast<float>(next() >> 8) * 0x1p-24f;
    }

  private:
    std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// The sign of steps gives the direction: -2 moves two floats down, and 0 returns x unchanged.
float neighbour(float x, int steps) {
    float y = x;
    for (; steps > 0; --steps) {
        y = std::nextafter(y, INFINITY);
    }
    for (; steps < 0; ++steps) {
        y = std::nextafter(y, -INFINITY);
    }
    return y;
}

void addSpecials(std::vector<Input>& in) {
    for (float x : {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 0x1p-149f, -0x1p-149f, 0x1.fffffcp-127f,
                    0x1p-126f, 0x1.fffffep+127f, -0x1.fffffep+127f}) {
        in.push_back({x, 0.0f});
    }
    // 0x800000 is the pattern of the smallest normal float, so the loop stays below it. The
    // patterns run 1, 8, 43, 218, growing about fivefold each time.
    for (std::uint32_t bits = 1; bits < 0x800000u; bits = bits * 5 + 3) {
        in.push_back({std::bit_cast<float>(bits), 0.0f}); // subnormals
    }
}

// Every power of two (the tests check negative arguments through the
// functions' symmetry).
void addPowersOfTwo(std::vector<Input>& in, int highest) {
    // 2^-149 is the smallest positive subnormal, and highest may not exceed 127 if the values are
    // to stay finite.
    for (int k = -149; k <= highest; ++k) {
        in.push_back({std::ldexp(1.0f, k), 0.0f});
    }
}

// The floats nearest to n pi/2 and their neighbours, for small n and for n
// spread over the whole range, where the argument reduction is hardest.
void addMultiplesOfHalfPi(std::vector<Input>& in) {
    for (int n = 1; n <= 64; ++n) {
        const auto x = static_cast<float>(n * 1.5707963267948966192L);
        for (int step = -2; step <= 2; ++step) {
            in.push_back({neighbour(x, step), 0.0f});
        }
    }
    for (long double n = 100.0L; n < 1e38L; n *= 7.3L) {
        // n stops being whole after the first factor of 7.3 (730, then 5329, then 38901.7), so it
        // is rounded before use. With n below 1e38 the product stays under 1.6e38, within float
        // range.
        const auto x = static_cast<float>(std::nearbyintl(n) * 1.5707963267948966192L);
        in.push_back({neighbour(x, -1), 0.0f});
        in.push_back({x, 0.0f});
        in.push_back({neighbour(x, 1), 0.0f});
    }
}

void addRandom(std::vector<Input>& in, Generator& g, int count, float low, float high) {
    for (int i = 0; i < count; ++i) {
        in.push_back({g.anyFinite(), 0.0f});
        in.push_back({g.uniform(low, high), 0.0f});
    }
}

std::vector<Input> periodicInputs(Generator& g) {
    std::vector<Input> in;
    addSpecials(in);
    addPowersOfTwo(in, 127);
    addMultiplesOfHalfPi(in);
    addRandom(in, g, 150, -10.0f, 10.0f);
    return in;
}

std::vector<Input> inverseSineInputs(Generator& g) {
    std::vector<Input> in;
    addSpecials(in);
    // Stops at 2, which already lies outside the domain of asin and acos.
    addPowersOfTwo(in, 1);
    for (float x : {1.0f, -1.0f, 0.5f, -0.5f}) {
        for (int step = -3; step <= 3; ++step) {
            in.push_back({neighbour(x, step), 0.0f}); // beyond +-1 too
        }
    }
    addRandom(in, g, 150, -1.0f, 1.0f);
    return in;
}

std::vector<Input> arctangentInputs(Generator& g) {
    std::vector<Input> in;
    addSpecials(in);
    addPowersOfTwo(in, 127);
    for (int i = 0; i <= 64; ++i) {
        in.push_back({static_cast<float>(i) / 8.0f, 0.0f}); // the reduction's breakpoints
        in.push_back({neighbour(static_cast<float>(i) / 16.0f, 1), 0.0f});
    }
    addRandom(in, g, 150, -4.0f, 4.0f);
    return in;
}

std::vector<Input> angleInputs(Generator& g) {
    std::vector<Input> in;
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY, NAN, 0x1p-149f, 0x1p127f};
    for (float y : edges) {
        for (float x : edges) {
            in.push_back({y, x});
        }
    }
    for (int i = 0; i < 250; ++i) {
        // Braces evaluate their elements left to right, so y is always drawn before x; plain
        // function arguments would leave that order to the compiler.
        in.push_back({g.anyFinite(), g.anyFinite()});
        in.push_back({g.uniform(-2.0f, 2.0f), g.uniform(-2.0f, 2.0f)});
    }
    return in;
}

struct Function {
    const char* name;
    std::vector<Input> (*inputs)(Generator&);
    float (*ours)(float, float);
    long double (*reference)(long double, long double);
};

// clang-format off
const Function functions[] = {
    {"sin", periodicInputs, [](float a, float) { return trig::sin(a); }, [](long double a, long double) { return sinl(a); }},
    {"cos", periodicInputs, [](float a, float) { return trig::cos(a); }, [](long double a, long double) { return cosl(a); }},
    {"tan", periodicInputs, [](float a, float) { return trig::tan(a); }, [](long double a, long double) { return tanl(a); }},
    {"asin", inverseSineInputs, [](float a, float) { return trig::asin(a); }, [](long double a, long double) { return asinl(a); }},
    {"acos", inverseSineInputs, [](float a, float) { return trig::acos(a); }, [](long double a, long double) { return acosl(a); }},
    {"atan", arctangentInputs, [](float a, float) { return trig::atan(a); }, [](long double a, long double) { return atanl(a); }},
    {"atan2", angleInputs, [](float y, float x) { return trig::atan2(y, x); }, [](long double y, long double x) { return atan2l(y, x); }},
};
// clang-format on

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_trig_table OUTPUT_FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# function, argument bits (atan2: y then x), the result's bits, and the\n"
                      "# long double reference as the bits of two doubles, high then low.\n"
                      "# Written by tools/trig_table; tests/platform/math reads it.\n");
    Generator g;
    for (const Function& f : functions) {
        for (const Input& in : f.inputs(g)) {
            const long double reference = f.reference(in.a, in.b);
            const auto high = static_cast<double>(reference);
            // The remainder is taken in long double, before any narrowing. A reference of 1 +
            // 2^-60 gives high = 1 and low = 2^-60. A NaN reference makes both halves NaN.
            const auto low = static_cast<double>(reference - high);
            std::fprintf(
                out, "%s %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %016" PRIx64 " %016" PRIx64 "\n",
                f.name, std::bit_cast<std::uint32_t>(in.a), std::bit_cast<std::uint32_t>(in.b),
                std::bit_cast<std::uint32_t>(f.ours(in.a, in.b)),
                std::bit_cast<std::uint64_t>(high), std::bit_cast<std::uint64_t>(low));
        }
    }
    // Buffered rows may reach the disk only here, so a failed close also counts as a failed run.
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
