// The X server goes away under the running program (a logout, a crashed or
// killed server, a dropped forwarded connection): it ends within a few seconds
// with a line on standard error, whatever it was doing, instead of spinning
// in its exit handlers on the dead connection.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

namespace {

enum class Doing { DrawingWindowed, WaitingUnfocused, DrawingFullScreen };

struct DisplayLossCase {
    const char* name;
    Doing doing;
};

class DisplayLoss : public ::testing::TestWithParam<DisplayLossCase> {};

TEST_P(DisplayLoss, EndsWithALineOnStandardError) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    if (GetParam().doing == Doing::DrawingFullScreen) {
        ASSERT_TRUE(screen.startWindowManager());
    }
    e2e::Program program(screen);
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    e2e::pause(1.0);
    if (GetParam().doing == Doing::WaitingUnfocused) {
        ASSERT_TRUE(program.focusElsewhere());
    } else if (GetParam().doing == Doing::DrawingFullScreen) {
        ASSERT_TRUE(program.press("alt+Return", 0.3));
    }
    e2e::pause(1.0);
    ASSERT_TRUE(program.running()) << program.output();

    program.abandonDisplayConnection();
    screen.killServer();
    const std::optional<int> code = program.waitForExit(5.0);
    ASSERT_TRUE(code.has_value()) << "still running 5 s after the display went away";
    EXPECT_NE(*code, 0) << "losing the display is not a normal end";
    EXPECT_NE(program.output().find("The connection to the display was lost"), std::string::npos)
        << program.output();
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheProgramIs, DisplayLoss,
    ::testing::Values(DisplayLossCase{"DrawingWindowed", Doing::DrawingWindowed},
                      DisplayLossCase{"WaitingUnfocused", Doing::WaitingUnfocused},
                      DisplayLossCase{"DrawingFullScreen", Doing::DrawingFullScreen}),
    [](const ::testing::TestParamInfo<DisplayLossCase>& info) { return info.param.name; });

} // namespace
