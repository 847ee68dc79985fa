// A full-screen window under a window manager, minimised and activated again
// and again (each time a device loss and a reset): each time it stays shown
// once it is back, and afterwards it still takes keys, so ESC ends it.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool hidden(const e2e::VirtualScreen& screen, unsigned long window) {
    std::string state;
    e2e::runCommand(screen.display(), {"xprop", "-id", std::to_string(window), "_NET_WM_STATE"},
                    &state);
    return state.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

TEST(FullScreenFocus, EveryReturnStaysShownAndTheKeyboardStillWorks) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    ASSERT_TRUE(screen.startWindowManager());
    e2e::Program program(screen);
    const unsigned long window = program.waitForWindow();
    ASSERT_NE(window, 0u) << program.output();
    const std::string id = std::to_string(window);
    e2e::pause(1.0);
    ASSERT_TRUE(program.press("alt+Return", 0.3));
    e2e::pause(2.0);

    int hidAgain = 0;
    for (int cycle = 0; cycle < 12; ++cycle) {
        ASSERT_EQ(e2e::runCommand(screen.display(), {"xdotool", "windowminimize", id}), 0);
        e2e::pause(1.5);
        ASSERT_EQ(e2e::runCommand(screen.display(), {"xdotool", "windowactivate", id}), 0);
        // A stale focus loss used to arrive up to 1.3 s after the return.
        e2e::pause(2.0);
        if (hidden(screen, window)) {
            ++hidAgain;
            ADD_FAILURE() << "cycle " << cycle << ": the window hid itself again";
            e2e::runCommand(screen.display(), {"xdotool", "windowactivate", id});
            e2e::pause(1.0);
        }
    }
    EXPECT_EQ(hidAgain, 0);
    ASSERT_TRUE(program.running()) << program.output();
    ASSERT_TRUE(program.press("Escape", 1.0));
    EXPECT_EQ(program.waitForExit(15.0), 0) << "ESC no longer ends it\n" << program.output();
}

} // namespace
