// The real program driven by real X input: ESC ends it with exit code 0, and
// the keyboard is taken back after the focus went to another window and
// returned. Keys are held for a few frames, as a person presses them (quick
// taps have their own test, key_taps_e2e_test.cpp).
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

namespace {

constexpr double holdSeconds = 0.3;

// The program's window is up and has had time for its first frames, in which
// the keyboard and the mouse are created.
void startAndSettle(e2e::Program& program) {
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(1.0);
    ASSERT_TRUE(program.running()) << program.output();
}

void pressAndHold(e2e::Program& program, const std::string& key) {
    ASSERT_TRUE(program.keyDown(key));
    e2e::pause(holdSeconds);
    ASSERT_TRUE(program.keyUp(key));
}

TEST(InputEndToEnd, EscapeEndsTheProgramWithExitCodeZero) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    e2e::Program program(screen);
    startAndSettle(program);

    pressAndHold(program, "Escape");
    EXPECT_EQ(program.waitForExit(15.0), 0) << program.output();
}

TEST(InputEndToEnd, TheKeyboardIsTakenBackAfterTheFocusReturns) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok());
    e2e::Program program(screen);
    startAndSettle(program);

    ASSERT_TRUE(program.focusElsewhere());
    e2e::pause(0.5);
    pressAndHold(program, "Escape"); // goes to the other window
    e2e::pause(0.5);
    EXPECT_TRUE(program.running()) << "a key typed into another window reached the program";

    ASSERT_TRUE(program.focusProgram());
    e2e::pause(1.0);
    pressAndHold(program, "Escape");
    EXPECT_EQ(program.waitForExit(15.0), 0) << program.output();
}

} // namespace
