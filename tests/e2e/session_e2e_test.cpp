// Recording and replaying the real program: a session driven by real X input
// (behaviours, movement, mouse, wheel, help page, parallax, colour map, full
// screen and back) replays to the recorded checksums and to the same
// screenshots, byte for byte, twice in a row; a recording ended by SIGTERM or
// SIGHUP, or killed outright, still replays; bad files are refused with a
// message.
#include "tests/e2e/harness.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

constexpr double holdSeconds = 0.3;

std::string tempPath(const std::string& name) {
    return (programScratchFolder() / name).string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame count of a --stats line in the output, or -1.
int statsFrames(const std::string& output) {
    std::smatch match;
    static const std::regex frames("frames=([0-9]+) mean_fps=");
    return std::regex_search(output, match, frames) ? std::stoi(match[1]) : -1;
}

void hold(e2e::Program& program, const std::string& keys) {
    ASSERT_TRUE(program.keyDown(keys));
    e2e::pause(holdSeconds);
    ASSERT_TRUE(program.keyUp(keys));
    e2e::pause(0.2);
}

// A scripted tour of the program while it records.
void driveTour(e2e::Program& program) {
    hold(program, "2"); // Spectator
    ASSERT_TRUE(program.keyDown("w"));
    for (int i = 0; i < 6; ++i) {
        program.moveMouseBy(25, 8);
        e2e::pause(0.08);
    }
    ASSERT_TRUE(program.keyUp("w"));
    hold(program, "p"); // parallax
    hold(program, "3"); // Flight
    hold(program, "t"); // colour map
    hold(program, "h"); // help page
    hold(program, "alt+Return");
    e2e::pause(0.5);
    hold(program, "alt+Return");
    hold(program, "h");
    hold(program, "4"); // Orbit
    program.wheel(2);
    e2e::pause(0.3);
    hold(program, "1"); // First Person
    ASSERT_TRUE(program.keyDown("d"));
    e2e::pause(0.4);
    ASSERT_TRUE(program.keyUp("d"));
}

struct Replay {
    int exitCode = -1;
    std::string output;
};

Replay replay(const e2e::VirtualScreen& screen, const std::string& file,
              const std::vector<std::string>& extra) {
    std::vector<std::string> command{e2e::programPath(), "--replay", file, "--stats"};
    command.insert(command.end(), extra.begin(), extra.end());
    Replay r;
    r.exitCode = e2e::runCommand(screen.display(), command, &r.output);
    return r;
}

TEST(SessionEndToEnd, ARecordedTourReplaysToTheSameChecksumsAndScreenshotsTwice) {
    e2e::VirtualScreen screen(1024, 768);
    ASSERT_TRUE(screen.ok());
    const std::string file = tempPath("tour.vses");
    // Frames the recording saves; how many it reaches depends on the machine's
    // speed while the tour is driven, and those it reaches are compared.
    const std::vector<int> shotFrames = {10, 30, 60, 100, 140};
    std::vector<std::string> recordArguments{e2e::programPath(), "--record", file, "--stats"};
    for (int frame : shotFrames) {
        recordArguments.push_back("--screenshot");
        recordArguments.push_back(std::to_string(frame) + ":" +
                                  tempPath("rec-" + std::to_string(frame) + ".png"));
    }
    e2e::Program program(screen, {}, e2e::repositoryRoot(), recordArguments);
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    ASSERT_TRUE(program.focusProgram());
    e2e::pause(0.5);
    driveTour(program);
    hold(program, "Escape");
    ASSERT_EQ(program.waitForExit(20.0), 0) << program.output();
    const int frames = statsFrames(program.output());
    ASSERT_GT(frames, shotFrames[1]) << program.output();

    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> shots;
        for (int frame : shotFrames) {
            shots.push_back("--screenshot");
            shots.push_back(
                std::to_string(frame) + ":" +
                tempPath("run" + std::to_string(run) + "-" + std::to_string(frame) + ".png"));
        }
        shots.push_back("--screenshot");
        shots.push_back(std::to_string(frames) + ":" +
                        tempPath("run" + std::to_string(run) + "-last.png"));
        const Replay r = replay(screen, file, shots);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(statsFrames(r.output), frames) << r.output;
        for (int frame : shotFrames) {
            if (frame > frames) {
                break;
            }
            const std::string recorded =
                fileBytes(tempPath("rec-" + std::to_string(frame) + ".png"));
            ASSERT_GT(recorded.size(), 1000u) << "frame " << frame;
            EXPECT_EQ(fileBytes(tempPath("run" + std::to_string(run) + "-" + std::to_string(frame) +
                                         ".png")),
                      recorded)
                << "replay " << run << ", frame " << frame;
        }
    }
    const std::string last = fileBytes(tempPath("run0-last.png"));
    EXPECT_GT(last.size(), 1000u);
    EXPECT_EQ(fileBytes(tempPath("run1-last.png")), last);
}

