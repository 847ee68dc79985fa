// The Windows program's command line as a user meets it, the zip that
// `./setup.sh windows` makes run under wine on a private Xvfb: names in any
// script for the program's folder and for every option that takes a path,
// the answers and refusals in the console the program was started from,
// Ctrl+C there, and a dialog box when it was started without a console.
//
// A console: `script` gives wine a terminal, and wine draws the console of
// a console program on it (with cursor movements between the characters,
// turned back into spaces here). Two programs start ours from a console:
// wine's cmd, which hands it the console's handles, and console_starter.exe
// (console_starter_windows.cpp), which starts it as Windows' own shell
// starts a GUI program, with neither the console nor handles, so that it
// must attach to the console itself. Without a console: wine's start
// launches it as Explorer does. The prefix is the one every Windows test
// shares (build/wine), with its private home; wine's menu
// builder is off, so nothing reaches the developer's desktop menus.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/windows_packages.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string packageName = windows_packages::packageName();
const fs::path winePrefix = windows_packages::winePrefix();
const fs::path screenshots = fs::path(VANTOREL_BINARY_ROOT) / "e2e_screenshots" / "windows";

// A path as Windows names it: wine's drive Z: is the Linux root.
std::string windowsPath(const fs::path& path) {
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// What wine's console drew on the terminal, as text: a cursor moved right by
// n becomes n spaces, every other escape sequence and carriage return goes.
std::string consoleText(const std::string& drawn) {
    static const std::regex moveRight("\x1b\\[([0-9]*)C");
    static const std::regex escape("\x1b\\[[0-9;?]*[A-Za-z]");
    std::string text;
    auto from = drawn.cbegin();
    for (std::sregex_iterator it(drawn.begin(), drawn.end(), moveRight), end; it != end; ++it) {
        text.append(from, (*it)[0].first);
        const std::string count = (*it)[1].str();
        text.append(count.empty() ? 1 : std::stoul(count), ' ');
        from = (*it)[0].second;
    }
    text.append(from, drawn.cend());
    text = std::regex_replace(text, escape, "");
    std::erase(text, '\r');
    return text;
}

class WindowsProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (windows_packages::skipped()) {
            return; // every case skips
        }
        windows_packages::prepareTheSharedWinePrefix();
        // wine reads the arguments and writes the console in the locale's
        // character set: UTF-8.
        setenv("LC_ALL", "C.UTF-8", 1);
        fs::create_directories(screenshots);
    }

    void SetUp() override {
        if (windows_packages::skipped()) {
            GTEST_SKIP() << zip() << " is missing: ./setup.sh windows makes it";
        }
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        windows_packages::endTheWineServer();
        ASSERT_TRUE(fs::is_regular_file(zip())) << zip() << " is missing: run ./setup.sh windows";
        ASSERT_FALSE(scratch_.path().empty());
    }

    static fs::path zip() { return windows_packages::zip(); }

    // The zip unpacked into a folder of the scratch folder; the program's
    // folder, renamed to folderName when given.
    fs::path unzipInto(const std::string& folderName = "") const {
        std::string output;
        EXPECT_EQ(
            e2e::runCommand(
                "", {"unzip", "-q", "-o", zip().string(), "-d", scratch_.path().string()}, &output),
            0)
            << output;
        const fs::path unpacked = scratch_.path() / packageName;
        if (folderName.empty()) {
            return unpacked;
        }
        const fs::path renamed = scratch_.path() / folderName;
        fs::rename(unpacked, renamed);
        return renamed;
    }

    // Runs the program from a console on a terminal, started by wine's cmd
    // or by the console starter (with its own arguments first); what the
    // console showed and the exit code.
    std::string inConsole(const std::string& starter, const fs::path& exe,
                          const std::string& arguments, int& exitCode) const {
        const std::string command = "wine " + starter + " '" + windowsPath(exe) + "' " + arguments;
        std::string drawn;
        exitCode = e2e::runCommand(
            screen_.display(), {"timeout", "90", "script", "-qec", command, "/dev/null"}, &drawn);
        return consoleText(drawn);
    }

    // The console starter's command, or empty when it was not built.
    static std::string consoleStarter() {
#ifdef VANTOREL_CONSOLE_STARTER
        return "'" + windowsPath(VANTOREL_CONSOLE_STARTER) + "'";
#else
        return {};
#endif
    }

    e2e::VirtualScreen screen_;
    ScratchFolder scratch_{"vantorel-windows-command-line"};
};

