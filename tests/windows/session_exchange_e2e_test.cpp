// Sessions cross between Linux and Windows: the Windows program from the zip,
// under wine on a private 1920 x 1080 Xvfb, replays the committed recording of
// the Linux program (tests/sessions/linux.vses) with exit code 0, which holds
// only when the two compute every camera value alike and the zip's content
// files give the source tree's fingerprint; and a session it records while
// driven by scripted keys and mouse replays on Linux with exit code 0.
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/windows_packages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string packageName = windows_packages::packageName();

class WindowsProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (windows_packages::skipped()) {
            return; // every case skips
        }
        windows_packages::prepareTheSharedWinePrefix();
    }

    void SetUp() override {
        if (windows_packages::skipped()) {
            GTEST_SKIP() << zip() << " is missing: ./setup.sh windows makes it";
        }
        ASSERT_TRUE(screen_.ok()) << "Xvfb did not start";
        windows_packages::endTheWineServer();
        ASSERT_TRUE(fs::is_regular_file(zip())) << zip() << " is missing: run ./setup.sh windows";
        ASSERT_FALSE(scratch_.path().empty());
        std::string output;
        ASSERT_EQ(
            e2e::runCommand(
                "", {"unzip", "-q", "-o", zip().string(), "-d", scratch_.path().string()}, &output),
            0)
            << output;
        folder_ = scratch_.path() / packageName;
    }

    static fs::path zip() { return windows_packages::zip(); }
    fs::path executable() const { return folder_ / "vantorel.exe"; }

    e2e::VirtualScreen screen_{1920, 1080};
    ScratchFolder scratch_{"vantorel-windows-sessions"};
    fs::path folder_;
};

TEST_F(WindowsProgram, ReplaysTheCommittedLinuxRecordingToItsLastFrame) {
    fs::copy_file(fs::path(e2e::repositoryRoot()) / "tests/sessions/linux.vses",
                  folder_ / "linux.vses");
    std::string output;
    const int exitCode =
        e2e::runCommand(screen_.display(),
                        {"sh", "-c", "cd \"$1\" && wine ./vantorel.exe --replay linux.vses", "sh",
                         folder_.string()},
                        &output);
    EXPECT_EQ(exitCode, 0) << output;
}

void hold(e2e::Program& program, const std::string& keys, double seconds = 0.3) {
    ASSERT_TRUE(program.keyDown(keys));
    e2e::pause(seconds);
    ASSERT_TRUE(program.keyUp(keys));
    e2e::pause(0.2);
}

TEST_F(WindowsProgram, ASessionRecordedUnderWineReplaysOnLinux) {
    e2e::Program program(screen_, {}, folder_.string(),
                         {"wine", executable().string(), "--record", "wine.vses"});
    ASSERT_NE(program.waitForWindow(60.0), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(2.0);
    for (int i = 0; i < 8; ++i) {
        program.moveMouseBy(14, 5);
        e2e::pause(0.05);
    }
    program.wheel(2);
    e2e::pause(0.3);
    hold(program, "h");
    hold(program, "p");
    hold(program, "1");
    hold(program, "w", 0.6);
    for (int i = 0; i < 8; ++i) {
        program.moveMouseBy(-10, 6);
        e2e::pause(0.05);
    }
    hold(program, "3");
    hold(program, "a");
    hold(program, "e");
    hold(program, "plus");
    hold(program, "m");
    hold(program, "t");
    hold(program, "4");
    hold(program, "Escape");
    ASSERT_EQ(program.waitForExit(60.0), 0) << program.output();
    ASSERT_TRUE(fs::is_regular_file(folder_ / "wine.vses"));

    std::string output;
    EXPECT_EQ(e2e::runCommand(
                  screen_.display(),
                  {e2e::programPath(), "--replay", (folder_ / "wine.vses").string(), "--stats"},
                  &output),
              0)
        << output;
}

} // namespace
