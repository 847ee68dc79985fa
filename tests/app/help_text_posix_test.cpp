// The help's own sections on Linux: signals, the terminal, the display, the
// manual page, taskset.
#include "app/command_line.h"
#include "app/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HelpText, LinuxNamesItsSignalsDisplaysManualPageAndTaskset) {
    const std::string help = helpText("7.3");
    EXPECT_NE(help.find(targetHelpText()), std::string::npos);
    for (const char* expected : {"SIGINT (Ctrl+C in the\nterminal), SIGTERM or SIGHUP",
                                 "DISPLAY, WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LP_NUM_THREADS",
                                 "man vantorel", "share/vantorel", "taskset -c 2-5 vantorel"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
}

} // namespace