// One name per script: Latin with diacritics, Greek, Chinese, an emoji (a
// character outside the Basic Multilingual Plane: two UTF-16 units).
// clang-format off
const char* const names[] = {
    "Spiele Ünïcode",
    "Ελληνικά",
    "测试",
    "emoji 🎥",
};
// clang-format on

// The program in a folder of that name, recording into and taking a
// screenshot into files of that name; then replaying the recording with a
// screenshot of its own. Every file is written where it was named, whole.
TEST_F(WindowsProgram, NamesInEveryScriptWorkForItsFolderAndEveryPathOption) {
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path folder = unzipInto(std::string("Vantorel ") + name);
        const fs::path files = scratch_.path() / (std::string("files ") + name);
        fs::create_directories(files);
        const fs::path recording = files / (std::string(name) + ".vses");
        const fs::path recorded = files / (std::string(name) + " recorded.png");
        const fs::path replayed = files / (std::string(name) + " replayed.png");
        const std::string exe = (folder / "vantorel.exe").string();
        {
            e2e::Program program(screen_, {"LC_ALL=C.UTF-8"}, scratch_.path().string(),
                                 {"wine", exe, "--record", windowsPath(recording), "--screenshot",
                                  "2:" + windowsPath(recorded), "--frames", "3"});
            ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
            program.focusProgram();
            EXPECT_EQ(program.waitForExit(60.0), 0) << program.output();
        }
        EXPECT_TRUE(fs::is_regular_file(recording)) << recording;
        EXPECT_FALSE(fs::exists(recording.string() + ".partial"));
        const auto image = sceneimage::readImage(recorded.string());
        ASSERT_TRUE(image.has_value()) << recorded;
        EXPECT_EQ(image->width(), 960);
        {
            e2e::Program program(screen_, {"LC_ALL=C.UTF-8"}, scratch_.path().string(),
                                 {"wine", exe, "--replay=" + windowsPath(recording),
                                  "--screenshot=3:" + windowsPath(replayed)});
            ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
            program.focusProgram();
            EXPECT_EQ(program.waitForExit(60.0), 0) << program.output();
        }
        EXPECT_TRUE(fs::is_regular_file(replayed)) << replayed;
        fs::remove_all(folder);
    }
}

// Started from a console, --help, --version and a refusal appear in it, a
// name in Greek and Chinese spelled right; the exit codes are the program's.
// From wine's cmd the program is handed the console; from the console
// starter, as from Windows' own shell, it attaches to it.
TEST_F(WindowsProgram, TheConsoleItWasStartedFromShowsItsAnswersAndRefusals) {
    if (consoleStarter().empty()) {
        GTEST_SKIP() << "no mingw-w64 compiler: console_starter.exe was not built";
    }
    const fs::path exe = unzipInto() / "vantorel.exe";
    for (const std::string& starter : {std::string("cmd /c"), consoleStarter()}) {
        SCOPED_TRACE(starter);
        int code = -1;
        const std::string help = inConsole(starter, exe, "--help", code);
        EXPECT_EQ(code, 0) << help;
        for (const char* line : {"Usage: vantorel [--help | --version]", "--screenshot FRAME:PATH",
                                 "Ending a run: ESC, the window's close button, Ctrl+C",
                                 "README.txt beside vantorel.exe"}) {
            EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
        }
        const std::string version = inConsole(starter, exe, "--version", code);
        EXPECT_EQ(code, 0) << version;
        EXPECT_NE(version.find("vantorel " VANTOREL_VERSION), std::string::npos) << version;
        // (Not an emoji: wine's console hands a character outside the Basic
        // Multilingual Plane to the terminal as two halves.)
        const std::string refusal = inConsole(starter, exe, "--Ελληνικά-测试", code);
        EXPECT_EQ(code, 2) << refusal;
        EXPECT_NE(
            refusal.find("vantorel: unknown option \"--Ελληνικά-测试\" (see vantorel --help)"),
            std::string::npos)
            << refusal;
        EXPECT_NE(refusal.find("Usage: vantorel"), std::string::npos) << refusal;
    }
}

