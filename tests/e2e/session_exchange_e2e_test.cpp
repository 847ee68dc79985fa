// A session file is one format for every target: the committed recording of
// the real Linux program (tests/sessions/linux.vses, made by
// tools/sessions/record_linux_session.sh) replays here to its last frame's
// checksum with exit code 0, on a screen of the size it was recorded on, and
// a screen of another size is refused with the line the program gives today;
// the program installed with `cmake --install`, whose content is the
// installed copy, replays it too. The Windows program (tests/windows) and the
// page (tests/web) replay the same file.
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string linuxSession = e2e::repositoryRoot() + "/tests/sessions/linux.vses";

TEST(SessionExchange, TheCommittedLinuxRecordingReplaysToItsLastFrame) {
    e2e::VirtualScreen screen(1920, 1080);
    ASSERT_TRUE(screen.ok());
    std::string output;
    EXPECT_EQ(e2e::runCommand(screen.display(),
                              {e2e::programPath(), "--replay", linuxSession, "--stats"}, &output),
              0)
        << output;
    // Every frame of the recording (made again whenever the content changes).
    EXPECT_NE(output.find("frames=1746 "), std::string::npos) << output;
    // The page's full-screen case (tests/web) replays here as well.
    EXPECT_EQ(e2e::runCommand(screen.display(),
                              {e2e::programPath(), "--replay",
                               e2e::repositoryRoot() + "/tests/sessions/linux-full-screen.vses"},
                              &output),
              0)
        << output;
}

TEST(SessionExchange, AScreenOfAnotherSizeIsRefused) {
    e2e::VirtualScreen screen(1280, 1024);
    ASSERT_TRUE(screen.ok());
    std::string output;
    EXPECT_EQ(
        e2e::runCommand(screen.display(), {e2e::programPath(), "--replay", linuxSession}, &output),
        1);
    EXPECT_NE(output.find("it was recorded in a 960x540 window on a 1920x1080 screen; here the "
                          "window is 640x512 on a 1280x1024 screen"),
              std::string::npos)
        << output;
}

// The installed tree's content files give the source tree's fingerprint.
TEST(SessionExchange, TheInstalledProgramReplaysItFromAnyFolder) {
    ScratchFolder scratch{"vantorel-install"};
    ASSERT_FALSE(scratch.path().empty());
    const fs::path prefix = scratch.path() / "prefix";
    std::string output;
    ASSERT_EQ(e2e::runCommand("",
                              {CMAKE_COMMAND_PATH, "--install", VANTOREL_BINARY_ROOT, "--prefix",
                               prefix.string()},
                              &output),
              0)
        << output;
    e2e::VirtualScreen screen(1920, 1080);
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(e2e::runCommand(screen.display(),
                              {"sh", "-c", "cd / && exec \"$0\" --replay \"$1\"",
                               (prefix / "bin" / "vantorel").string(), linuxSession},
                              &output),
              0)
        << output;
}

} // namespace
