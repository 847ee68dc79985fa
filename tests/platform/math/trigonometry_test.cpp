// The program's own trigonometry against the committed table
// (trigonometry_table.txt, written by tools/trig_table): every target's pass
// gives the table's bits for every input, and every result lies within 1 ulp
// of the table's long double reference.
#include "platform/math/trigonometry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// std::bit_cast is missing from the browser build's standard library.
template <typename To, typename From> To bitCast(const From& from) {
    // Differing sizes would make the copy below read or write past one of the objects. Copying the
    // bytes keeps the sign of zero and the bits of a NaN.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// One line of the table. The arguments and the expected result are floats given by their bits; b
// matters for atan2 alone. The reference is the sum of two doubles, the low one holding what the
// high one cannot.
struct Row {
    std::string function;
    float a = 0.0f;
    float b = 0.0f;
    std::uint32_t expected = 0;
    double referenceHigh = 0.0;
    double referenceLow = 0.0;
};

std::vector<Row> readTable() {
    const char* path = VANTOREL_SOURCE_ROOT "/tests/platform/math/trigonometry_table.txt";
    std::vector<Row> rows;
    std::FILE* in = std::fopen(path, "r");
    if (in == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return rows;
    }
    char line[256];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (line[0] == '#') {
            continue;
        }
        char name[16] = {};
        unsigned a = 0, b = 0, expected = 0;
        unsigned long long high = 0, low = 0;
        // Numbers are hexadecimal bit patterns, so 3f800000 in an argument column means 1.0f. All
        // six columns must be present, even b for functions of one argument; a blank line is
        // reported too. The width 15 leaves room in name for the closing zero.
        if (std::sscanf(line, "%15s %x %x %x %llx %llx", name, &a, &b, &expected, &high, &low) !=
            6) {
            ADD_FAILURE() << "a line that is not a row: " << line;
            continue;
        }
        rows.push_back({name, bitCast<float>(std::uint32_t{a}), bitCast<float>(std::uint32_t{b}),
                        std::uint32_t{expected}, bitCast<double>(std::uint64_t{high}),
                        bitCast<double>(std::uint64_t{low})});
    }
    std::fclose(in);
    return rows;
}

float evaluate(const std::string& function, float a, float b) {
    // clang-format off
    if (function == "sin") { return trig::sin(a); }
    if (function == "cos") { return trig::cos(a); }
    if (function == "tan") { return trig::tan(a); }
    if (function == "asin") { return trig::asin(a); }
    if (function == "acos") { return trig::acos(a); }
    if (function == "atan") { return trig::atan(a); }
    if (function == "atan2") { return trig::atan2(a, b); }
    // clang-format on
    ADD_FAILURE() << "no function " << function;
    // Reached only after the failure above has been recorded; the value just lets the caller go
    // on.
    return NAN;
}

std::string describe(const Row& row) {
    char text[160];
    std::snprintf(text, sizeof text, "%s(%a%s%a)", row.function.c_str(), static_cast<double>(row.a),
                  row.function == "atan2" ? ", " : "", row.function == "atan2" ? row.b : 0.0);
    return text;
}

// The distance from result to the reference, in units of the last place of
// a float of the reference's size (2^-149 at the bottom of the range).
double ulpsFromReference(float result, const Row& row) {
    const double reference = row.referenceHigh;
    int exponent = 0;
    // frexp gives the exponent e for which the size of the reference lies in [2^(e-1), 2^e). A
    // float has 24 significant bits, so its last place is 2^(e-24): for 1.0, e is 1 and the unit
    // is 2^-23; for 0.75, e is 0 and the unit is 2^-24.
    std::frexp(static_cast<float>(reference), &exponent);
    const double ulp = std::ldexp(1.0, std::max(exponent - 24, -149));
    // The high part is subtracted first: result and reference nearly cancel, and the small low
    // part then still counts. Adding the two parts first would round the low one away.
    return std::fabs((static_cast<double>(result) - row.referenceHigh) - row.referenceLow) / ulp;
}

class TrigonometryTable : public testing::Test {
  protected:
    // The table is read once, before the first test of this suite, and shared by its tests, which
    // only read it. It is freed after the last one.
    static void SetUpTestSuite() { rows = new std::vector<Row>(readTable()); }
    static void TearDownTestSuite() { delete rows; }
    static std::vector<Row>* rows;
};
std::vector<Row>* TrigonometryTable::rows = nullptr;

TEST_F(TrigonometryTable, EveryResultHasTheTablesBits) {
    // An empty or cut table would let the loop below pass without checking much, so the row count
    // is tested first.
    ASSERT_GT(rows->size(), 4000u);
    int differing = 0;
    for (const Row& row : *rows) {
        const std::uint32_t got = bitCast<std::uint32_t>(evaluate(row.function, row.a, row.b));
        // The counter rises for each mismatch, but only the first 20 are printed; the 21st is
        // still counted and shows in the total below. Comparing bits tells -0 from +0 and also
        // covers NaN results.
        if (got != row.expected && ++differing <= 20) {
            ADD_FAILURE() << describe(row) << " gave " << std::hex << got << ", the table has "
                          << row.expected;
        }
    }
    EXPECT_EQ(differing, 0) << "of " << rows->size() << " rows";
}

