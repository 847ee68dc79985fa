// The real program on a private X server: its window, the close button, and
// frames only while it has the focus. (A failed start-up without content:
// content_location_e2e_test.cpp.)
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

namespace {

class ProgramWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        program_ = std::make_unique<e2e::Program>(screen_);
        ASSERT_NE(program_->waitForWindow(), 0u) << "no window; program output:\n"
                                                 << program_->output();
    }
    // Processor seconds per second of wall time over the given span.
    double processorShare(double seconds) {
        const double before = program_->cpuSeconds();
        e2e::pause(seconds);
        return (program_->cpuSeconds() - before) / seconds;
    }
    e2e::VirtualScreen screen_;
    std::unique_ptr<e2e::Program> program_;
};

TEST_F(ProgramWindow, AppearsWithHalfTheScreenCentred) {
    const auto geometry = program_->clientGeometry();
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->width, 960);
    EXPECT_EQ(geometry->height, 540);
    EXPECT_EQ(geometry->x, 480);
    EXPECT_EQ(geometry->y, 270);
    EXPECT_EQ(program_->windowClass(), "vantorel") << "the desktop entry's StartupWMClass";
}

TEST_F(ProgramWindow, CloseButtonEndsItWithExitCodeZero) {
    e2e::pause(1.0); // let it draw a few frames first
    ASSERT_TRUE(program_->close());
    EXPECT_EQ(program_->waitForExit(10.0), 0) << program_->output();
}

TEST_F(ProgramWindow, CloseButtonWorksWhileUnfocusedToo) {
    ASSERT_TRUE(program_->focusElsewhere());
    e2e::pause(0.5);
    ASSERT_TRUE(program_->close());
    EXPECT_EQ(program_->waitForExit(10.0), 0) << program_->output();
}

TEST_F(ProgramWindow, IdlesWhileUnfocusedAndRunsFramesWhileFocused) {
    e2e::pause(1.0); // start-up work is over
    ASSERT_TRUE(program_->focusElsewhere());
    e2e::pause(0.5);
    const double unfocused = processorShare(2.0);
    ASSERT_TRUE(program_->focusProgram());
    e2e::pause(0.5);
    const double focused = processorShare(2.0);

    EXPECT_LT(unfocused, 0.05) << "waits for messages while inactive";
    // Loose: programs of parallel tests share the processor they bind to.
    EXPECT_GT(focused, 0.1) << "draws frames back to back while active";
    EXPECT_GT(focused, 4.0 * unfocused);
    ASSERT_TRUE(program_->close());
    EXPECT_EQ(program_->waitForExit(10.0), 0) << program_->output();
}

TEST_F(ProgramWindow, EscapeEndsItWithExitCodeZero) {
    ASSERT_TRUE(program_->focusProgram());
    e2e::pause(0.5);
    // Held until the program has ended, however slow its frames are.
    ASSERT_TRUE(program_->keyDown("Escape"));
    const auto exitCode = program_->waitForExit(15.0);
    program_->keyUp("Escape");
    EXPECT_EQ(exitCode, 0) << program_->output();
}

TEST(ProgramStartup, WithoutADisplayItSaysSoAndEndsAtOnce) {
    // No X server and no Wayland compositor to talk to; SDL's offscreen and
    // dummy drivers would take over if the program let them.
    const std::string noRuntime = "XDG_RUNTIME_DIR=/nonexistent-vantorel-runtime";
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        const char* cause; // what the line says after "No display found: "
    };
    const Case cases[] = {
        {"DISPLAY and WAYLAND_DISPLAY unset", {noRuntime}, ""},
        {"Wayland asked for", {noRuntime, "SDL_VIDEODRIVER=wayland"}, "SDL_VIDEODRIVER=wayland: "},
        {"X11 asked for", {noRuntime, "SDL_VIDEODRIVER=x11"}, "SDL_VIDEODRIVER=x11: "},
    };
    for (const Case& c : cases) {
        e2e::Program program(std::string(), c.environment);
        EXPECT_EQ(program.waitForExit(5.0), 1) << c.what << ":\n" << program.output();
        const std::string output = program.output();
        const std::string line = std::string("No display found: ") + c.cause;
        const std::size_t at = output.find(line);
        EXPECT_NE(at, std::string::npos) << c.what << ":\n" << output;
        EXPECT_EQ(output.find("No display found", at + 1), std::string::npos)
            << c.what << ": one line:\n"
            << output;
        EXPECT_GT(output.find('\n', at), at + line.size()) << "SDL's reason follows";
    }
}

} // namespace
