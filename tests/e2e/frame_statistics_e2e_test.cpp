// --stats across a stretch without the focus: the program waits for messages
// while its window is minimised (openbox on the private Xvfb), and that wait is
// no frame's time, so the longest frame stays far below the stretch's length.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The number after "name=" in the statistics line, or -1.
double statistic(const std::string& output, const std::string& name) {
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1.0
                                   : std::strtod(output.c_str() + at + name.size() + 1, nullptr);
}

TEST(FrameStatisticsEndToEnd, SixSecondsMinimisedAreNotAFrame) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.startWindowManager()) << "openbox did not start";
    e2e::Program program(screen, {}, e2e::repositoryRoot(), {e2e::programPath(), "--stats"});
    const unsigned long window = program.waitForWindow();
    ASSERT_NE(window, 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(2.0); // frames

    ASSERT_EQ(
        e2e::runCommand(screen.display(), {"xdotool", "windowminimize", std::to_string(window)}),
        0);
    e2e::pause(6.0);
    ASSERT_TRUE(program.running()) << program.output();
    ASSERT_EQ(
        e2e::runCommand(screen.display(), {"xdotool", "windowactivate", std::to_string(window)}),
        0);
    ASSERT_NE(program.waitForWindow(10.0), 0u) << "shown again";
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(2.0); // frames again

    ASSERT_TRUE(program.keyDown("Escape"));
    const std::optional<int> exitCode = program.waitForExit(15.0);
    program.keyUp("Escape");
    ASSERT_EQ(exitCode, 0) << program.output();
    const std::string output = program.output();
    EXPECT_GT(statistic(output, "frames"), 10.0) << output;
    const double longest = statistic(output, "max_ms");
    EXPECT_GE(longest, 0.0) << output;
    EXPECT_LT(longest, 1000.0) << "the minimised stretch was counted as a frame:\n" << output;
}

} // namespace
