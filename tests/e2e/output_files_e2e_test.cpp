// The files the real program writes, against hostile paths: a FIFO nobody
// reads, a device, a folder, a content file by another spelling, the replay
// file itself are refused at once with exit code 1 and a line naming the path,
// and nothing is touched; a disk that fills (a 64 KiB tmpfs) loses no file: a
// screenshot says why and leaves no cut file, a recording keeps its frames in
// PATH.partial, an existing file of either stays whole, and the run exits 4.
// A replay ends at ESC, the close box or SIGTERM with exit code 3 and the
// frame it was at; a replay file with no whole frame is refused.
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Ended {
    std::optional<int> exitCode;
    std::string output;
};

// Runs the program to its end (killed after the time-out, which fails the
// test: a refused path must never be waited on).
Ended runProgram(const e2e::VirtualScreen& screen, const std::vector<std::string>& arguments,
                 double seconds = 30.0) {
    std::vector<std::string> command{e2e::programPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    e2e::Program program(screen, {}, e2e::repositoryRoot(), command);
    Ended run;
    run.exitCode = program.waitForExit(seconds);
    run.output = program.output();
    return run;
}

class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no scratch folder"; }
    void TearDown() override {
        if (mounted_) {
            umount2(mounted_->c_str(), MNT_DETACH);
        }
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A tmpfs of 64 KiB at name; false (and the reason) where mounting is not
    // allowed.
    bool mountSmallDisk(const std::string& name, std::string& why) {
        const std::string at = path(name);
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why = std::strerror(errno);
            return false;
        }
        mounted_ = at;
        return true;
    }

    ScratchFolder scratch_{"vantorel-output-e2e"};
    const fs::path folder_ = scratch_.path();
    std::optional<std::string> mounted_;
};

TEST_F(OutputFiles, HostilePathsAreRefusedAtOnceAndNothingIsTouched) {
    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    const std::string model = e2e::repositoryRoot() + "/Content/Models/bigship1.x";
    const std::string modelBytes = fileBytes(model);
    ASSERT_GT(modelBytes.size(), 1000u);
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string modelLink = path("model-link.x");
    fs::create_symlink(model, modelLink);
    ASSERT_EQ(mkfifo(path("blocked.vses.partial").c_str(), 0600), 0);
    const std::string replayFile = path("replayed.vses");
    writeFile(replayFile, "a recording");
    fs::create_directory_symlink(folder_, path("alias"));
    fs::create_symlink(replayFile, path("linked.vses.partial"));
    const std::string readOnly = path("read-only.png");
    writeFile(readOnly, "keep");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    writeFile(path("kept.vses.partial"), "keep");
    ASSERT_EQ(chmod(path("kept.vses.partial").c_str(), 0444), 0);
    const std::string fifoSaid = ": it is not a regular file";
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    // clang-format off
    const Case cases[] = {
        {{"--record", fifo}, "cannot record to " + fifo + fifoSaid},
        {{"--screenshot", "1:" + fifo}, "cannot write the screenshot " + fifo + fifoSaid},
        {{"--record", "/dev/full"}, "cannot record to /dev/full" + fifoSaid},
        {{"--screenshot", "5:/dev/full"}, "cannot write the screenshot /dev/full" + fifoSaid},
        {{"--record", folder_.string()}, "cannot record to " + folder_.string() + ": it is a folder"},
        {{"--screenshot", "2:" + folder_.string()}, "cannot write the screenshot " + folder_.string() + ": it is a folder"},
        {{"--record", modelLink}, "cannot record to " + modelLink + ": it is Content/Models/bigship1.x, which the program reads"},
        {{"--record", "Content/Models/bigship1.x"}, "cannot record to Content/Models/bigship1.x: it is Content/Models/bigship1.x, which the program reads"},
        {{"--screenshot", "1:./Content/../Content/Models/bigship1.x"}, "cannot write the screenshot ./Content/../Content/Models/bigship1.x: it is Content/Models/bigship1.x, which the program reads"},
        {{"--record", path("blocked.vses")}, "cannot record to " + path("blocked.vses") + ": it is written first as " + path("blocked.vses.partial") + ", and it is not a regular file"},
        {{"--screenshot", "1:" + path("missing/shot.png")}, "cannot write the screenshot " + path("missing/shot.png") + ": its folder " + path("missing") + " does not exist"},
        {{"--replay", replayFile, "--screenshot", "3:" + replayFile}, "cannot write the screenshot " + replayFile + ": it is the file being replayed"},
        {{"--screenshot", "1:" + readOnly}, "cannot write the screenshot " + readOnly + ": it is read-only"},
        {{"--record", path("run.vses"), "--screenshot", "5:" + path("alias/run.vses")}, "cannot write the screenshot " + path("alias/run.vses") + ": it is the same file as " + path("run.vses")},
        {{"--record", path("linked.vses")}, "cannot record to " + path("linked.vses") + ": it is written first as " + path("linked.vses.partial") + ", and it is a symbolic link"},
        {{"--record", path("kept.vses")}, "cannot record to " + path("kept.vses") + ": it is written first as " + path("kept.vses.partial") + ", and it is read-only"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Ended run = runProgram(screen, c.arguments, 15.0);
        ASSERT_TRUE(run.exitCode.has_value())
            << c.arguments[0] << " " << c.arguments[1] << ": still running after 15 s";
        EXPECT_EQ(*run.exitCode, 1) << c.said << "\n" << run.output;
        EXPECT_NE(run.output.find("vantorel: " + c.said + "\n"), std::string::npos) << run.output;
    }
    EXPECT_EQ(fileBytes(model), modelBytes);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(modelLink));
    EXPECT_EQ(fileBytes(replayFile), "a recording");
    EXPECT_EQ(fileBytes(readOnly), "keep");
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(namesIn(folder_),
              (std::set<std::string>{"fifo", "model-link.x", "blocked.vses.partial",
                                     "replayed.vses", "read-only.png", "kept.vses.partial", "alias",
                                     "linked.vses.partial"}));
}