TEST_F(TrigonometryTable, EveryResultIsWithinOneUlpOfTheReference) {
    for (const Row& row : *rows) {
        const float got = evaluate(row.function, row.a, row.b);
        // NaN compares false with everything, so the distance check below would fail even for a
        // correct NaN result.
        if (std::isnan(row.referenceHigh)) {
            EXPECT_TRUE(std::isnan(got)) << describe(row) << " gave " << got << ", not NaN";
            continue;
        }
        EXPECT_LE(ulpsFromReference(got, row), 1.0)
            << describe(row) << " gave " << got << ", the reference is " << row.referenceHigh;
    }
}

// sin, tan, asin and atan are odd, cos even, atan2 odd in y: bit for bit,
// which a reduction that treated negative arguments apart would break.
TEST_F(TrigonometryTable, NegativeArgumentsMirrorPositiveOnesExactly) {
    for (const Row& row : *rows) {
        // acos is neither odd nor even, since acos(-x) is pi - acos(x), and a NaN argument has no
        // mirror image to compare.
        if (std::isnan(row.a) || row.function == "acos") {
            continue;
        }
        const float positive = evaluate(row.function, row.a, row.b);
        // Only the first argument changes sign; for atan2 that is y, while x stays as it is.
        const float negative = evaluate(row.function, -row.a, row.b);
        // Here both results need only be NaN; their bits are not compared.
        if (std::isnan(positive)) {
            EXPECT_TRUE(std::isnan(negative)) << describe(row);
            continue;
        }
        // Negation flips the sign of zero as well, so where sin gives +0 the mirrored call must
        // give -0.
        const float mirrored = row.function == "cos" ? positive : -positive;
        EXPECT_EQ(bitCast<std::uint32_t>(negative), bitCast<std::uint32_t>(mirrored))
            << describe(row) << " with the argument negated";
    }
}

TEST(Trigonometry, ExactValuesAreExactAndDomainErrorsAreNaN) {
    const float pi = 3.14159265f, halfPi = 1.57079633f;
    struct Case {
        const char* what;
        float got;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        {"sin(+0)", trig::sin(0.0f), 0.0f},
        {"sin(-0)", trig::sin(-0.0f), -0.0f},
        {"cos(+0)", trig::cos(0.0f), 1.0f},
        {"cos(-0)", trig::cos(-0.0f), 1.0f},
        {"tan(-0)", trig::tan(-0.0f), -0.0f},
        {"asin(-0)", trig::asin(-0.0f), -0.0f},
        {"asin(1)", trig::asin(1.0f), halfPi},
        {"acos(1)", trig::acos(1.0f), 0.0f},
        {"acos(-1)", trig::acos(-1.0f), pi},
        {"acos(0)", trig::acos(0.0f), halfPi},
        {"atan(-0)", trig::atan(-0.0f), -0.0f},
        {"atan(inf)", trig::atan(INFINITY), halfPi},
        {"atan(1)", trig::atan(1.0f), 0.785398185f},
        {"atan2(+0, +0)", trig::atan2(0.0f, 0.0f), 0.0f},
        {"atan2(-0, +0)", trig::atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(+0, -0)", trig::atan2(0.0f, -0.0f), pi},
        {"atan2(-0, -1)", trig::atan2(-0.0f, -1.0f), -pi},
        {"atan2(+0, 5)", trig::atan2(0.0f, 5.0f), 0.0f},
        {"atan2(1, 0)", trig::atan2(1.0f, 0.0f), halfPi},
        {"atan2(inf, -inf)", trig::atan2(INFINITY, -INFINITY), 2.35619449f},
        {"atan2(-1, inf)", trig::atan2(-1.0f, INFINITY), -0.0f},
        {"atan2(1, -inf)", trig::atan2(1.0f, -INFINITY), pi},
        {"sin(pi/2 as a float)", trig::sin(halfPi), 1.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        // With ==, -0.0f equals 0.0f, and the rows about signed zeros would pass with the wrong
        // sign; the bits tell them apart.
        EXPECT_EQ(bitCast<std::uint32_t>(c.got), bitCast<std::uint32_t>(c.expected))
            << c.what << " gave " << c.got;
    }
    // Infinite arguments to sin, cos and tan, arguments outside [-1, 1] to asin and acos, and NaN
    // inputs must all give NaN. 1.0000001f is the next float above 1, the closest miss of that
    // range.
    for (float nan : {trig::sin(INFINITY), trig::cos(-INFINITY), trig::tan(INFINITY),
                      trig::asin(1.0000001f), trig::acos(-2.0f), trig::asin(INFINITY),
                      trig::atan(NAN), trig::atan2(NAN, 1.0f), trig::sin(NAN)}) {
        EXPECT_TRUE(std::isnan(nan));
    }
}

TEST(Trigonometry, SincosGivesSinAndCosBitForBit) {
    // Small, large and negative arguments, among them one near the top of the float range and the
    // float nearest to pi/2. Neither sine nor cosine is zero for these, so an output that sincos
    // left at its initial 0 would be noticed.
    for (float x : {0.5f, -2.0f, 1e4f, 3e38f, 1e-30f, 1.5707964f, -100.25f}) {
        float s = 0.0f, c = 0.0f;
        trig::sincos(x, &s, &c);
        EXPECT_EQ(bitCast<std::uint32_t>(s), bitCast<std::uint32_t>(trig::sin(x))) << x;
        EXPECT_EQ(bitCast<std::uint32_t>(c), bitCast<std::uint32_t>(trig::cos(x))) << x;
    }
}

} // namespace
