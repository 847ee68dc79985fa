// The help's own sections on Windows: the console and how a run ends there,
// README.txt, start /affinity; nothing of Linux's (signals, X11, Wayland, the
// manual page, taskset).
#include "app/command_line.h"
#include "app/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HelpText, WindowsSpeaksOfTheConsoleAndNothingOfLinux) {
    const std::string help = helpText("7.3");
    EXPECT_NE(help.find(targetHelpText()), std::string::npos);
    for (const char* expected :
         {"Ctrl+C or Ctrl+Break in the\nconsole the program was started from, or closing that "
          "console",
          "started from a console", "start /wait vantorel.exe", "shown in a dialog box",
          "README.txt beside vantorel.exe", "beside vantorel.exe",
          "start /affinity 3C vantorel.exe"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    for (const char* absent :
         {"SIG", "signal", "DISPLAY", "Wayland", "X11", "SDL_VIDEODRIVER", "LP_NUM_THREADS", "man ",
          "manual page", "taskset", "terminal", "share/vantorel"}) {
        EXPECT_EQ(help.find(absent), std::string::npos) << absent;
    }
}

} // namespace
