// The fixed-capacity text builder: two-decimal floats exactly as the C
// library writes them, integers at their extremes, and the capacity limit.
#include "render/text_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Starts with a fresh builder each time and copies the text into a string before the builder goes
// out of scope.
std::string fixed2(float value) {
    TextBuilder text;
    text.fixed2(value);
    return text.c_str();
}

std::string printed(float value) {
    // Large enough for the longest value used: -3.0e38 takes a sign, 39 digits, the point and two
    // decimals, 43 characters and the terminator.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(value));
    return expected;
}

TEST(TextBuilderTest, WritesFloatsWithTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding goes by the float's exact value, not by the decimal in the source. So 0.005f, just
    // below the tie, gives 0.00, while 0.995f, just above it, carries over to 1.00. Exact ties go
    // to the even digit: 0.125 to 0.12, 0.375 to 0.38. A negative value that rounds to zero keeps
    // its sign.
    const Case cases[] = {
        {0.3f, "0.30"},
        {-1.25f, "-1.25"},
        {125.825f, "125.82"}, // 125.824997; 0.005f
                              // is 0.00499999989
        {-0.001f, "-0.00"},
        {-0.0f, "-0.00"},
        {0.0f, "0.00"},
        {0.005f, "0.00"},
        {0.125f, "0.12"},
        {0.375f, "0.38"}, // exact ties: even
        {2.55f, "2.55"},
        {-2.5549f, "-2.55"},
        {0.995f, "1.00"}, // 0.99500000477
        {9.999f, "10.00"},
        {1e10f, "10000000000.00"},
        {0.7f, "0.70"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed2(c.value), c.text) << c.value;
    }
}

TEST(TextBuilderTest, AgreesWithTheCLibraryOverAWideRange) {
    // Every float from -2000 to 2000 in steps that hit ties, near-ties and tiny values.
    for (int i = -200000; i <= 200000; i += 7) {
        // The remainder takes the sign of i, so the added part runs from -0.005 to 0.005 and moves
        // the values off whole hundredths.
        const float value = static_cast<float>(i) * 0.01f + static_cast<float>(i % 3) * 0.0025f;
        ASSERT_EQ(fixed2(value), printed(value)) << value;
    }
    // The largest of these have 39 digits before the point, far more than a 64-bit integer can
    // hold.
    for (float value : {1e-30f, -1e-30f, 3.0e38f, -3.0e38f, 92233720368547.0f}) {
        EXPECT_EQ(fixed2(value), printed(value)) << value;
    }
}

TEST(TextBuilderTest, WritesNonFiniteValuesAsWords) {
    EXPECT_EQ(fixed2(INFINITY), "inf");
    EXPECT_EQ(fixed2(-INFINITY), "-inf");
    EXPECT_EQ(fixed2(NAN), "nan");
}

TEST(TextBuilderTest, WritesIntegersWithoutDecimals) {
    struct Case {
        long long value;
        const char* text;
    };
    // LLONG_MIN is the hard one: its magnitude is one more than LLONG_MAX, so it cannot simply be
    // negated.
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {-42, "-42"},
                          {4294967295LL, "4294967295"},
                          {LLONG_MAX, "9223372036854775807"},
                          {LLONG_MIN, "-9223372036854775808"}};
    for (const Case& c : cases) {
        TextBuilder text;
        text.integer(c.value);
        EXPECT_STREQ(text.c_str(), c.text);
    }
}

TEST(TextBuilderTest, ChainsPiecesAndStartsOverOnClear) {
    TextBuilder text;
    text.text("FPS: ").integer(60).newline().text("x:").fixed2(-0.5f);
    EXPECT_STREQ(text.c_str(), "FPS: 60\nx:-0.50");
    // Seven characters, the line break and seven more; the terminator is not counted.
    EXPECT_EQ(text.length(), 15u);
    text.clear();
    EXPECT_STREQ(text.c_str(), "");
    text.text("again");
    EXPECT_STREQ(text.c_str(), "again");
}

TEST(TextBuilderTest, DropsWhatDoesNotFitAndStaysTerminated) {
    TextBuilder text;
    const std::string line(1000, 'a');
    // The 5000 characters are meant to overfill the builder, so its capacity must stay at 5001 or
    // less for this test to hold.
    for (int i = 0; i < 5; ++i) {
        text.text(line.c_str());
    }
    // Once the builder is full, numbers are dropped as well and leave the text before them
    // untouched.
    text.fixed2(1.5f).integer(12345);
    EXPECT_EQ(text.length(), TextBuilder::capacity - 1);
    EXPECT_EQ(std::string(text.c_str()), std::string(TextBuilder::capacity - 1, 'a'));
}

} // namespace
