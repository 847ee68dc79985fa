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
         {"Vantorel 7.3:", "Any other argument is ignored", "--record FILE", "--replay FILE",
          "--screenshot FRAME:PATH", "--frames N", "--stats, --stats=json", "docs/session-files.md",
          "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "VANTOREL_NO_MESSAGE_BOX=1",
          "LP_NUM_THREADS", "press H", "ESC quits", "man vantorel", "share/vantorel",
          "taskset -c"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(help.back(), '\n');
}

std::vector<const char*> argvOf(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv = {"vantorel"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

TEST(CommandLine, RunOptionsAreReadWithTheirValues) {
    const auto argv = argvOf({"--replay", "tour.vses", "--screenshot", "12:a.png", "other",
                              "--frames", "300", "--screenshot", "1:dir/b:c.png", "--stats=json"});
    RunOptions options;
    std::string error;
    ASSERT_TRUE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_EQ(options.mode, SessionMode::Replay);
    EXPECT_EQ(options.sessionPath, "tour.vses");
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots[0].frame, 12);
    EXPECT_EQ(options.screenshots[0].path, "a.png");
    EXPECT_EQ(options.screenshots[1].frame, 1);
    EXPECT_EQ(options.screenshots[1].path, "dir/b:c.png"); // the first colon splits
    EXPECT_EQ(options.frameLimit, 300);
    EXPECT_EQ(options.stats, StatsFormat::Json);

    const auto plain = argvOf({"--record", "--stats", "--stats"}); // a file named --stats
    ASSERT_TRUE(readRunOptions(static_cast<int>(plain.size()), plain.data(), options, error));
    EXPECT_EQ(options.mode, SessionMode::Record);
    EXPECT_EQ(options.sessionPath, "--stats");
    EXPECT_EQ(options.stats, StatsFormat::Line);
}

TEST(CommandLine, MalformedRunOptionsAreRefusedWithTheirReason) {
    struct Case {
        std::vector<const char*> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "--frames wants a whole number from 1, not \"0\""},
        {{"--frames", "12x"}, "--frames wants a whole number from 1, not \"12x\""},
        {{"--frames", "-3"}, "--frames wants a whole number from 1, not \"-3\""},
        {{"--frames", "99999999999"}, "--frames wants a whole number from 1, not \"99999999999\""},
        {{"--record"}, "--record needs a value"},
        {{"--stats", "--replay"}, "--replay needs a value"},
        {{"--screenshot", "5"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"5\""},
        {{"--screenshot", "0:a.png"},
         "--screenshot wants FRAME:PATH with FRAME from 1, not \"0:a.png\""},
        {{"--screenshot", "7:"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"7:\""},
        {{"--screenshot", ":a.png"},
         "--screenshot wants FRAME:PATH with FRAME from 1, not \":a.png\""},
        {{"--record", "a.vses", "--replay", "b.vses"},
         "only one of --record and --replay can be given, once"},
        {{"--record", "a.vses", "--record", "b.vses"},
         "only one of --record and --replay can be given, once"},
    };
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        RunOptions options;
        std::string error;
        EXPECT_FALSE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLine, VersionIsOneLine) {
    EXPECT_EQ(versionText("0.1"), "vantorel 0.1\n");
}

} // namespace
