// The built program asked for --help or --version answers on standard output
// and exits 0 without opening a window; a bad command line is refused with
// exit code 2, also before any window. It runs with no display at all, so an
// attempt to open one would fail and say so on standard error.
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1; // -1: did not end normally
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The environment without any display, X11 as the only video driver (so SDL
// cannot fall back to one without a screen), and start-up errors on standard
// error only.
std::vector<std::string> displaylessEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("VANTOREL_NO_MESSAGE_BOX=") &&
            !text.starts_with("SDL_VIDEODRIVER=")) {
            entries.emplace_back(text);
        }
    }
    entries.emplace_back("VANTOREL_NO_MESSAGE_BOX=1");
    entries.emplace_back("SDL_VIDEODRIVER=x11");
    return entries;
}

// Runs the program with the arguments, its output in two files; a program
// still running after 60 seconds is killed.
Outcome runProgram(const std::vector<std::string>& arguments) {
    const std::string base =
        (programScratchFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";

    std::vector<std::string> argvText = {VANTOREL_EXECUTABLE};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = displaylessEnvironment();
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        return outcome;
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return outcome;
}

TEST(ProgramArguments, HelpAndVersionAnswerWithoutOpeningAWindow) {
    struct Case {
        std::vector<std::string> arguments;
        std::string outputStart;
    };
    const std::vector<Case> cases = {
        {{"--help"}, "Usage: vantorel [--help | --version]\n"},
        {{"ignored", "-h"}, "Usage: vantorel [--help | --version]\n"},
        {{"--version"}, "vantorel " VANTOREL_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out.rfind(c.outputStart, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "") << "it tried to start";
        if (c.arguments.back() == "--version") {
            EXPECT_EQ(outcome.out, c.outputStart) << "the version line only";
        }
    }
}

// The usage lines that follow every refusal.
const std::string usage =
    "Usage: vantorel [--help | --version]\n"
    "       vantorel [--record FILE | --replay FILE] [--screenshot FRAME:PATH]...\n"
    "                [--frames N] [--stats[=text|json]]\n";

// A mistyped option or a bad value is refused before anything starts: one
// line naming it on standard error, then the usage, and exit code 2 (the
// reasons for every case are in the command line's own test). Had the
// program gone on to open its window it would have said "No display found".
TEST(ProgramArguments, ABadCommandLineIsRefusedWithExitCodeTwoBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "vantorel: --frames wants a whole number from 1, not \"0\" (see vantorel --help)\n"},
        {{"--frames=10", "--stat"}, "vantorel: unknown option \"--stat\" (see vantorel --help)\n"},
        {{"--frams", "10"}, "vantorel: unknown option \"--frams\" (see vantorel --help)\n"},
        {{"--fullscreen", "--helpme"}, "vantorel: unknown option \"--fullscreen\" (see vantorel --help)\n"},
        {{"--stats=xml"}, "vantorel: --stats wants text or json, not \"xml\" (see vantorel --help)\n"},
        {{"--frames=-1"}, "vantorel: --frames wants a whole number from 1, not \"-1\" (see vantorel --help)\n"},
        {{"--screenshot", "x"}, "vantorel: --screenshot wants FRAME:PATH with FRAME from 1, not \"x\" (see vantorel --help)\n"},
        {{"--stats", "--record"}, "vantorel: --record needs a value (see vantorel --help)\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, c.line + usage);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(ProgramArguments, AnOutputThatCannotBeWrittenIsAFailure) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string command = std::string("'") + VANTOREL_EXECUTABLE + "' --help > /dev/full";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(ProgramArguments, ArgumentsThatAreNoOptionsAreIgnoredAndTheProgramStarts) {
    // Without a display the start ends at once, says why (proof that it tried
    // to open its window) and fails.
    const Outcome outcome = runProgram({"fullscreen", "10", "--frames=5", "json"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("No display found: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
}

} // namespace
