// The real program on a private X server: its window, the close button, and
// frames only while it has the focus. (A failed start-up without content:
// content_location_e2e_test.cpp.)
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

namespace {

class ProgramWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
        program = std::make_unique<e2e::Program>(screen);
        ASSERT_NE(program->waitForWindow(), 0u) << "no window; program output:\n"
                                                << program->output();
    }
    // Processor seconds per second of wall time over the given span.
    double processorShare(double seconds) {
        const double before = program->cpuSeconds();
        e2e::pause(seconds);
        return (program->cpuSeconds() - before) / seconds;
    }
    e2e::VirtualScreen screen;
    std::unique_ptr<e2e::Program> program;
};

TEST_F(ProgramWindow, AppearsWithHalfTheScreenCentred) {
    const auto geometry = program->clientGeometry();
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->width, 960);
    EXPECT_EQ(geometry->height, 540);
    EXPECT_EQ(geometry->x, 480);
    EXPECT_EQ(geometry->y, 270);
    EXPECT_EQ(program->windowClass(), "D3D9WindowClass");
}

TEST_F(ProgramWindow, CloseButtonEndsItWithExitCodeZero) {
    e2e::pause(1.0); // let it draw a few frames first
    ASSERT_TRUE(program->close());
    EXPECT_EQ(program->waitForExit(10.0), 0) << program->output();
}

TEST_F(ProgramWindow, CloseButtonWorksWhileUnfocusedToo) {
    ASSERT_TRUE(program->focusElsewhere());
    e2e::pause(0.5);
    ASSERT_TRUE(program->close());
    EXPECT_EQ(program->waitForExit(10.0), 0) << program->output();
}

TEST_F(ProgramWindow, IdlesWhileUnfocusedAndRunsFramesWhileFocused) {
    e2e::pause(1.0); // start-up work is over
    ASSERT_TRUE(program->focusElsewhere());
    e2e::pause(0.5);
    const double unfocused = processorShare(2.0);
    ASSERT_TRUE(program->focusProgram());
    e2e::pause(0.5);
    const double focused = processorShare(2.0);

    EXPECT_LT(unfocused, 0.05) << "waits for messages while inactive";
    // Loose: programs of parallel tests share the processor they bind to.
    EXPECT_GT(focused, 0.1) << "draws frames back to back while active";
    EXPECT_GT(focused, 4.0 * unfocused);
    ASSERT_TRUE(program->close());
    EXPECT_EQ(program->waitForExit(10.0), 0) << program->output();
}

TEST_F(ProgramWindow, EscapeEndsItWithExitCodeZero) {
    ASSERT_TRUE(program->focusProgram());
    e2e::pause(0.5);
    // Held until the program has ended, however slow its frames are.
    ASSERT_TRUE(program->keyDown("Escape"));
    const auto exitCode = program->waitForExit(15.0);
    program->keyUp("Escape");
    EXPECT_EQ(exitCode, 0) << program->output();
}

} // namespace
