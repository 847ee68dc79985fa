// Which arguments the program answers instead of opening its window, and what
// the answers say.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgumentsCase {
    std::vector<const char*> arguments; // after the program's name
    CommandLineRequest expected;
};

TEST(CommandLine, TheFirstOfHelpAndVersionDecidesAndEverythingElseIsIgnored) {
    const std::vector<ArgumentsCase> cases = {
        {{}, CommandLineRequest::RunProgram},
        {{"--help"}, CommandLineRequest::ShowHelp},
        {{"-h"}, CommandLineRequest::ShowHelp},
        {{"--version"}, CommandLineRequest::ShowVersion},
        {{"--fullscreen", "extra"}, CommandLineRequest::RunProgram},
        {{"unknown", "--version"}, CommandLineRequest::ShowVersion},
        {{"--version", "--help"}, CommandLineRequest::ShowVersion},
        {{"-h", "--version"}, CommandLineRequest::ShowHelp},
        {{"--help=all", "help", "-help", "--HELP", "-v", "--versions", ""},
         CommandLineRequest::RunProgram},
    };
    for (const ArgumentsCase& c : cases) {
        std::vector<const char*> argv = {"vantorel"};
        std::string shown;
        for (const char* argument : c.arguments) {
            argv.push_back(argument);
            shown += std::string(" '") + argument + "'";
        }
        EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected)
            << "vantorel" << shown;
    }
}

TEST(CommandLine, HelpNamesTheVersionArgumentsEnvironmentAndControls) {
    const std::string help = helpText("7.3");
    EXPECT_EQ(help.rfind("Usage: vantorel [--help | --version]\n", 0), 0u) << help;
    for (const char* expected :
         {"Vantorel 7.3:", "no other arguments", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
          "VANTOREL_NO_MESSAGE_BOX=1", "LP_NUM_THREADS", "press H", "ESC quits", "man vantorel",
          "share/vantorel", "taskset -c"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(help.back(), '\n');
}

TEST(CommandLine, VersionIsOneLine) {
    EXPECT_EQ(versionText("0.1"), "vantorel 0.1\n");
}

} // namespace