// A name checked at start-up made a link to another file while the program
// runs (before the screenshot's frame, before the recording's end): the file
// the link points to is not touched, the write is refused naming why, and the
// run ends with exit code 4; the recording's frames stay in its .partial.
TEST_F(OutputFiles, ALinkMadeDuringTheRunDoesNotRedirectTheWrite) {
    e2e::VirtualScreen screen(1920, 1080);
    ASSERT_TRUE(screen.ok());
    const std::string victim = path("victim.txt");
    writeFile(victim, "keep me");
    struct Case {
        std::vector<std::string> arguments;
        std::string linked; // made a link to the victim once the window shows
        std::string said;
    };
    const std::string shot = path("late.png");
    const std::string recording = path("late.vses");
    const Case cases[] = {
        {{"--screenshot", "200:" + shot, "--frames", "210"},
         shot,
         "cannot write the screenshot " + shot +
             ": it became a symbolic link after it was checked"},
        {{"--record", recording, "--frames", "200"},
         recording,
         "it became a symbolic link after it was checked"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{e2e::programPath()};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        e2e::Program program(screen, {}, e2e::repositoryRoot(), command);
        ASSERT_NE(program.waitForWindow(30.0), 0u) << program.output();
        fs::create_symlink(victim, c.linked);
        const std::optional<int> exitCode = program.waitForExit(60.0);
        const std::string output = program.output();
        EXPECT_EQ(exitCode, 4) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        EXPECT_TRUE(fileBytes(victim) == "keep me") << "the file the link points to was replaced";
        EXPECT_TRUE(fs::is_symlink(c.linked));
    }
    EXPECT_GT(fs::file_size(recording + ".partial"), 1000u) << "the recording's frames are kept";
}

// A disk that fills while the screenshots are written: each failed one says
// so, an earlier file of the name keeps its bytes, no cut or temporary file is
// left, and the run ends with exit code 4.
TEST_F(OutputFiles, AScreenshotOnAFullDiskLeavesNoCutFile) {
    std::string why;
    if (!mountSmallDisk("disk", why)) {
        GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (" << why << ")";
    }
    e2e::VirtualScreen screen(1024, 768);
    ASSERT_TRUE(screen.ok());
    const std::string earlier = path("disk/earlier.png");
    writeFile(earlier, "the picture of an earlier run");
    const std::string fresh = path("disk/fresh.png");
    const std::string fits = path("fits.png"); // on the ordinary disk
    e2e::Program program(screen, {}, e2e::repositoryRoot(),
                         {e2e::programPath(), "--frames", "6", "--screenshot", "2:" + earlier,
                          "--screenshot", "3:" + fresh, "--screenshot", "4:" + fits});
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    const std::optional<int> exit = program.waitForExit(60.0);
    ASSERT_TRUE(exit.has_value()) << program.output();
    EXPECT_EQ(*exit, 4) << program.output();
    const std::string noSpace = std::strerror(ENOSPC);
    EXPECT_NE(program.output().find("vantorel: cannot write the screenshot " + earlier + ": " +
                                    noSpace + "\n"),
              std::string::npos)
        << program.output();
    EXPECT_NE(program.output().find("vantorel: cannot write the screenshot " + fresh + ": " +
                                    noSpace + "\n"),
              std::string::npos)
        << program.output();
    EXPECT_EQ(fileBytes(earlier), "the picture of an earlier run");
    EXPECT_EQ(namesIn(path("disk")), std::set<std::string>{"earlier.png"});
    EXPECT_GT(fileBytes(fits).size(), 64u * 1024u); // larger than the small disk
}

// A recording onto a disk that fills: it says at which frame it stopped, keeps
// the frames before in PATH.partial (which replays), leaves an earlier PATH
// whole, and the run ends with exit code 4.
TEST_F(OutputFiles, ARecordingOnAFullDiskKeepsItsFramesAndTheEarlierFile) {
    std::string why;
    if (!mountSmallDisk("disk", why)) {
        GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (" << why << ")";
    }
    const std::string recording = path("disk/run.vses");
    writeFile(recording, "an earlier recording");
    // Fill the disk but for two pages: the recording's first 8 KiB fit (about
    // 240 idle frames), the frame limit is far past them.
    struct statvfs disk {};
    ASSERT_EQ(statvfs(path("disk").c_str(), &disk), 0);
    const std::size_t room = 2 * disk.f_bsize;
    writeFile(path("disk/filler"), std::string(disk.f_bavail * disk.f_bsize - room, 'f'));

    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    e2e::Program program(screen, {}, e2e::repositoryRoot(),
                         {e2e::programPath(), "--record", recording, "--frames", "500"});
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    ASSERT_TRUE(program.keyDown("a"));
    const std::optional<int> exit = program.waitForExit(120.0);
    program.keyUp("a");
    ASSERT_TRUE(exit.has_value()) << program.output();
    EXPECT_EQ(*exit, 4) << program.output();
    EXPECT_NE(program.output().find("vantorel: the recording stopped at frame "), std::string::npos)
        << program.output();
    EXPECT_NE(program.output().find(std::string(std::strerror(ENOSPC)) +
                                    "; the frames before it are kept in " + recording +
                                    ".partial\n"),
              std::string::npos)
        << program.output();
    EXPECT_EQ(fileBytes(recording), "an earlier recording");

    std::string replayed;
    const int code = e2e::runCommand(
        screen.display(), {e2e::programPath(), "--replay", recording + ".partial", "--stats"},
        &replayed);
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("frames="), std::string::npos) << replayed;
}