// Ctrl+C in the console ends a run as the close button does: exit code 0,
// the recording whole under its name, the statistics line in the console.
TEST_F(WindowsProgram, CtrlCInTheConsoleEndsTheRunAsTheCloseButtonDoes) {
    if (consoleStarter().empty()) {
        GTEST_SKIP() << "no mingw-w64 compiler: console_starter.exe was not built";
    }
    const fs::path exe = unzipInto() / "vantorel.exe";
    const fs::path recording = scratch_.path() / "until ctrl-c.vses";
    int code = -1;
    const std::string shown = inConsole(consoleStarter() + " --ctrl-c 10", exe,
                                        "--record '" + windowsPath(recording) + "' --stats", code);
    EXPECT_EQ(code, 0) << shown;
    if (code != 0) {
        // A program the Ctrl+C did not reach may still run: end it.
        e2e::runCommand("", {"wineserver", "-k"});
    }
    EXPECT_TRUE(fs::is_regular_file(recording)) << shown;
    EXPECT_FALSE(fs::exists(recording.string() + ".partial")) << shown;
    EXPECT_NE(shown.find("frames="), std::string::npos) << shown;
}

// Started without a console (wine's start, as Explorer starts a program), a
// bad option and --help are shown in a dialog box titled "Vantorel"; OK ends
// the program with the same exit code as in a console.
TEST_F(WindowsProgram, WithoutAConsoleABadOptionAndHelpShowADialogBox) {
    const fs::path exe = unzipInto() / "vantorel.exe";
    struct Case {
        const char* argument;
        const char* screenshot;
        int exitCode;
    };
    // clang-format off
    const Case cases[] = {
        {"--bogus", "usage_box.png", 2},
        {"--help", "help_box.png", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        e2e::Program program(screen_, {"VANTOREL_NO_MESSAGE_BOX=0"}, scratch_.path().string(),
                             {"wine", "start", "/wait", "/unix", exe.string(), c.argument});
        ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
        e2e::pause(1.0);
        const auto box = program.clientGeometry();
        ASSERT_TRUE(box.has_value());
        EXPECT_LT(box->width, 960) << "a dialog box, not the program's window";
        const std::string shot = (screenshots / c.screenshot).string();
        ASSERT_TRUE(program.screenshot(shot));
        program.focusProgram();
        ASSERT_TRUE(program.key("Return"));
        EXPECT_EQ(program.waitForExit(30.0), c.exitCode) << program.output();
    }
}

// Without OpenGL 3.3 (Mesa told to offer no more than 3.0), the box keeps its
// text and the line before it says what the driver offers instead.
TEST_F(WindowsProgram, WithoutOpenGl33TheCauseIsWrittenBeforeTheBox) {
    const fs::path exe = unzipInto() / "vantorel.exe";
    e2e::Program program(screen_, {"MESA_GL_VERSION_OVERRIDE=3.0"}, scratch_.path().string(),
                         {"wine", exe.string()});
    const bool shown = program.waitForWindow(30.0) != 0;
    EXPECT_EQ(program.waitForExit(30.0), 1) << program.output();
    std::string output = program.output();
    std::erase(output, '\r');
    EXPECT_FALSE(shown);
    EXPECT_NE(output.find("OpenGL 3.3 core is not available: the driver offers OpenGL 3.0 "
                          "Mesa"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(")\nError: Direct3D initialization failed!\n"), std::string::npos)
        << output;
}

} // namespace