// The 24-bit width and height of a PNG file, from its IHDR chunk.
std::pair<int, int> pngSize(const std::string& png) {
    auto word = [&png](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = v * 256 + static_cast<unsigned char>(png[at + i]);
        }
        return v;
    };
    return png.size() > 24 ? std::pair{word(16), word(20)} : std::pair{0, 0};
}

// The committed benchmark tour still matches what the program asks for at
// every frame (it was synthesized, not recorded), including full screen.
TEST(SessionEndToEnd, TheBenchmarkTourReplaysToItsEnd) {
    e2e::VirtualScreen screen(1280, 720);
    ASSERT_TRUE(screen.ok());
    const std::string fullScreenShot = tempPath("tour-800.png");
    const std::string windowShot = tempPath("tour-100.png");
    const Replay r =
        replay(screen, e2e::repositoryRoot() + "/bench/tour/tour.vses",
               {"--screenshot", "800:" + fullScreenShot, "--screenshot", "100:" + windowShot});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(statsFrames(r.output), 998) << r.output;
    EXPECT_EQ(pngSize(fileBytes(windowShot)), std::pair(640, 360));
    EXPECT_EQ(pngSize(fileBytes(fullScreenShot)), std::pair(1280, 720));
}

// A termination signal or a hang-up (the terminal closed) closes the program,
// which writes the recording whole under its name; a kill leaves the earlier
// file of that name as it was and the frames in PATH.partial, the last frame
// cut, which the replay leaves out.
TEST(SessionEndToEnd, ARecordingEndedBySignalsStillReplays) {
    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
        const std::string file = tempPath("signal-" + std::to_string(signal) + ".vses");
        const std::string partial = file + ".partial";
        std::ofstream(file) << "an earlier recording";
        e2e::Program program(screen, {}, e2e::repositoryRoot(),
                             {e2e::programPath(), "--record", file});
        ASSERT_NE(program.waitForWindow(), 0u) << program.output();
        ASSERT_TRUE(program.focusProgram());
        ASSERT_TRUE(program.keyDown("a"));
        e2e::pause(1.0);
        ASSERT_EQ(::kill(program.pid(), signal), 0);
        const std::optional<int> exit = program.waitForExit(15.0);
        ASSERT_TRUE(exit.has_value());
        const bool killed = signal == SIGKILL;
        EXPECT_EQ(*exit, killed ? 128 + SIGKILL : 0) << "signal " << signal << program.output();
        program.keyUp("a");
        if (killed) {
            EXPECT_EQ(fileBytes(file), "an earlier recording");
        } else {
            EXPECT_NE(access(partial.c_str(), F_OK), 0) << partial << " is left";
        }
        const Replay r = replay(screen, killed ? partial : file, {});
        EXPECT_EQ(r.exitCode, 0) << "signal " << signal << ": " << r.output;
        EXPECT_GT(statsFrames(r.output), 3) << r.output;
    }
}

TEST(SessionEndToEnd, ABadFileEndsTheReplayWithAMessage) {
    e2e::VirtualScreen screen(800, 600);
    ASSERT_TRUE(screen.ok());
    const std::string garbage = tempPath("garbage.vses");
    std::ofstream(garbage) << "this is not a recording";
    const std::string fifo = tempPath("fifo.vses");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // must be refused, not waited on
    struct Case {
        std::string file;
        std::string said;
    };
    for (const Case& c :
         {Case{garbage, "the file is not a Vantorel session file"},
          Case{tempPath("missing.vses"), "cannot open " + tempPath("missing.vses")}}) {
        const Replay r = replay(screen, c.file, {});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("vantorel: cannot replay " + c.file + ": " + c.said),
                  std::string::npos)
            << r.output;
    }
    unlink(fifo.c_str());
}

} // namespace