// A recording long enough that a replay of it is still under way a moment
// after its window shows.
std::string recordIdleSession(const e2e::VirtualScreen& screen, const std::string& file) {
    e2e::Program program(screen, {}, e2e::repositoryRoot(), {e2e::programPath(), "--record", file});
    if (program.waitForWindow() == 0 || !program.focusProgram()) {
        return "no window: " + program.output();
    }
    e2e::pause(8.0);
    ::kill(program.pid(), SIGTERM);
    const std::optional<int> exit = program.waitForExit(15.0);
    if (!exit || *exit != 0) {
        return "the recording did not end cleanly: " + program.output();
    }
    return {};
}

TEST_F(OutputFiles, EscTheCloseBoxOrASignalEndAReplayWithItsOwnExitCode) {
    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    const std::string file = path("idle.vses");
    const std::string problem = recordIdleSession(screen, file);
    ASSERT_EQ(problem, "");
    struct Case {
        const char* how;
        void (*end)(e2e::Program&);
    };
    // clang-format off
    const Case cases[] = {
        {"ESC", [](e2e::Program& p) { p.key("Escape"); }},
        {"the close box", [](e2e::Program& p) { p.close(); }},
        {"a termination signal", [](e2e::Program& p) { ::kill(p.pid(), SIGTERM); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        e2e::Program program(screen, {}, e2e::repositoryRoot(),
                             {e2e::programPath(), "--replay", file});
        ASSERT_NE(program.waitForWindow(), 0u) << program.output();
        ASSERT_TRUE(program.focusProgram());
        e2e::pause(0.5);
        c.end(program);
        const std::optional<int> exit = program.waitForExit(15.0);
        ASSERT_TRUE(exit.has_value()) << c.how << ": the replay did not end";
        EXPECT_EQ(*exit, 3) << c.how << ": " << program.output();
        EXPECT_NE(program.output().find(std::string("vantorel: the replay was ended by ") + c.how +
                                        " at frame "),
                  std::string::npos)
            << program.output();
    }
}

// A recording killed before its first frame was written: the header and a
// cut chunk. Nothing in it can be replayed, so it is refused at start-up.
TEST_F(OutputFiles, AReplayFileWithNoWholeFrameIsRefused) {
    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    const std::string whole = path("whole.vses");
    const Ended recorded = runProgram(screen, {"--record", whole, "--frames", "3"});
    ASSERT_EQ(recorded.exitCode, std::optional<int>(0)) << recorded.output;
    const std::string bytes = fileBytes(whole);
    // magic 8, six 16-bit fields, fingerprint 8, version length 1 + n, CRC 4
    ASSERT_GT(bytes.size(), 29u);
    const std::size_t headerBytes = 29 + static_cast<unsigned char>(bytes[28]) + 4;
    ASSERT_LT(headerBytes + 8, bytes.size());
    const std::string cut = path("cut.vses");
    writeFile(cut, bytes.substr(0, headerBytes + 7));
    const Ended replay = runProgram(screen, {"--replay", cut});
    ASSERT_TRUE(replay.exitCode.has_value());
    EXPECT_EQ(*replay.exitCode, 1) << replay.output;
    EXPECT_NE(replay.output.find("vantorel: cannot replay " + cut + ": it holds no whole frame"),
              std::string::npos)
        << replay.output;
}

} // namespace
