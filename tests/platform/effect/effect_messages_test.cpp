// Compiler logs and parser messages as "path(line): message" text.
#include "platform/effect/effect_file.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectMessages, MapsCompilerLogLinesBackToTheFile) {
    struct Case {
        const char* log;
        const char* expected;
    };
    // Stage line N is file line N - stageHeaderLines (1); the file has 20 lines.
    // clang-format off
    const Case cases[] = {
        {"0:5(12): error: `foo' undeclared\n", "a.fx(4): error: `foo' undeclared\n"},
        {"0(7) : error C1008: undefined variable \"x\"\n", "a.fx(6): error C1008: undefined variable \"x\"\n"},
        {"error: linking failed\n", "a.fx(9): error: linking failed\n"},
        {"0:40(1): error: in the generated main\n", "a.fx(9): error: in the generated main\n"},
        {"0:1(1): error: on the version line\n", "a.fx(9): error: on the version line\n"},
        {"0:3(1): error: one\n\n0:4(2): warning: two", "a.fx(2): error: one\na.fx(3): warning: two\n"},
        {"", "a.fx(9): the shader did not compile or link\n"},
        {"0:99999999999(1): error: absurd\n", "a.fx(9): 0:99999999999(1): error: absurd\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(formatCompilerLog("a.fx", c.log, 9, 20), c.expected) << c.log;
    }
}

// Every message ends in a newline, the last one included, so results can be joined without a
// separator.
TEST(EffectMessages, FormatsParserMessagesOnePerLine) {
    const std::vector<EffectMessage> messages = {{3, "first"}, {12, "second"}};
    EXPECT_EQ(formatMessages("Content/Shaders/x.fx", messages),
              "Content/Shaders/x.fx(3): first\nContent/Shaders/x.fx(12): second\n");
}

} // namespace
